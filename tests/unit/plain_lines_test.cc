// Runs of plain lines taken at once: what each rule lets through, around the
// 64-byte blocks the scan looks at, from both builds of the block routines,
// beside a model that takes the lines one by one.
#include "actions/plain_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/line_reading.h"
#include "support/reference_lines.h"
#include "text/byte_blocks.h"

namespace {

struct Taken {
  size_t count = 0;
  std::string lines;      // as written: each line followed by CR LF
  std::string lineAfter;  // the line the reader gives next
  bool operator==(const Taken&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Taken& t) {
  return out << t.count << " lines [" << t.lines << "], then [" << t.lineAfter << "]";
}

// The run taken line by line: only lines that end in a 64-byte block with a
// byte after it, all ended like the first line end, none holding another
// carriage return or a character 26, and as the rule says.
Taken ModelRun(const std::string& text, const PlainLineRule& rule) {
  const size_t limit = std::min(text.size(), kPlainLinesBytes);
  const size_t looked = limit > 64 ? (limit - 1) / 64 * 64 : 0;
  std::vector<std::string> contents;
  size_t at = 0, consumed = 0;
  const size_t firstEnd = text.find_first_of("\r\n\x1a");
  const bool crLf = firstEnd < looked && text[firstEnd] == '\r' && text[firstEnd + 1] == '\n';
  const bool lf = firstEnd < looked && text[firstEnd] == '\n';
  while ((crLf || lf) && contents.size() < rule.maxLines) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos || end >= looked) break;
    std::string line = text.substr(at, end - at);
    if (crLf) {
      if (line.empty() || line.back() != '\r') break;
      line.pop_back();
    }
    if (line.find_first_of("\r\x1a") != std::string::npos) break;
    if (rule.refusedFirst >= 0 && text[at] == static_cast<char>(rule.refusedFirst)) break;
    if (rule.spacedEmpty && line.empty() && (contents.empty() || contents.back().empty())) break;
    contents.push_back(line);
    at = end + 1;
    if (!line.empty() || !rule.spacedEmpty) consumed = at;
  }
  if (rule.spacedEmpty && !contents.empty() && contents.back().empty()) contents.pop_back();
  Taken taken;
  taken.count = contents.size();
  for (const std::string& line : contents) taken.lines += line + "\r\n";
  taken.lineAfter = ReferenceLines(text.substr(taken.count == 0 ? 0 : consumed))[0];
  return taken;
}

// The run ReadPlainLines takes from the start of `text`, with one build.
Taken Run(const TempDir& dir, const std::string& text, const PlainLineRule& rule, bool fast) {
  dir.Write("f", text);
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, dir.Path("f")), 0);
  ChooseFastBlocks(reader, fast);
  Taken taken;
  taken.count = ReadPlainLinesInto(reader, rule, taken.lines);
  taken.lineAfter = ReadLine(reader);
  CloseTextReader(reader);
  return taken;
}

// Runs both builds (the fast one where the processor has it) and the model.
void ExpectAsModel(const TempDir& dir, const std::string& text, const PlainLineRule& rule) {
  const Taken model = ModelRun(text, rule);
  for (bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast build" : "portable build");
    EXPECT_EQ(Run(dir, text, rule, fast), model);
  }
}

