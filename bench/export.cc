// Writes text shaped like a monthly export of a big game server: the moves of
// the games in the given PGN files, each game given new tag values (players,
// ratings, date and time, opening, time control, result and termination) and
// a clock comment after every move, LF line ends, until at least `bytes`
// bytes are written. The same arguments always give the same text.
//
//   export BYTES OUT FILE.pgn...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What is kept of a source game: moves in SAN without numbers, the result token, and the ECO code,
// which stays empty when the file gives none.
struct Game {
  std::vector<std::string> moves;
  std::string result;
  std::string eco;
};

// A small deterministic generator (splitmix64).
struct Random {
  // Each draw in the program advances this one state, so adding, removing or moving a draw changes
  // the text written after it.
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. `n` must be positive: zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

bool IsResult(const std::string& t) {
  return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

// The moves of one movetext: comments, variations, NAGs and move numbers left out.
void TakeMoves(const std::string& text, Game& game) {
  // Text counts only at depth 0. Nested variations need a count, not a flag, so that an inner ")"
  // does not end the outer one.
  int depth = 0;
  std::string token;
  // Sorts the token gathered so far. The part after its last dot is the move: "12.Nf3" gives
  // "Nf3", while "12..." gives an empty string and is dropped, as is a bare "12".
  auto flush = [&] {
    if (token.empty()) return;
    // Must come before the digit test below, which would drop "1-0" as a number.
    if (IsResult(token)) {
      game.result = token;
    } else if (token[0] != '$') {
      size_t dots = token.find_last_of('.');
      std::string san = dots == std::string::npos ? token : token.substr(dots + 1);
      if (!san.empty() && !(san[0] >= '0' && san[0] <= '9')) game.moves.push_back(san);
    }
    token.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A comment is skipped in one jump, so brackets inside it never reach the depth count. An
    // unclosed one swallows the rest of the text.
    if (c == '{') {
      flush();
      size_t end = text.find('}', i);
      i = end == std::string::npos ? text.size() : end;
    } else if (c == ';') {
      flush();
      size_t end = text.find('\n', i);
      i = end == std::string::npos ? text.size() : end;
    } else if (c == '(') {
      flush();
      ++depth;
    } else if (c == ')') {
      flush();
      if (depth > 0) --depth;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      flush();
    } else if (depth == 0) {
      token += c;
    }
  }
  // The last token may have no blank after it.
  flush();
}

// Reads line by line: tag lines first, then movetext until the next "[Event " line or the end of
// the file. A file that cannot be opened yields no lines and so adds no game.
std::vector<Game> ReadGames(int count, char** files) {
  std::vector<Game> games;
  for (int f = 0; f < count; ++f) {
    std::ifstream in(files[f], std::ios::binary);
    std::string line, movetext;
    Game game;
    bool in_moves = false;
    // Closes the current game and resets the state for the next one. TakeMoves has to run first,
    // since it sets the result that "*" stands in for.
    auto finish = [&] {
      TakeMoves(movetext, game);
      if (game.result.empty()) game.result = "*";
      games.push_back(game);
      game = Game{};
      movetext.clear();
      in_moves = false;
    };
    bool any = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Once moves have begun, a line starting with "[" belongs to the movetext, for instance a
      // wrapped "[%clk" comment; only "[Event " starts a new game there.
      if (line.rfind("[", 0) == 0 && !in_moves) {
        any = true;
        // The code starts at index 6, after `[ECO "`, so nine characters are the least that hold
        // three of it.
        if (line.rfind("[ECO \"", 0) == 0 && line.size() >= 9) game.eco = line.substr(6, 3);
        continue;
      }
      if (line.rfind("[Event ", 0) == 0 && in_moves) {
        finish();
        any = true;
        continue;
      }
      // The blank line between tags and moves does not count as movetext yet.
      if (!line.empty() && any) in_moves = true;
      movetext += line;
      // The line end is put back because TakeMoves needs it to end a ";" comment and to part
      // tokens.
      movetext += '\n';
    }
    if (any) finish();
  }
  return games;
}

// The draws from this table and the three below use literal counts (30 here, then 20, 10 and 10);
// change the count together with the table.
const char* const kSyllables[] = {"ka",  "zu",  "mir", "tor", "ven", "lo",  "dra", "gon",
                                  "sil", "var", "ne",  "bex", "qui", "ro",  "fan", "tis",
                                  "mo",  "ul",  "yan", "pek", "sha", "dow", "kni", "ght",
                                  "ber", "lin", "ox",  "ide", "pa",  "wn"};
const char* const kOpenings[] = {
    "Sicilian Defense",      "French Defense",   "Caro-Kann Defense",
    "Italian Game",          "Ruy Lopez",        "Queen's Gambit Declined",
    "King's Indian Defense", "English Opening",  "Scandinavian Defense",
    "Pirc Defense",          "Slav Defense",     "Nimzo-Indian Defense",
    "Philidor Defense",      "Scotch Game",      "Van't Kruijs Opening",
    "Bishop's Opening",      "Dutch Defense",    "Owen Defense",
    "Modern Defense",        "Four Knights Game"};
const char* const kVariations[] = {"",
                                   ": Main Line",
                                   ": Exchange Variation",
                                   ": Accepted",
                                   ": Declined",
                                   ": Closed",
                                   ": Open",
                                   ": Classical Variation",
                                   ": Advance Variation",
                                   ": Fianchetto Variation"};
// `base` and `increment` are in seconds: {180, 2, "Blitz"} becomes "Rated Blitz game" and "180+2".
struct Control {
  int base, increment;
  const char* kind;
};
const Control kControls[] = {{60, 0, "Bullet"},     {120, 1, "Bullet"}, {180, 0, "Blitz"},
                             {180, 2, "Blitz"},     {300, 0, "Blitz"},  {300, 3, "Blitz"},
                             {600, 0, "Rapid"},     {600, 5, "Rapid"},  {900, 10, "Rapid"},
                             {1800, 0, "Classical"}};

// Joins two to four syllables, sometimes with a number up to 1999 and an underscore. The capital
// is set before the underscore goes in, as that may land at the front. Names are not checked for
// duplicates.
std::string Name(Random& r) {
  std::string name;
  int parts = 2 + r.Below(3);
  for (int i = 0; i < parts; ++i) name += kSyllables[r.Below(30)];
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  if (r.Below(3) == 0) name += std::to_string(r.Below(2000));
  if (r.Below(5) == 0)
    name.insert(static_cast<size_t>(r.Below(static_cast<int>(name.size()))), "_");
  return name;
}

// Hours are not padded: 3725 gives "1:02:05".
std::string Clock(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: export BYTES OUT FILE.pgn...\n");
    return 2;
  }
  const long long bytes = std::atoll(argv[1]);
  // Reading comes before the output is opened, so a run that finds no games leaves an existing
  // file untouched.
  std::vector<Game> games = ReadGames(argc - 3, argv + 3);
  if (games.empty()) {
    std::fprintf(stderr, "export: no games read\n");
    return 1;
  }
  // A pool of players, each with a rating that drifts from game to game.
  Random r{20261201};
  std::vector<std::string> players;
  std::vector<int> ratings;
  // `players` and `ratings` run in parallel by index, and the draws of `w` and `b` below rely on
  // this same count.
  for (int i = 0; i < 60000; ++i) {
    players.push_back(Name(r));
    ratings.push_back(800 + r.Below(1800));
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  long long written = 0, seconds_of_month = 0;
  std::string text;
  // The size is tested between games, so the output ends with a whole game and may pass `bytes` by
  // part of one.
  for (long long n = 0; written < bytes; ++n) {
    const Game& g = games[static_cast<size_t>(r.Below(static_cast<int>(games.size())))];
    const Control& c = kControls[r.Below(10)];
    int w = r.Below(60000), b = r.Below(60000);
    // Time moves on by 0 to 2 seconds a game and wraps after 31 days. A value of 90061 gives day 2
    // and 01:01:01.
    seconds_of_month = (seconds_of_month + r.Below(3)) % (31 * 86400);
    int day = static_cast<int>(seconds_of_month / 86400) + 1;
    int daytime = static_cast<int>(seconds_of_month % 86400);
    int diff = 3 + r.Below(12);
    std::string white_diff = "+" + std::to_string(diff), black_diff = "-" + std::to_string(diff);
    if (g.result == "0-1") std::swap(white_diff, black_diff);
    if (g.result == "1/2-1/2") white_diff = black_diff = std::to_string(r.Below(3) - 1);
    // A code from the source game is kept; otherwise one is made up from a letter A to E and two
    // digits, such as "C07".
    std::string eco = g.eco.size() == 3
                          ? g.eco
                          : std::string(1, static_cast<char>('A' + r.Below(5))) +
                                std::to_string(r.Below(10)) + std::to_string(r.Below(10));
    std::ostringstream s;
    s << "[Event \"Rated " << c.kind << " game\"]\n"
      << "[Site \"https://games.example.org/";
    for (int i = 0; i < 8; ++i) {
      static const char kAlnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      // 62 leaves out the array's closing NUL.
      s << kAlnum[r.Below(62)];
    }
    char date[16], clock[16];
    std::snprintf(date, sizeof date, "2026.12.%02d", day);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", daytime / 3600, daytime / 60 % 60,
                  daytime % 60);
    s << "\"]\n[Date \"" << date << "\"]\n[Round \"-\"]\n"
      << "[White \"" << players[static_cast<size_t>(w)] << "\"]\n"
      << "[Black \"" << players[static_cast<size_t>(b)] << "\"]\n"
      << "[Result \"" << g.result << "\"]\n"
      << "[UTCDate \"" << date << "\"]\n[UTCTime \"" << clock << "\"]\n"
      << "[WhiteElo \"" << ratings[static_cast<size_t>(w)] << "\"]\n"
      << "[BlackElo \"" << ratings[static_cast<size_t>(b)] << "\"]\n"
      << "[WhiteRatingDiff \"" << white_diff << "\"]\n"
      << "[BlackRatingDiff \"" << black_diff << "\"]\n"
      << "[ECO \"" << eco << "\"]\n"
      << "[Opening \"" << kOpenings[r.Below(20)] << kVariations[r.Below(10)] << "\"]\n"
      << "[TimeControl \"" << c.base << "+" << c.increment << "\"]\n"
      << "[Termination \"" << (r.Below(4) == 0 ? "Time forfeit" : "Normal") << "\"]\n\n";
    // The tags above show the ratings before this game. The drift, -10 to 10, shows when the
    // player is next drawn.
    ratings[static_cast<size_t>(w)] += r.Below(21) - 10;
    ratings[static_cast<size_t>(b)] += r.Below(21) - 10;
    // Each side's clock: a share of what is left each move, plus the increment.
    int left[2] = {c.base, c.base};
    for (size_t m = 0; m < g.moves.size(); ++m) {
      int side = static_cast<int>(m % 2);
      // Even indexes are White's: moves 0, 1 and 2 are headed "1. ", "1... " and "2. ".
      if (side == 0)
        s << m / 2 + 1 << ". ";
      else
        s << m / 2 + 1 << "... ";
      // With 180 seconds left this spends 0 to 16, so at 180+2 the clock then shows 166 to 182.
      // The added 2 keeps the bound positive when nothing is left.
      int spent = r.Below(left[side] / 12 + 2);
      left[side] = left[side] - spent + c.increment;
      // Needed when an empty clock without increment is charged one more second.
      if (left[side] < 0) left[side] = 0;
      s << g.moves[m] << " { [%clk " << Clock(left[side]) << "] } ";
    }
    s << g.result << "\n\n";
    text = s.str();
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      std::perror(argv[2]);
      return 1;
    }
    written += static_cast<long long>(text.size());
  }
  // Buffered bytes may be written only here, so a full disk can first show up at the close.
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
