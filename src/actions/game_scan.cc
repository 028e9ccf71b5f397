#include "actions/game_scan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "actions/game_reading.h"
#include "actions/source_line_blanks.h"
#include "text/byte_blocks.h"
#include "text/line_blocks.h"

namespace {

// What one call has written. Each block of the source is stored in the room
// as it is looked at, `shift` bytes on from where it stands in the source;
// where the destination gets something else than the source (a line dropped
// or in normal form, a carriage return or an empty line put in), the shift
// changes there and the rest of the block is stored again, 64 bytes at once.
// So no copy but that of a long line's normal form depends on a length: the
// room has 64 bytes more than the lines need, and the reader's buffer has 64
// bytes past every block looked at.
template <class B, bool kCrLf>
struct ScanOutput {
  const char* source;
  char* room;
  ptrdiff_t shift;  // where source byte i goes: room + i + shift, as long as nothing changes
  // The empty line after a game is still to come: the source's next empty
  // line may give it.
  bool emptyLinePending;
  GameScan& games;      // the caller's state
  size_t blockEnd = 0;  // the end of the block now looked at

  char* At(size_t i) const { return room + i + shift; }
  // The source from `from`, within the block or at its end, to the end of
  // the block stored again where it now goes.
  void Restore(size_t from) const { B::Store(At(from), B::Load(source + from)); }
  // Carriage return + line feed put in before source byte `at`. At the start
  // of a line that began in an earlier block, more than one block moves on.
  void InsertLineEnd(size_t at) {
    std::memcpy(At(at), "\r\n", 2);
    shift += 2;
    for (; at + 64 < blockEnd; at += 64) Restore(at);
    Restore(at);
  }
  // The line whose line end is at `contentEnd`, kept: with line feeds alone,
  // a carriage return goes in before the line feed.
  void KeepLine(size_t contentEnd) {
    if constexpr (!kCrLf) {
      *At(contentEnd) = '\r';
      ++shift;
      Restore(contentEnd);
    }
  }
  // The lines whose line feeds are `lfs` (bits of the block at `b`), kept.
  void KeepLines(size_t b, uint64_t lfs) {
    if constexpr (!kCrLf) shift = InsertCarriageReturns<B>(source + b, lfs, At(b)) - (room + b);
  }
  // The source from `start` to `next` left out.
  void Drop(size_t start, size_t next) {
    shift -= next - start;
    Restore(next);
  }
  // The line from `start` to `next` replaced by what stands from At(start)
  // up to `end`.
  void Replace(size_t next, const char* end) {
    shift = end - (room + next);
    Restore(next);
  }
};

// Copies `size` bytes, at most 128, 64 at a time: the room and the reader's
// buffer have 64 bytes to spare past every line.
template <class B>
inline void CopyShort(char* to, const char* from, size_t size) {
  B::Store(to, B::Load(from));
  if (size > 64) B::Store(to + 64, B::Load(from + 64));
}

// Writes [from, to) of the source, at most 128 bytes, to `out`, but for the
// bytes whose bits are set in `drop`, a window of 128 bits for the source
// from `base` on; gives the bytes written.
template <class B>
inline size_t CopyKept(const char* source, size_t base, size_t from, size_t to,
                       const uint64_t drop[2], char* out) {
  char* const begin = out;
  for (int word = 0; word < 2; ++word) {
    for (uint64_t bits = drop[word]; bits != 0; bits &= bits - 1) {
      size_t at = base + 64 * word + std::countr_zero(bits);
      if (at < from) continue;
      if (at >= to) break;
      CopyShort<B>(out, source + from, at - from);
      out += at - from;
      from = at + 1;
    }
  }
  CopyShort<B>(out, source + from, to - from);
  return out + (to - from) - begin;
}

// How a line is not in normal form, when it is not.
struct Fault {
  bool any = false;
  // Only blanks at its start or after another blank, all of them among the
  // `drop` bits of a window of the source from `base` on: its normal form is
  // the line without them.
  bool onlyDrops = false;
  size_t base = 0;
  uint64_t drop[2] = {};
};

// The second half of the game rule (GameEndRule, game_reading.h) for a
// line of the source, whose braces are looked for 64 bytes at a time (its
// normal form has the same braces).
template <class B>
inline bool BracesLetEnd(std::string_view line) {
  uint64_t open = 0, close = 0;
  for (size_t at = 0; at < line.size(); at += 64) {
    const typename B::Lanes bytes = B::Load(line.data() + at);
    const uint64_t kept =
        line.size() - at >= 64 ? ~uint64_t{0} : (uint64_t{1} << (line.size() - at)) - 1;
    open |= B::Bits(B::Equal(bytes, '{')) & kept;
    close |= B::Bits(B::Equal(bytes, '}')) & kept;
  }
  return GameEndRule(true, open != 0, close != 0);
}

#if PARVEX_FAST_BLOCKS
// On the fast build, the blocks of a game that pass a quick check are taken in
// a loop of their own; the portable build, whose quick check would cost as
// much as the scan's own test, takes them in the scan's loop.

// A table pair for Classify (byte_blocks.h): each bit of an entry stands for
// a set of characters, and a byte gets the bit when a character of the set
// has its low four bits and one has its high four bits, so at least the
// set's own characters get it; AddEverywhere gives a bit to every byte.
struct ClassTables {
  unsigned char low[16] = {}, high[16] = {};