// `n` letters, none of which the rules look at.
std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(PlainLines, RulesAtTheEdgesOfTheBlocks) {
  // Each case ends its lines before a character 26, and has blocks after.
  const std::string tail = "\x1a" + Letters(200);
  const PlainLineRule spaced = {.spacedEmpty = true};
  const PlainLineRule refused = {.refusedFirst = '<', .spacedEmpty = true};
  struct Case {
    const char* what;
    std::string text;
    PlainLineRule rule;
    size_t count;
  } cases[] = {
      {"two empty LF lines, the second in the next block", Letters(62) + "\n\n\nz\n", spaced, 1},
      {"two empty LF lines, both in the next block", Letters(63) + "\n\n\nz\n", spaced, 1},
      {"two empty CR LF lines, the second's CR at byte 63", Letters(59) + "\r\n\r\n\r\nz\r\n",
       spaced, 1},
      {"two empty CR LF lines, the first's CR at byte 63", Letters(61) + "\r\n\r\n\r\nz\r\n",
       spaced, 1},
      {"empty lines one apart across the block edge", Letters(62) + "\n\nz\n\ny\n", spaced, 5},
      {"empty CR LF lines one apart across the block edge", Letters(61) + "\r\n\r\nz\r\n\r\ny\r\n",
       spaced, 5},
      {"an empty first line", "\nabc\n", spaced, 0},
      {"an empty CR LF first line", "\r\nabc\r\n", spaced, 0},
      {"the refused character begins the next block's first line", Letters(63) + "\n<<\nz\n",
       refused, 1},
      {"the refused character at the next block's start, within a line", Letters(62) + "\nz<<\nz\n",
       refused, 3},
      {"the refused character within lines only", "a<b\nab<\n<<<\n", refused, 2},
      {"the refused character is the first byte", "<a\nb\n", refused, 0},
      {"the most lines reached within a block",
       "ab\ncd\nef\ngh\nij\nkl\n",
       {.maxLines = 4, .spacedEmpty = true},
       4},
      {"the most lines reached at the block's last byte",
       Letters(61) + "\nb\nc\nd\n",
       {.maxLines = 2, .spacedEmpty = true},
       2},
      {"the most lines reached with an empty line",
       "ab\n\ncd\n",
       {.maxLines = 2, .spacedEmpty = true},
       1},
      {"a CR LF line end split across the blocks", Letters(63) + "\r\nz\r\n", spaced, 2},
      {"a carriage return alone at byte 63", "ab\r\n" + Letters(59) + "\rz\r\n", spaced, 1},
      {"a line feed alone in CR LF lines", "ab\r\ncd\nef\r\n", spaced, 1},
      {"a carriage return in LF lines", "ab\ncd\r\nef\n", spaced, 1},
      {"a character 26 as the next block's first byte", Letters(60) + "\nab\n\x1a", spaced, 2},
      {"a character 26 within a line", "ab\ncd\x1a\n", spaced, 1},
      {"a character 26 alone after CR LF lines", "ab\r\ncd\r\n\x1a\r\n", spaced, 2},
  };
  TempDir dir;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.text + tail;
    EXPECT_EQ(ModelRun(text, c.rule).count, c.count);
    ExpectAsModel(dir, text, c.rule);
    c.rule.spacedEmpty = !c.rule.spacedEmpty;  // the other way the empty lines are taken
    ExpectAsModel(dir, text, c.rule);
  }
}

// A run's lines end only in blocks that have a byte after them.
TEST(PlainLines, TakesOnlyLinesThatEndBeforeTheLastBlock) {
  TempDir dir;
  for (size_t size : {64, 65, 127, 128, 129, 191, 192, 193}) {
    std::string text;
    while (text.size() < size) text += Letters(1 + text.size() % 7) + "\n";
    text.resize(size);
    for (bool spaced : {false, true}) ExpectAsModel(dir, text, {.spacedEmpty = spaced});
  }
}

// Random texts of short lines, empty lines, lines that begin with the refused
// character, stray carriage returns and characters 26, from every place in
// a block on, under every kind of rule.
TEST(PlainLines, RandomTextsUnderEveryRule) {
  std::mt19937 random(41);
  TempDir dir;
  for (int round = 0; round < 600; ++round) {
    const bool crLf = round % 2 == 0;
    std::string text = Letters(random() % 64);
    while (text.size() < 600) {
      const int kind = random() % 100;
      if (kind < 2)
        text += '\x1a';
      else if (kind < 4)
        text += '\r';
      else if (kind < 6)
        text += crLf ? "\n" : "\r\n";
      else if (kind < 30)
        text += crLf ? "\r\n" : "\n";
      else if (kind < 35)
        text += '<';
      else
        text += Letters(1 + random() % 12);
    }
    PlainLineRule rule;
    rule.spacedEmpty = random() % 2;
    rule.refusedFirst = random() % 2 ? '<' : -1;
    rule.maxLines = random() % 2 ? SIZE_MAX : random() % 30;
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectAsModel(dir, text, rule);
  }
}

}  // namespace
