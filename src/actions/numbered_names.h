// The command line's names for Split and Custom Split destinations: a number
// in front of the first dot of the file name, raised for each next name and
// given one more digit when it runs out, so that the names never run out.
#pragma once

#include <string>
#include <string_view>

// The name after `previous`: the digits right before the first dot of its
// file name (the directory part is kept and takes no part; dots that begin
// the file name are not its dot) raised by one, keeping their count and
// growing by one digit when all were 9 (part09.pgn, part10.pgn; part99.pgn,
// part100.pgn). No digits there count as 01 (all.pgn, all02.pgn); with no
// dot the number stands at the end (part7, part8).
std::string NextNumberedName(std::string_view previous);

// The first destination for a run without named ones: the source's file
// name without its directory and without one compression suffix (.gz, .zst,
// .bz2, .xz, .zip, in any case), up to its first dot, then "01.pgn", in the
// current directory: games/big.pgn.gz gives big01.pgn. Standard input's
// (`standardInput`) is games01.pgn.
std::string FirstNumberedName(std::string_view source, bool standardInput);
