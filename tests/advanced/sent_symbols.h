#pragma once

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/symbol_table.h"
#include "support/virtual_machine.h"

namespace veka::testing {

// The symbols the keyer's tones spell, read back by ear as a listener would: a tone of the dit
// length is a dit, one of the dah length a dah, and a silence longer than the gap between
// elements ends a symbol. A finishing sweep is passed over, other pitches are not heard.
// An unreadable symbol comes back as 0.
inline constexpr double kSweepStart = 40;
inline constexpr std::size_t kSweepTones = 30;  // from its first chirp to its last tone
inline std::vector<int> SentSymbols(const std::vector<LoggedTone>& tones, const Settings& keyer) {
  std::vector<int> symbols;
  std::string code;
  double silence = 0;
  const auto finish_symbol = [&] {
    if (code.empty()) return;
    int found = 0;
    for (int i = 1; i <= kLastSoundingSymbol; ++i) {
      if (SymbolCode(i) == code) found = i;
    }
    symbols.push_back(found);
    code.clear();
  };
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const LoggedTone& tone = tones[i];
    if (tone.IsSilence()) {
      silence += tone.duration;
      continue;
    }
    if (tone.duration <= 0) continue;
    if (tone.frequency == kSweepStart) {
      finish_symbol();
      i += kSweepTones - 1;
      continue;
    }
    if (tone.frequency != keyer.Pitch) continue;
    if (silence > keyer.SpaceLength) finish_symbol();
    silence = 0;
    code += tone.duration == keyer.DitLength ? "." : tone.duration == keyer.DahLength ? "-" : "?";
  }
  finish_symbol();
  return symbols;
}

// The display names of the symbols, run together as the echo prints them.
inline std::string NamesOf(const std::vector<int>& symbols) {
  std::string names;
  for (int s : symbols) names += s == 0 ? "#" : std::string(SymbolName(s));
  return names;
}

// When each symbol of the tone log was over: the start of the one-tick silence that closes it.
inline std::vector<double> SymbolEndTimes(const std::vector<LoggedTone>& tones, const Settings& keyer) {
  std::vector<double> ends;
  for (std::size_t i = 1; i < tones.size(); ++i) {
    if (tones[i].IsSilence() && tones[i].duration == 1 && tones[i - 1].IsSilence() &&
        tones[i - 1].duration == keyer.PauseLength) {
      ends.push_back(tones[i].start);
    }
  }
  return ends;
}

}  // namespace veka::testing
