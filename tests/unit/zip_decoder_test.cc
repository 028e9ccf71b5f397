// The zip decoder on archives made here, read from a file that seeks (by the
// central directory) and from one that does not, as a pipe (by the local
// headers): the one file's text, the refusals, and damage wherever it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/zip_archives.h"
#include "text/decode/decoder.h"
#include "text/decode/zip_records.h"

// Only a build that decodes zip has them.
#ifdef PARVEX_COMPRESSED

namespace {

using namespace std::string_literals;

// The file the decoder reads: the bytes of an archive, read `piece` bytes a
// call at most (0: as many as asked). One that cannot seek is as a pipe: no
// size, and a read at an offset fails.
struct Source {
  std::string bytes;
  bool seeks = true;
  size_t piece = 0;
  int failCall = 0;  // the decoder's read (at an offset or not) that fails, from 1; 0: none
  size_t pos = 0;
  int calls = 0;
};
Source* source = nullptr;

constexpr int kNoSeekError = 29;
constexpr int kReadFault = 5;

bool FailsNow() {
  return ++source->calls == source->failCall;
}

int Read(RawFile&, void* buffer, size_t count, size_t& done) {
  done = 0;
  if (FailsNow()) return kReadFault;
  done = std::min(count, source->bytes.size() - source->pos);
  if (source->piece != 0) done = std::min(done, source->piece);
  std::memcpy(buffer, source->bytes.data() + source->pos, done);
  source->pos += done;
  return 0;
}
int Size(RawFile&, uint64_t& bytes) {
  bytes = source->seeks ? source->bytes.size() : 0;
  return 0;
}
int ReadAt(RawFile&, uint64_t offset, void* buffer, size_t count, size_t& done) {
  done = 0;
  if (!source->seeks) return kNoSeekError;
  if (FailsNow()) return kReadFault;
  if (offset >= source->bytes.size()) return 0;
  done = std::min<uint64_t>(count, source->bytes.size() - offset);
  if (source->piece != 0) done = std::min(done, source->piece);
  std::memcpy(buffer, source->bytes.data() + offset, done);
  return 0;
}

// What the decoder gives for a whole archive.
struct Outcome {
  std::string text;
  std::string checked;  // the text up to the last step that said it passed its checks
  int error = 0;
  std::string what;
  bool ended = false;
};

Outcome Decode(const std::string& archive, bool seeks, size_t piece = 0, size_t count = 1000,
               int failCall = 0) {
  Source s{archive, seeks, piece};
  source = &s;
  RawFileCalls calls = SystemRawFileCalls();
  calls.read = Read;
  calls.size = Size;
  calls.readAt = ReadAt;
  UseRawFileCalls(&calls);
  Outcome outcome;
  RawFile file;
  file.handle = 1;
  // The first bytes, as the reader has them when it picks the format.
  std::string first(std::min<size_t>(LongestFormatStart(), archive.size()), '\0');
  for (size_t got = 0, done = 1; got < first.size() && done > 0; got += done)
    EXPECT_EQ(RawRead(file, first.data() + got, first.size() - got, done), 0);
  s.failCall = failCall;  // counted from the decoder's first call
  s.calls = 0;
  const DecoderFormat* format = FormatOfStart(first);
  if (format == nullptr || format->name != "zip") {
    outcome.what = "not taken for a zip";
    UseRawFileCalls(nullptr);
    return outcome;
  }
  CompressedInput input;
  StartInput(input, file, first);
  std::unique_ptr<DecoderState> state = format->start();
  std::vector<char> into(count);
  for (int steps = 0; steps < 1000000; ++steps) {
    DecodeStep step = format->decode(*state, input, into.data(), count);
    outcome.text.append(into.data(), step.done);
    if (step.checked) outcome.checked = outcome.text;
    if (step.error != 0) {
      outcome.error = step.error;
      outcome.what = step.what;
      break;
    }
    if (step.ended) {
      outcome.ended = true;
      break;
    }
  }
  UseRawFileCalls(nullptr);
  source = nullptr;
  return outcome;
}

// Games of some length, with lines that repeat, so that deflate packs them.
std::string Games(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "[Event \"Club " + std::to_string(i % 7) + "\"]\n\n1. e4 e5 2. Nf3 Nc6 " +
            std::to_string(i) + " 1-0\n\n";
  return text;
}

void ExpectText(const std::string& archive, const std::string& text, const std::string& what) {
  for (bool seeks : {true, false}) {
    for (size_t piece : {size_t{0}, size_t{1}}) {
      for (size_t count : {size_t{1}, size_t{7}, size_t{100000}}) {
        Outcome o = Decode(archive, seeks, piece, count);
        std::string where = what + (seeks ? ", seeking" : ", not seeking") + ", piece " +
                            std::to_string(piece) + ", count " + std::to_string(count);
        EXPECT_EQ(o.error, 0) << where << ": " << o.what;
        EXPECT_TRUE(o.ended) << where;
        EXPECT_TRUE(o.text == text) << where << ": " << o.text.size() << " bytes";
        EXPECT_TRUE(o.checked == text) << where << ": " << o.checked.size() << " checked";
      }
    }
  }
}

TEST(ZipDecoder, ReadsTheOneFileStoredOrDeflatedWithOrWithoutDirectories) {
  const std::string text = Games(40);
  struct Case {
    std::string what;
    std::vector<Member> members;
  };
  const std::vector<Case> cases = {
      {"stored", {{"games.pgn", text, kZipStored}}},
      {"deflated", {{"games.pgn", text}}},
      {"empty file", {{"games.pgn", "", kZipStored}}},
      {"empty deflated file", {{"games.pgn", ""}}},
      {"directories around it",
       {{"a/", "", kZipStored},
        {"a/b/", "", kZipStored},
        {"a/b/games.pgn", text},
        {"c/", "", kZipStored}}},
      {"deflated, sizes in a data descriptor", {{"games.pgn", text, kZipDeflated, 0, true}}},
      {"a directory with a data descriptor before it",
       {{"a/", "", kZipStored, 0, true}, {"a/games.pgn", text, kZipDeflated, 0, true}}},
      {"zip64 extra fields", {{"games.pgn", text, kZipDeflated, 0, false, true}}},
      {"zip64 with a data descriptor", {{"games.pgn", text, kZipDeflated, 0, true, true}}},
      {"stored, zip64", {{"games.pgn", text, kZipStored, 0, false, true}}},
  };
  for (const Case& c : cases) {
    auto file = std::find_if(c.members.begin(), c.members.end(),
                             [](const Member& m) { return !m.name.ends_with("/"); });
    ExpectText(Archive(c.members), file->text, c.what);
  }
  ExpectText(Archive({{"games.pgn", text, kZipDeflated, 0, false, true}}, Ending::kZip64), text,
             "zip64 end records");
  ExpectText(Archive({{"games.pgn", text, kZipDeflated, 0, true}}, Ending::kZip64AndPlain), text,
             "zip64 end records beside the plain one");
  ExpectText(Archive({{"d/", "", kZipStored}, {"d/games.pgn", text, kZipStored, 0, false, true}},
                     Ending::kZip64),
             text, "zip64 end records, stored, after a directory");
}

TEST(ZipDecoder, ReadsAStoredFileWithADataDescriptorOnlyWhenItSeeks) {
  const std::string text = Games(5);
  const std::string archive = Archive({{"games.pgn", text, kZipStored, 0, true}});
  Outcome seeking = Decode(archive, true);
  EXPECT_TRUE(seeking.ended);
  EXPECT_EQ(seeking.text, text);
  Outcome streamed = Decode(archive, false);
  EXPECT_EQ(streamed.error, kRefusedData);
  EXPECT_EQ(streamed.what,
            " is a zip archive whose stored file gives its size only after it, which cannot be "
            "read without seeking: unpack it first");
  EXPECT_EQ(streamed.text, "");
  // After the first file, such a file ends the count: there are more files.
  const std::string two =
      Archive({{"a.pgn", text}, {"b.pgn", text, kZipStored, 0, true}, {"c.pgn", text}});
  EXPECT_EQ(Decode(two, true).what, " is a zip archive of 3 files, not of one: unpack it first");
  Outcome counted = Decode(two, false);
  EXPECT_EQ(counted.error, kRefusedData);
  EXPECT_EQ(counted.what, " is a zip archive of more than one file: unpack it first");
  EXPECT_EQ(counted.checked, "");
}

TEST(ZipDecoder, RefusesAnArchiveOfOtherThanOneFileOrAFileItCannotUnpack) {
  const std::string text = Games(3);
  struct Case {
    std::string archive;
    std::string what;
  };
  const std::vector<Case> cases = {
      {Archive({{"a.pgn", text}, {"b.pgn", text, kZipStored}}),
       " is a zip archive of 2 files, not of one: unpack it first"},
      {Archive(
           {{"a.pgn", text}, {"d/", "", kZipStored}, {"d/b.pgn", text}, {"c.pgn", "", kZipStored}}),
       " is a zip archive of 3 files, not of one: unpack it first"},
      {Archive({{"a.pgn", text, kZipDeflated, 0, true}, {"b.pgn", text, kZipDeflated, 0, true}}),
       " is a zip archive of 2 files, not of one: unpack it first"},
      {Archive({{"d/", "", kZipStored}}), " is a zip archive that holds no file"},
      {Archive({}), " is a zip archive that holds no file"},
      {Archive({{"a.pgn", text, kZipStored, kZipEncrypted}}),
       " is a zip archive whose file is encrypted: unpack it first"},
      {Archive({{"a.pgn", text, 99, kZipEncrypted}}),
       " is a zip archive whose file is encrypted: unpack it first"},
      {Archive({{"a.pgn", text, 12}}),
       " is a zip archive whose file is packed by bzip2: unpack it first"},
      {Archive({{"a.pgn", text, 14}}),
       " is a zip archive whose file is packed by lzma: unpack it first"},
      {Archive({{"a.pgn", text, 77}}),
       " is a zip archive whose file is packed by method 77: unpack it first"},
  };
  for (const Case& c : cases) {
    for (bool seeks : {true, false}) {
      Outcome o = Decode(c.archive, seeks);
      EXPECT_EQ(o.error, kRefusedData) << c.what << (seeks ? ", seeking" : "");
      EXPECT_EQ(o.what, c.what) << (seeks ? "seeking" : "not seeking");
      EXPECT_EQ(o.checked, "") << c.what;
    }
  }
  // Seeking, nothing of the first file is read before the refusal.
  EXPECT_EQ(Decode(cases[0].archive, true).text, "");
}

// Each byte of a small archive changed, and the archive cut after each byte:
// each is refused or damaged, or (a byte no check covers: a time, a name)
// gives the whole text; what passed its checks is always text of the file.
TEST(ZipDecoder, AChangedByteOrACutAnywhereIsDamageOrRefusedNeverOtherText) {
  const std::string text = "[Event \"A\"]\n\n1. e4 e5 1-0\n\n[Event \"B\"]\n\n1. d4 d5 0-1\n";
  const std::vector<std::string> archives = {
      Archive({{"g.pgn", text, kZipStored}}),
      Archive({{"g.pgn", text}}),
      Archive({{"d/", "", kZipStored}, {"d/g.pgn", text, kZipDeflated, 0, true}}),
      Archive({{"g.pgn", text, kZipDeflated, 0, false, true}}, Ending::kZip64),
  };
  int damaged = 0, refused = 0, whole = 0;
  for (const std::string& archive : archives) {
    for (bool seeks : {true, false}) {
      auto check = [&](const std::string& bytes, const std::string& what) {
        Outcome o = Decode(bytes, seeks);
        std::string where = what + (seeks ? ", seeking" : ", not seeking");
        EXPECT_TRUE(text.starts_with(o.checked)) << where;
        if (o.ended) {
          EXPECT_EQ(o.text, text) << where;
          ++whole;
        } else if (o.error == kRefusedData) {
          ++refused;
        } else if (o.what != "not taken for a zip") {
          EXPECT_TRUE(o.error == kDamagedData || o.error == kCutData) << where << ": " << o.error;
          ++damaged;
        }
      };
      for (size_t at = 0; at < archive.size(); ++at) {
        for (int change : {0x01, 0x80, 0xFF}) {
          std::string bytes = archive;
          bytes[at] = static_cast<char>(bytes[at] ^ change);
          check(bytes, "byte " + std::to_string(at) + " ^ " + std::to_string(change));
        }
        check(archive.substr(0, at), "cut at " + std::to_string(at));
      }
    }
  }
  // Most changes are found; some touch what no check covers.
  EXPECT_GT(damaged, 1000);
  EXPECT_GT(refused, 0);
  EXPECT_GT(whole, 0);
}

// A read failing at each call in turn: that read's error ends the text, and
// no text before it has passed a check it did not pass.
TEST(ZipDecoder, AReadFailingAtEveryCallIsThatReadsError) {
  const std::string text = Games(30);
  for (const std::string& archive :
       {Archive({{"d/", "", kZipStored}, {"d/g.pgn", text}}),
        Archive({{"g.pgn", text, kZipStored, 0, false, true}}, Ending::kZip64AndPlain),
        Archive({{"g.pgn", text, kZipDeflated, 0, true}})}) {
    for (bool seeks : {true, false}) {
      for (int call = 1;; ++call) {
        Outcome o = Decode(archive, seeks, 7, 1000, call);
        if (o.ended) {
          EXPECT_EQ(o.text, text);
          EXPECT_GT(call, 10) << "only " << call << " calls";
          break;
        }
        EXPECT_EQ(o.error, kReadFault) << "call " << call << (seeks ? ", seeking" : "");
        EXPECT_TRUE(text.starts_with(o.checked)) << "call " << call;
        ASSERT_LT(call, 100000);
      }
    }
  }
}

TEST(ZipDecoder, BytesAfterTheEndRecordAreDamage) {
  const std::string text = Games(2);
  for (bool seeks : {true, false}) {
    Outcome o = Decode(Archive({{"g.pgn", text}}) + "x", seeks);
    EXPECT_EQ(o.error, kDamagedData) << seeks;
    EXPECT_EQ(o.checked, "");
  }
}

TEST(ZipRecords, FindsTheEndRecordThatEndsTheFilePastAMarkInItsComment) {
  std::string end = "PK\x05\x06"s + std::string(16, '\0');
  std::string comment = "xxPK\x05\x06yy";
  std::string tail = "junk" + end;
  PutNumber(tail, comment.size(), 2);
  tail += comment;
  EXPECT_EQ(FindZipEnd(tail), std::optional<size_t>(4));
  EXPECT_EQ(FindZipEnd(tail + "z"), std::nullopt);
  EXPECT_EQ(FindZipEnd(tail.substr(0, tail.size() - 1)), std::nullopt);
  EXPECT_EQ(FindZipEnd("PK\x05\x06"s + std::string(18, '\0')), std::optional<size_t>(0));
}

}  // namespace

#endif  // PARVEX_COMPRESSED