  constexpr void Add(unsigned char bit, std::string_view characters) {
    for (char c : characters) {
      low[static_cast<unsigned char>(c) & 15] |= bit;
      high[static_cast<unsigned char>(c) >> 4] |= bit;
    }
  }
  constexpr void AddEverywhere(unsigned char bit) {
    for (int i = 0; i < 16; ++i) low[i] |= bit, high[i] |= bit;
  }
  // One of two bits to every byte but `c`, whose high four bits are zero:
  // `upper` to the bytes whose high four bits are not, `lower` to the others.
  constexpr void AddAllBut(unsigned char upper, unsigned char lower, char c) {
    for (int i = 0; i < 16; ++i) {
      low[i] |= upper;
      if (i != 0) high[i] |= upper;
      if (i != c) low[i] |= lower;
    }
    high[0] |= lower;
  }
};

// The bits, for a byte where it stands (`kHere`) and for the byte before it
// (`kBefore`): a byte is flagged where it and the byte before it share one.
// Flagged are a line end after a blank or after the last character of a
// result, a blank at the start of a line or after another blank; a tab and
// the bytes the run refuses anywhere (RefusedAnywhere, line_blocks.h),
// wherever they stand; with carriage return + line feed, the line ends of the
// other kind: a line feed after any byte but a carriage return, and any byte
// but a line feed after a carriage return.
constexpr unsigned char kLineEndBit = 1, kBlankBit = 2, kTabBit = 4, kRefusedBit = 8;
constexpr unsigned char kLoneLfBit = 16, kLoneLfLowBit = 32, kLoneCrBit = 64, kLoneCrLowBit = 128;

template <bool kCrLf>
constexpr ClassTables kHere = [] {
  ClassTables t;
  t.Add(kLineEndBit, kCrLf ? "\r" : "\n");
  t.Add(kBlankBit, {&kBlank, 1});
  t.Add(kTabBit, {&kTab, 1});
  t.Add(kRefusedBit, RefusedAnywhere<kCrLf>::kAll);
  if (kCrLf) {
    t.Add(kLoneLfBit | kLoneLfLowBit, "\n");
    t.AddAllBut(kLoneCrBit, kLoneCrLowBit, '\n');
  }
  return t;
}();

template <bool kCrLf>
constexpr ClassTables kBefore = [] {
  ClassTables t;
  t.Add(kLineEndBit, {&kBlank, 1});
  for (std::string_view result : kResults) t.Add(kLineEndBit, result.substr(result.size() - 1));
  t.Add(kBlankBit, {&kBlank, 1});
  t.Add(kBlankBit, "\n");
  t.AddEverywhere(kTabBit | kRefusedBit);
  if (kCrLf) {
    t.Add(kLoneCrBit | kLoneCrLowBit, "\r");
    t.AddAllBut(kLoneLfBit, kLoneLfLowBit, '\r');
  }
  return t;
}();

// A quick check of a block within a game: it flags lanes at least wherever the
// scan's own test (ScanLines) finds blanks to drop, other faults, candidates
// or refused bytes (the candidates narrowed to the characters results end
// with, as no other line end could end a game), by table lookups in place of
// its comparisons. A block with no flagged lane is taken as it is.
template <class B, bool kCrLf>
struct QuickCheck {
  typename B::Lanes hereLow = B::Table(kHere<kCrLf>.low), hereHigh = B::Table(kHere<kCrLf>.high);
  typename B::Lanes beforeLow = B::Table(kBefore<kCrLf>.low),
                    beforeHigh = B::Table(kBefore<kCrLf>.high);

