#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka::ham_testing {

using testing::LoggedTone;
using testing::TestRig;

// With the default lengths: a symbol ends after 5 ticks of silence, an item after 13.
inline constexpr double kSymbolGap = 5;
inline constexpr double kItemGap = 13;

// What the tones at the keyer's pitch spell, item by item, read from the gaps between them as a
// listener would. The first tone at any other pitch (the closing sweep) ends the reading.
inline std::vector<std::string> DecodeSent(const std::vector<LoggedTone>& tones, double pitch) {
  std::map<std::string, std::string> names;
  for (int i = 1; i < kBlankSymbol; ++i) names[std::string(SymbolCode(i))] = SymbolName(i);
  std::vector<std::string> items;
  std::string code;
  double gap = 0;
  const auto end_symbol = [&] {
    if (code.empty()) return;
    items.back() += names.count(code) ? names[code] : "<" + code + ">";
    code.clear();
  };
  for (const LoggedTone& t : tones) {
    if (t.IsSilence()) {
      gap += t.duration;
      continue;
    }
    if (t.duration <= 0) continue;
    if (t.frequency != pitch) break;
    if (items.empty() || gap >= kItemGap) {
      end_symbol();
      items.emplace_back();
    } else if (gap >= kSymbolGap) {
      end_symbol();
    }
    code += t.duration > 2 ? '-' : '.';
    gap = 0;
  }
  if (!items.empty()) end_symbol();
  return items;
}

inline std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// A grid cell's text, without the blanks after it.
inline std::string CellText(const TextScreen& screen, int row, int column, int width) {
  std::string text = screen.Text(row, column, column + width - 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A drill on a fresh rig with a chosen seed, keeping the screen of every tone.
inline std::unique_ptr<TestRig> SeededRig(int seed) {
  auto rig = std::make_unique<TestRig>();
  rig->app.services.Reseed(seed);
  rig->vm.SnapshotScreensAtTones(true);
  return rig;
}

// When the first tone sounded with the cell showing `length` characters: the echo is printed
// before its symbol's first tone, so this is the start of that symbol.
inline double StartOfCharacter(const TestRig& rig, int row, int column, int width, int length) {
  const auto& tones = rig.vm.tones();
  const auto& screens = rig.vm.tone_screens();
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (tones[i].IsSilence() || tones[i].duration <= 0) continue;
    if (static_cast<int>(CellText(screens[i], row, column, width).size()) == length) {
      return tones[i].start;
    }
  }
  ADD_FAILURE() << "no tone sounded with " << length << " characters at row " << row << ", column "
                << column;
  return 0;
}

}  // namespace veka::ham_testing
