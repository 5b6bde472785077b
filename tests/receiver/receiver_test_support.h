#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/random.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "support/test_rig.h"
#include "support/virtual_machine.h"

namespace veka::testing {

// Everything the stations send, as the names of the symbols in order, blanks included. The
// names are printed at the cursor (echo on, outside visual mode) and gathered at every wait of
// the program, with the cursor put back to the start of a spare row; between two waits only a
// few names are printed, so the row never fills.
class SentText {
 public:
  explicit SentText(TestRig& rig) : services_(rig.app.services) {
    rig.app.settings.VisualMode = 0;
    rig.app.settings.DisplayCharacters = WordFlag::Yes();
    services_.PlaceCursor(kRow, 1);
    rig.vm.ObserveWaits([this] { Gather(); });
  }
  SentText(const SentText&) = delete;
  SentText& operator=(const SentText&) = delete;

  std::string Text() {
    Gather();
    return text_;
  }

 private:
  static constexpr int kRow = 24;

  void Gather() {
    const int column = services_.CursorColumn();
    EXPECT_EQ(services_.CursorRow(), kRow) << "the printed names ran past the spare row";
    if (column > 1) text_ += services_.screen().Text(kRow, 1, column - 1);
    services_.PlaceCursor(kRow, 1);
  }

  Services& services_;
  std::string text_;
};

// The text as the station meant it: a wrong letter, a blank, ERROR and a blank are taken out.
inline std::string WithoutCorrections(const std::string& text, int* corrections = nullptr) {
  static const std::regex correction("[A-Z] ERROR ");
  if (corrections != nullptr) {
    *corrections = static_cast<int>(std::distance(
        std::sregex_iterator(text.begin(), text.end(), correction), std::sregex_iterator()));
  }
  return std::regex_replace(text, correction, "");
}

inline constexpr char kCallSignPattern[] =
    "(?:WA|WB|WC|W|N|AC|K|VE|HK|G|CO|I|EA|DL|SP|JA|F|YU|OZ|XE)[0-9][A-Z]{2,3}";

inline bool IsUsCall(const std::string& call) {
  static const std::regex us("(?:WA|WB|WC|W|N|AC|K)[0-9].*");
  return std::regex_match(call, us);
}

// Reads a transcript piece by piece; each piece is a regular expression that must stand right
// at the reading place.
class ScriptReader {
 public:
  explicit ScriptReader(std::string text) : text_(std::move(text)) {}

  // Takes the piece when it stands here; the match's groups go to groups.
  bool Take(const std::string& pattern, std::smatch* groups = nullptr) {
    std::smatch m;
    const std::regex re(pattern);
    auto from = text_.cbegin() + static_cast<std::ptrdiff_t>(at_);
    if (!std::regex_search(from, text_.cend(), m, re, std::regex_constants::match_continuous)) {
      return false;
    }
    at_ += static_cast<std::size_t>(m.length(0));
    if (groups != nullptr) *groups = m;
    return true;
  }
  // How often the literal piece stands here one after the other; all of them are taken.
  int Repeats(const std::string& piece) {
    int n = 0;
    while (text_.compare(at_, piece.size(), piece) == 0) {
      at_ += piece.size();
      ++n;
    }
    return n;
  }
  bool Next(const std::string& piece) const { return text_.compare(at_, piece.size(), piece) == 0; }
  bool AtEnd() const { return at_ == text_.size(); }
  std::size_t at() const { return at_; }
  void Rewind(std::size_t at) { at_ = at; }
  // Where reading stopped, for failure messages.
  std::string Where() const {
    return "at " + std::to_string(at_) + ": \"" + text_.substr(at_, 80) + "\"\nin \"" + text_ + "\"";
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// The Morse heard in a stretch of the tone log, written as the symbols' names; a silence longer
// than a symbol gap (an extra gap) is written "_". Blanks make no sound, so they cannot show here.
inline std::string MorseHeard(const std::vector<LoggedTone>& tones, double space, double pause) {
  std::string heard;
  std::string code;
  double silence = 0;
  auto finish_symbol = [&] {
    if (code.empty()) return;
    const int index = [&] {
      for (int i = 1; i <= kLastSoundingSymbol; ++i) {
        if (SymbolCode(i) == code) return i;
      }
      return 0;
    }();
    heard += index == 0 ? std::string("?") : std::string(SymbolName(index));
    code.clear();
  };
  const double symbol_gap = space + pause + 1;
  auto close_silence = [&] {
    if (silence >= symbol_gap - 1e-9) finish_symbol();
    if (silence >= symbol_gap + pause + 1 - 1e-9) heard += '_';
    silence = 0;
  };
  for (const LoggedTone& t : tones) {
    if (t.IsSilence()) {
      silence += t.duration;
      continue;
    }
    if (t.duration <= 0) continue;
    close_silence();
    code += t.duration < 2 ? '.' : '-';
  }
  close_silence();
  finish_symbol();
  return heard;
}

// What the receiver draws first on entry and when it finds its first station, for a seed.
struct FirstReception {
  int station_target;
  int kind_draw;  // 1..20 contest, 21..25 tune-up carrier, 26..100 standard conversation
};

inline FirstReception PredictFirstReception(std::int64_t seed) {
  Random random(seed);
  FirstReception first{};
  first.station_target = random.Draw(10) + 1;
  random.Draw(10);  // the distance to the station after it
  first.kind_draw = random.Draw(100) + 1;
  return first;
}

// A seed whose first station is found after the given kind draw range.
inline std::int64_t SeedWithFirstReception(int lowest_kind, int highest_kind, std::int64_t from = 1) {
  for (std::int64_t seed = from;; ++seed) {
    const FirstReception first = PredictFirstReception(seed);
    if (first.kind_draw >= lowest_kind && first.kind_draw <= highest_kind) return seed;
  }
}

inline bool IsChirp(const std::vector<LoggedTone>& tones, std::size_t i) {
  return i + 1 < tones.size() && tones[i].frequency == 80 && tones[i].duration == 1 &&
         tones[i + 1].frequency == 50 && tones[i + 1].duration == 1;
}

inline int CountChirps(const std::vector<LoggedTone>& tones) {
  int chirps = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) chirps += IsChirp(tones, i);
  return chirps;
}

}  // namespace veka::testing