  // The flagged lanes.
  typename B::Lanes Flagged(const typename B::Lanes& bytes, const typename B::Lanes& before) const {
    return B::And(B::Classify(bytes, hereLow, hereHigh),
                  B::Classify(before, beforeLow, beforeHigh));
  }
};

// The game ends of a block of game lines whose only flagged bytes are line
// ends that may end a game and blanks to drop from lines that end in it: the
// games that end in it, each followed by one empty line and the first line of
// the next game, are taken with the rest, the blanks left out.
struct GameEndsInBlock {
  bool inGame;          // after the block: a game has begun and its first line has ended
  int ended = 0;        // the games that ended in the block
  size_t lastNext = 0;  // where the line after the last one's empty line begins
};

// True when the byte can begin a line that is not empty in normal form and
// is taken as it is.
inline bool BeginsPlainLine(char c) {
  return c != kBlank && c != kTab && c != '\r' && c != '\n' && c != '\x1a';
}

// Works out GameEndsInBlock for the block at `b`, whose line feeds are `lf` and
// whose line ends that may end a game are `ends` (bits of their carriage
// return with kCrLf, else of their line feed); `found.inGame` as before the
// block, `lineStart` where the line that goes on into the block begins.
// False when the block holds a game end that completes the batch or is not
// followed by one empty line and a plain line within the block, or a
// carriage return of a line end whose line feed is in the next block.
template <class B, bool kCrLf>
inline bool FindGameEndsInBlock(const char* source, size_t b, uint64_t lf, uint64_t ends,
                                size_t lineStart, int gamesLeft, GameEndsInBlock& found) {
  if (kCrLf && (ends >> 63) != 0) return false;
  // The line feeds of the lines that may end a game.
  uint64_t pending = kCrLf ? ends << 1 : ends;
  if (!found.inGame) {
    // The first line of a game goes on from an earlier block: it is never
    // taken as the game's end.
    if (lf == 0) return true;
    pending &= ~(lf ^ (lf - 1));
    found.inGame = true;
  }
  while (pending != 0) {
    const size_t at = std::countr_zero(pending);
    pending &= pending - 1;
    const uint64_t earlier = lf & ((uint64_t{1} << at) - 1);
    const size_t start = earlier != 0 ? b + 64 - std::countl_zero(earlier) : lineStart;
    // The line as it stands in the source: its blanks to drop change
    // neither how it ends nor its braces.
    const std::string_view line(source + start, b + at - (kCrLf ? 1 : 0) - start);
    if (!EndsWithResult(line) || !BracesLetEnd<B>(line)) continue;
    if (gamesLeft - found.ended == 1) return false;
    // The empty line that follows, then the next game's first line.
    const size_t empty = b + at + 1, next = empty + (kCrLf ? 2 : 1);
    if (next > b + 64) return false;
    if (kCrLf ? source[empty] != '\r' || source[empty + 1] != '\n' : source[empty] != '\n')
      return false;
    if (!BeginsPlainLine(source[next])) return false;
    ++found.ended;
    found.lastNext = next;
    const uint64_t later = next - b >= 64 ? 0 : lf & (~uint64_t{0} << (next - b));
    if (later == 0) {
      found.inGame = false;
      break;
    }
    pending &= ~(later ^ (later - 1));
  }
  return true;
}

// The block at `from` stored at `to` without the bytes `drops`, and, with
// line feeds alone, with a carriage return put in before each line feed of
// `lfs`; gives where the block's first byte would now go. As in
// InsertCarriageReturns, the rest of the block is stored again at each change.
template <class B, bool kCrLf>
inline char* StoreChanged(const char* from, uint64_t lfs, uint64_t drops, char* to) {
  B::Store(to, B::Load(from));
  for (uint64_t changes = (kCrLf ? 0 : lfs) | drops; changes != 0; changes &= changes - 1) {
    const size_t at = std::countr_zero(changes);
    if ((drops >> at & 1) != 0) {
      --to;  // every byte after this one one nearer
      B::Store(to + at + 1, B::Load(from + at + 1));
    } else {
      to[at] = '\r';
      ++to;  // every byte from here on one further
      B::Store(to + at, B::Load(from + at));
    }
  }
  return to;
}

// Takes the blocks from `b` on (not the first of the run) while they hold
// only game lines that are taken as they are, or whose blanks to drop and
// game ends FindGameEndsInBlock takes. Called within a game, when no earlier part
// of the line now looked at holds a fault or a candidate. Gives the first
// block not taken; `start` is then where the line looked at begins, and the
// scan's inGame tells whether that line is a game's first (false) or not.
template <class B, bool kCrLf>
inline size_t TakePlainBlocks(ScanOutput<B, kCrLf>& s, size_t b, size_t limit, size_t& start) {
  const QuickCheck<B, kCrLf> check;
  const char* const source = s.source;
  GameScan& games = s.games;
  // `start` holds for the lines that begin before the block at `known`.
  size_t known = b;
  // Brings `start` up to the block at `at`: the line that goes on into it
  // begins after the last line feed of the blocks before it.
  auto catchUp = [&](size_t at) {
    for (size_t k = at; k > known;) {
      k -= 64;
      if (const uint64_t lf = B::Bits(B::Equal(B::Load(source + k), '\n')); lf != 0) {
        start = k + 64 - std::countl_zero(lf);
        break;
      }
    }
    known = at;
  };
  // Where the first line of the game that began last begins, while no line
  // feed has been seen after it; then the line looked at is that line
  // exactly when it begins there. None on entry: a game has begun and its
  // first line has ended.
  constexpr size_t kNone = ~size_t{0};
  size_t firstLine = kNone;
  // A local, so that the stores to the room cannot be taken to change it:
  // where the block at `b` goes.
  char* to = s.room + b + s.shift;
  for (; b + 64 < limit; b += 64, to += 64) {
    const typename B::Lanes bytes = B::Load(source + b);
    const typename B::Lanes before = B::Load(source + b - 1);
    const typename B::Lanes flagged = check.Flagged(bytes, before);
    if (B::None(flagged)) {
      B::Store(to, bytes);
      if constexpr (!kCrLf)
        to = InsertCarriageReturns<B>(source + b, B::Bits(B::Equal(bytes, '\n')), to);
      continue;
    }
    catchUp(b);
    const bool inGame = start != firstLine;
    const uint64_t lf = B::Bits(B::Equal(bytes, '\n'));
    const uint64_t ends = B::Bits(B::And(kCrLf ? B::Equal(bytes, '\r') : B::Equal(bytes, '\n'),
                                         B::Within(before, kResultEnds.low, kResultEnds.high)));
    const uint64_t drops = B::Bits(BlanksToDrop<B>(bytes, before));
    // Flagged lanes hold class bits, not all ones: a bit for each lane not zero.
    const uint64_t flaggedBits = ~B::Bits(B::Equal(flagged, 0));
    // Blanks to drop only from lines that end in the block, so that the line
    // left for the scan's loop holds none.
    const uint64_t endedLines = lf == 0 ? 0 : ~uint64_t{0} >> std::countl_zero(lf);
    GameEndsInBlock found{inGame};
    if ((flaggedBits & ~(ends | drops)) != 0 || (drops & ~endedLines) != 0 ||
        !FindGameEndsInBlock<B, kCrLf>(source, b, lf, flaggedBits & ends, start, games.gamesLeft,
                                       found))
      break;
    if (found.ended != 0) {
      // Where the line after the last game's empty line goes.
      const size_t k = found.lastNext - b;
      const uint64_t earlier = k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
      games.endedAt =
          to + k + (kCrLf ? 0 : std::popcount(lf & earlier)) - std::popcount(drops & earlier);
      games.gamesLeft -= found.ended;
    }
    if (lf != 0) {
      start = b + 64 - std::countl_zero(lf);
      known = b + 64;
    }
    firstLine = found.inGame ? kNone : start;
    to = StoreChanged<B, kCrLf>(source + b, lf, drops, to);
  }
  s.shift = to - (s.room + b);
  catchUp(b);
  games.inGame = start != firstLine;
  return b;
}

// The loop above in a routine of its own, so that its values stay in
// registers whatever the rest of the scan needs.
template <bool kCrLf>
[[gnu::noinline]] PARVEX_FAST_ENTRY size_t TakePlainBlocksApart(ScanOutput<FastBlocks, kCrLf>& s,
                                                                size_t b, size_t limit,
                                                                size_t& start) {
  return TakePlainBlocks(s, b, limit, start);
}
#endif

// Takes one line: it begins at `start`, its line end at `contentEnd`, and the
// next line at `next`. `candidate` when it may end a game. True when it
// ended the game that completes the batch.
template <class B, bool kCrLf>
inline bool TakeLine(ScanOutput<B, kCrLf>& s, size_t start, size_t contentEnd, size_t next,
                     const Fault& fault, bool candidate) {
  GameScan& games = s.games;
  std::string_view line(s.source + start, contentEnd - start);
  if (!fault.any) {
    if (!games.inGame) {
      if (line.empty()) {
        if (kCrLf && s.emptyLinePending)
          s.emptyLinePending = false;  // the source's empty line is the one after the game
        else
          s.Drop(start, next);  // empty lines between games belong to none
        return false;
      }
      if (kCrLf && s.emptyLinePending) {
        s.InsertLineEnd(start);
        s.emptyLinePending = false;
      }
      games.inGame = true;  // the first line of a game is never taken as its end
      s.KeepLine(contentEnd);
      return false;
    }
    s.KeepLine(contentEnd);
    if (!candidate || !EndsWithResult(line) || !BracesLetEnd<B>(line)) return false;
  } else {
    // The normal form goes in place of the line. Before a game's first line
    // the pending empty line goes first, unless the line is empty after all.
    bool separatorFirst = kCrLf && !games.inGame && s.emptyLinePending;
    char* text = s.At(start) + (separatorFirst ? 2 : 0);
    size_t length;
    if (fault.onlyDrops) {
      length = CopyKept<B>(s.source, fault.base, start, contentEnd, fault.drop, text);
    } else {
      BlankNormalizing normal;
      length = NormalizeBlanksPiece(normal, line, text);
    }
    std::string_view normalForm(text, length);
    if (normalForm.empty() && !games.inGame) {
      s.Drop(start, next);
      return false;
    }
    if (separatorFirst) {
      std::memcpy(s.At(start), "\r\n", 2);
      s.emptyLinePending = false;
    }
    std::memcpy(text + length, "\r\n", 2);
    s.Replace(next, text + length + 2);
    if (!games.inGame) {
      games.inGame = true;
      return false;
    }
    // Blanks at its end may have hidden a result from the candidates; the
    // braces are those of the line, as blanks are all that went.
    if (!EndsWithResult(normalForm) || !BracesLetEnd<B>(line)) return false;
  }
  games.inGame = false;
  if (--games.gamesLeft == 0) {
    s.InsertLineEnd(next);
    games.endedAt = s.At(next);
    return true;
  }
  if constexpr (kCrLf) {
    s.emptyLinePending = true;  // the empty line after it comes with what follows
    games.endedAt = s.At(next) + 2;
  } else {
    s.InsertLineEnd(next);
    games.endedAt = s.At(next);
  }
  return false;
}

// The scan itself, for one kind of line end. Each block is compared with the
// block one byte before it, so that each byte is seen beside the byte before
// it. That gives, one bit per byte: line feeds, which end every line; the
// bytes a line may not hold where it is to be taken as it is (`faults`: a
// tab, a blank at the start or the end of a line or after another blank);
// line ends after a character a result may end with (`candidates`, from the
// game rule's kResultEnds); and the bytes the scan does not take (`refused`:
// a character 26, a line end of the other kind). Within a game, a block with
// none of these is taken whole, and in the others the lines before the first
// of them at once; the rest, and the lines between games, one by one. Gives
// the bytes of the source taken.
template <class Blocks, bool kCrLf>
inline size_t ScanLines(const char* data, size_t limit, GameScan& games, char* out,
                        size_t& written) {
  using B = Blocks;
  ScanOutput<B, kCrLf> s{data, out, 0, false, games};
  size_t start = 0;  // the line now looked at begins here
  // What the line now looked at holds in the blocks before this one: a fault,
  // a misplaced byte (a fault other than blanks to drop), a candidate.
  bool earlierFault = false, earlierMisplaced = false, earlierCandidate = false;
  uint64_t dropBefore = 0;  // the blanks to drop in the block before
  const BlockPairs<B> pairs(data);
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken.
  for (size_t b = 0; b + 64 < limit; b += 64) {
#if PARVEX_FAST_BLOCKS
    // Most blocks of a game are taken whole, in a loop of their own.
    if constexpr (std::is_same_v<B, FastBlocks>) {
      if (b != 0 && games.inGame && !earlierFault && !earlierCandidate) {
        const size_t from = b;
        b = TakePlainBlocksApart(s, b, limit, start);
        if (b != from) dropBefore = 0;
        if (b + 64 >= limit) break;
      }
    }
#endif
    const typename B::Lanes bytes = B::Load(data + b);
    B::Store(s.At(b), bytes);
    s.blockEnd = b + 64;
    const typename B::Lanes before = pairs.Before(b);
    const typename B::Lanes lfs = B::Equal(bytes, '\n');
    const typename B::Lanes contentEnds = kCrLf ? B::Equal(bytes, '\r') : lfs;
    const typename B::Lanes drops = BlanksToDrop<B>(bytes, before);
    const typename B::Lanes misplacedLanes = OtherBlankFaults<B>(bytes, before, contentEnds);
    const typename B::Lanes candidateLanes =
        B::And(contentEnds, B::Within(before, kResultEnds.low, kResultEnds.high));
    const typename B::Lanes refusedLanes = RefusedLanes<B, kCrLf>(bytes, before, lfs);
    const uint64_t lf = B::Bits(lfs);
    if (B::None(B::Or(B::Or(drops, misplacedLanes), B::Or(candidateLanes, refusedLanes))) &&
        games.inGame && !((earlierFault || earlierCandidate) && lf != 0)) {
      s.KeepLines(b, lf);
      // The start of the line after the last line feed, when there is one
      // (no branch: the count of zeros is asked of a word that has a bit).
      const size_t next = b + 64 - std::countl_zero(lf | 1);
      start = lf != 0 ? next : start;
      dropBefore = 0;
      continue;
    }
    const uint64_t drop = B::Bits(drops), misplaced = B::Bits(misplacedLanes);
    const uint64_t faults = drop | misplaced;
    const uint64_t candidates = B::Bits(candidateLanes), refused = B::Bits(refusedLanes);
    // The bytes that keep their line from being taken as it is.
    const uint64_t notPlain = faults | candidates | refused;
    uint64_t seen = 0;  // the bits of the lines taken in this block
    for (uint64_t ends = lf; ends != 0;) {
      if (games.inGame && !earlierFault && !earlierCandidate) {
        // The lines that end before the next of them are game lines as they are.
        uint64_t next = notPlain & ~seen;
        uint64_t plain = next == 0 ? ends : ends & ((next & -next) - 1);
        if (plain != 0) {
          s.KeepLines(b, plain);
          start = b + 64 - std::countl_zero(plain);
          seen |= ~uint64_t{0} >> std::countl_zero(plain);
          ends &= ~plain;
          continue;
        }
      }
      const uint64_t endBit = ends & -ends;
      const uint64_t lineBits = (endBit | (endBit - 1)) & ~seen;
      if ((refused & lineBits) != 0) goto done;
      const size_t next = b + std::countr_zero(ends) + 1;
      Fault fault;
      fault.any = earlierFault || (faults & lineBits) != 0;
      fault.onlyDrops = !earlierMisplaced && (misplaced & lineBits) == 0 && start + 64 >= b;
      fault.base = b - 64;
      fault.drop[0] = dropBefore;
      fault.drop[1] = drop;
      const bool candidate = earlierCandidate || (candidates & lineBits) != 0;
      earlierFault = earlierMisplaced = earlierCandidate = false;
      const bool batchDone = TakeLine(s, start, next - (kCrLf ? 2 : 1), next, fault, candidate);
      start = next;
      if (batchDone) goto done;
      seen |= lineBits;
      ends &= ends - 1;
    }
    if ((refused & ~seen) != 0) goto done;  // in the line that goes on past the block
    earlierFault = earlierFault || (faults & ~seen) != 0;
    earlierMisplaced = earlierMisplaced || (misplaced & ~seen) != 0;
    earlierCandidate = earlierCandidate || (candidates & ~seen) != 0;
    dropBefore = drop;
  }
done:
  char* end = s.At(start);
  if (kCrLf && s.emptyLinePending) {
    std::memcpy(end, "\r\n", 2);
    end += 2;
  }
  written = end - out;
  return start;
}

// The kind of the first line end decides which scan runs; a carriage return
// alone, or a character 26 first, is left to the caller. Gives the bytes of
// the source taken.
template <class Blocks>
inline size_t ScanAny(const char* data, size_t size, GameScan& games, char* out, size_t& written) {
  const size_t limit = std::min(size, kGameScanBytes);
  switch (FirstLineEnding<Blocks>(data, limit)) {
    case LineEnding::kLf:
      return ScanLines<Blocks, false>(data, limit, games, out, written);
    case LineEnding::kCrLf:
      return ScanLines<Blocks, true>(data, limit, games, out, written);
    case LineEnding::kNone:
      break;
  }
  return 0;
}

#if PARVEX_FAST_BLOCKS
PARVEX_FAST_ENTRY size_t ScanFast(const char* data, size_t size, GameScan& games, char* out,
                                  size_t& written) {
  return ScanAny<FastBlocks>(data, size, games, out, written);
}
#endif

[[gnu::flatten]] size_t ScanPortable(const char* data, size_t size, GameScan& games, char* out,
                                     size_t& written) {
  return ScanAny<PortableBlocks>(data, size, games, out, written);
}

}  // namespace

bool ScanGames(TextReader& reader, GameScan& scan, char* out, size_t& written) {
  written = 0;
  scan.endedAt = nullptr;
  const std::string_view text = BufferedText(reader);
  if (scan.gamesLeft < 1) return false;
  size_t taken;
#if PARVEX_FAST_BLOCKS
  if (FastBlocksChosen(reader))
    taken = ScanFast(text.data(), text.size(), scan, out, written);
  else
#endif
    taken = ScanPortable(text.data(), text.size(), scan, out, written);
  if (taken == 0) return false;
  ConsumeText(reader, taken);
  return true;
}
