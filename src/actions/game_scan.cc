#include "actions/game_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "actions/game_reading.h"
#include "console/text.h"
#include "platform/byte_blocks.h"

namespace {

// What one call has written so far. With carriage return + line feed line
// ends, a line in normal form is already what the destination gets: such
// lines are not copied one by one, but as the stretch of source from `span`
// up to the line now looked at, whenever something else must be written.
template <bool kCrLf>
struct ScanOutput {
  const char* source;
  char* to;         // the next byte of the room
  size_t span;      // the source from here to the current line is still to be copied
  bool owed;        // the empty line after a game, which the source's next empty line may give
  GameScan& games;  // the caller's state
};

inline void PutLineEnd(char*& to) {
  std::memcpy(to, "\r\n", 2);
  to += 2;
}

// Copies the stretch of source still owed, up to `upTo`.
template <bool kCrLf>
inline void CopySpan(ScanOutput<kCrLf>& s, size_t upTo) {
  if constexpr (kCrLf) {
    std::memcpy(s.to, s.source + s.span, upTo - s.span);
    s.to += upTo - s.span;
    s.span = upTo;
  }
}

// A line that goes to the destination unchanged, from `start` to its line
// end at `contentEnd`. Lines ended by a line feed alone are copied at once
// with carriage return + line feed; short ones 64 bytes at a time, as the
// room and the reader's buffer have 64 bytes to spare.
template <bool kCrLf>
inline void KeepLine(ScanOutput<kCrLf>& s, size_t start, size_t contentEnd) {
  if constexpr (!kCrLf) {
    size_t length = contentEnd - start;
    if (length <= 64)
      for (size_t k = 0; k < 64; k += 32) std::memcpy(s.to + k, s.source + start + k, 32);
    else
      std::memcpy(s.to, s.source + start, length);
    s.to += length;
    PutLineEnd(s.to);
  }
}

// A line that the destination does not get; `next` is where the line after
// it begins.
template <bool kCrLf>
inline void DropLine(ScanOutput<kCrLf>& s, size_t start, size_t next) {
  CopySpan(s, start);
  s.span = next;
}

// Writes [from, to) of the source to `to`, but for the bytes whose bits are
// set in `drop`, a window of 128 bits for the source from `base` on; gives
// the bytes written.
inline size_t CopyKept(const char* source, size_t base, size_t from, size_t to,
                       const uint64_t drop[2], char* out) {
  char* const begin = out;
  for (int word = 0; word < 2; ++word) {
    for (uint64_t bits = drop[word]; bits != 0; bits &= bits - 1) {
      size_t at = base + 64 * word + std::countr_zero(bits);
      if (at < from) continue;
      if (at >= to) break;
      std::memcpy(out, source + from, at - from);
      out += at - from;
      from = at + 1;
    }
  }
  std::memcpy(out, source + from, to - from);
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

// Takes one line: it begins at `start`, its line end at `contentEnd`, and the
// next line at `next`. `candidate` when it may end a game. True when it ended
// the game that completes the batch.
template <bool kCrLf>
inline bool TakeLine(ScanOutput<kCrLf>& s, size_t start, size_t contentEnd, size_t next,
                     const Fault& fault, bool candidate) {
  GameScan& games = s.games;
  std::string_view line(s.source + start, contentEnd - start);
  if (!fault.any) {
    if (!games.inGame) {
      if (line.empty()) {
        if (kCrLf && s.owed)
          s.owed = false;  // the source's empty line is the one after the game
        else
          DropLine(s, start, next);  // empty lines between games belong to none
        return false;
      }
      if (kCrLf && s.owed) {
        CopySpan(s, start);
        PutLineEnd(s.to);
        s.owed = false;
      }
      games.inGame = true;  // the first line of a game is never taken as its end
      KeepLine(s, start, contentEnd);
      return false;
    }
    KeepLine(s, start, contentEnd);
    if (!candidate || !IsGameEnd(line)) return false;
  } else {
    // The normal form goes in place of the line. Before a game's first line
    // the owed empty line goes first, unless the line is empty after all.
    DropLine(s, start, next);
    bool separatorFirst = kCrLf && !games.inGame && s.owed;
    char* text = s.to + (separatorFirst ? 2 : 0);
    size_t length;
    if (fault.onlyDrops) {
      length = CopyKept(s.source, fault.base, start, contentEnd, fault.drop, text);
    } else {
      BlankNormalizing normal;
      length = NormalizeBlanksPiece(normal, line, text);
    }
    std::string_view normalForm(text, length);
    if (normalForm.empty() && !games.inGame) return false;
    if (separatorFirst) {
      PutLineEnd(s.to);
      s.owed = false;
    }
    s.to = text + normalForm.size();
    PutLineEnd(s.to);
    if (!games.inGame) {
      games.inGame = true;
      return false;
    }
    // Blanks at its end may have hidden a result from the candidates.
    if (!IsGameEnd(normalForm)) return false;
  }
  games.inGame = false;
  if (--games.gamesLeft == 0) {
    CopySpan(s, next);
    PutLineEnd(s.to);
    games.endedAt = s.to;
    return true;
  }
  if constexpr (kCrLf) {
    s.owed = true;  // the source up to `next` is still to be copied, then the empty line
    games.endedAt = s.to + (next - s.span) + 2;
  } else {
    PutLineEnd(s.to);
    games.endedAt = s.to;
  }
  return false;
}

// Takes the lines that end at `ends` (bits of the block at `b`), all of them
// game lines in normal form that do not end a game.
template <bool kCrLf>
inline void KeepLines(ScanOutput<kCrLf>& s, size_t b, uint64_t ends, size_t& start) {
  if (ends == 0) return;
  if constexpr (kCrLf) {
    start = b + 64 - std::countl_zero(ends);
  } else {
    for (; ends != 0; ends &= ends - 1) {
      size_t end = b + std::countr_zero(ends);
      KeepLine(s, start, end);
      start = end + 1;
    }
  }
}

// The scan itself, for one kind of line end. Each block is compared with the
// block one byte before it, so that each byte is seen beside the byte before
// it. That gives, one bit per byte: line feeds, which end every line; the
// bytes a line may not hold where it is to be taken as it is (`faults`: a
// tab, a blank at the start or the end of a line or after another blank);
// line ends after a character a result may end with (`candidates`); and the
// bytes the scan does not take (`refused`: a character 26, a line end of the
// other kind). Within a game, the lines before the first of these are taken
// at once; the others, and the lines between games, one by one.
template <class Blocks, bool kCrLf>
inline size_t ScanLines(TextReader& r, GameScan& games, char* out, size_t& written) {
  using B = Blocks;
  const char* data = r.buffer.data();
  ScanOutput<kCrLf> s{data, out, r.pos, false, games};
  const size_t limit = std::min(r.end, r.pos + kGameScanBytes);
  size_t start = r.pos;  // the line now looked at begins here
  size_t lines = 0;
  // What the line now looked at holds in the blocks before this one: a fault,
  // a fault other than blanks to drop, a candidate.
  bool earlierFault = false, earlierOdd = false, earlierCandidate = false;
  uint64_t dropBefore = 0;  // the blanks to drop in the block before
  // The bytes before the first block: the read position begins a line, so
  // the byte before it counts as a line feed.
  char firstBefore[64];
  firstBefore[0] = '\n';
  std::memcpy(firstBefore + 1, data + r.pos, 63);
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken.
  for (size_t b = r.pos; b + 64 < limit; b += 64) {
    const typename B::Lanes bytes = B::Load(data + b);
    const typename B::Lanes before = B::Load(b == r.pos ? firstBefore : data + b - 1);
    const typename B::Lanes lfs = B::Equal(bytes, '\n');
    const typename B::Lanes contentEnds = kCrLf ? B::Equal(bytes, '\r') : lfs;
    const typename B::Lanes blankBefore = B::Equal(before, ' ');
    const typename B::Lanes drops =
        B::And(B::Equal(bytes, ' '), B::Or(blankBefore, B::Equal(before, '\n')));
    const typename B::Lanes odd = B::Or(B::And(contentEnds, blankBefore), B::Equal(bytes, '\t'));
    const typename B::Lanes candidateLanes = B::And(contentEnds, B::Within(before, '*', '2'));
    const typename B::Lanes refusedLanes = B::Or(
        B::Equal(bytes, 26), kCrLf ? B::Xor(B::Equal(before, '\r'), lfs) : B::Equal(bytes, '\r'));
    const uint64_t lf = B::Bits(lfs);
    const bool earlier = earlierFault || earlierCandidate;
    if (B::None(B::Or(B::Or(drops, odd), B::Or(candidateLanes, refusedLanes))) && games.inGame &&
        !(earlier && lf != 0)) {
      lines += std::popcount(lf);
      KeepLines(s, b, lf, start);
      dropBefore = 0;
      continue;
    }
    const uint64_t drop = B::Bits(drops), other = B::Bits(odd);
    const uint64_t faults = drop | other;
    const uint64_t candidates = B::Bits(candidateLanes), refused = B::Bits(refusedLanes);
    const uint64_t events = faults | candidates | refused;
    uint64_t seen = 0;  // the bits of the lines taken in this block
    for (uint64_t ends = lf; ends != 0;) {
      if (games.inGame && !earlierFault && !earlierCandidate) {
        // The lines that end before the next event are game lines as they are.
        uint64_t next = events & ~seen;
        uint64_t plain = next == 0 ? ends : ends & ((next & -next) - 1);
        if (plain != 0) {
          lines += std::popcount(plain);
          KeepLines(s, b, plain, start);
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
      fault.onlyDrops = !earlierOdd && (other & lineBits) == 0 && start + 64 >= b;
      fault.base = b - 64;
      fault.drop[0] = dropBefore;
      fault.drop[1] = drop;
      const bool candidate = earlierCandidate || (candidates & lineBits) != 0;
      earlierFault = earlierOdd = earlierCandidate = false;
      ++lines;
      const bool batchDone = TakeLine(s, start, next - (kCrLf ? 2 : 1), next, fault, candidate);
      start = next;
      if (batchDone) goto done;
      seen |= lineBits;
      ends &= ends - 1;
    }
    if ((refused & ~seen) != 0) goto done;  // in the line that goes on past the block
    earlierFault = earlierFault || (faults & ~seen) != 0;
    earlierOdd = earlierOdd || (other & ~seen) != 0;
    earlierCandidate = earlierCandidate || (candidates & ~seen) != 0;
    dropBefore = drop;
  }
done:
  CopySpan(s, start);
  if (kCrLf && s.owed) PutLineEnd(s.to);
  written = s.to - out;
  r.pos = start;
  if (lines > 0 && data[start] == 26) r.textEnded = true;
  return lines;
}

// The kind of the first line end decides which scan runs; a carriage return
// alone, or a character 26 first, is left to the caller.
template <class Blocks>
inline size_t ScanAny(TextReader& r, GameScan& games, char* out, size_t& written) {
  written = 0;
  games.endedAt = nullptr;
  if (r.textEnded || games.gamesLeft < 1) return 0;
  const char* data = r.buffer.data();
  const size_t limit = std::min(r.end, r.pos + kGameScanBytes);
  for (size_t b = r.pos; b + 64 < limit; b += 64) {
    const typename Blocks::Lanes block = Blocks::Load(data + b);
    const uint64_t stops =
        Blocks::Bits(Blocks::Or(Blocks::Or(Blocks::Equal(block, '\r'), Blocks::Equal(block, '\n')),
                                Blocks::Equal(block, 26)));
    if (stops == 0) continue;
    const size_t at = b + std::countr_zero(stops);
    if (data[at] == '\n') return ScanLines<Blocks, false>(r, games, out, written);
    if (data[at] == '\r' && data[at + 1] == '\n')
      return ScanLines<Blocks, true>(r, games, out, written);
    return 0;
  }
  return 0;
}

#if PARVEX_FAST_BLOCKS
PARVEX_FAST_ENTRY size_t ScanFast(TextReader& r, GameScan& games, char* out, size_t& written) {
  return ScanAny<FastBlocks>(r, games, out, written);
}
#endif

[[gnu::flatten]] size_t ScanPortable(TextReader& r, GameScan& games, char* out, size_t& written) {
  return ScanAny<PortableBlocks>(r, games, out, written);
}

}  // namespace

size_t ScanGames(TextReader& reader, GameScan& scan, char* out, size_t& written) {
#if PARVEX_FAST_BLOCKS
  if (reader.fastBlocks) return ScanFast(reader, scan, out, written);
#endif
  return ScanPortable(reader, scan, out, written);
}
