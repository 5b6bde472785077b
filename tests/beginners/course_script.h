#pragma once

// Helpers for scripting the beginners course on the virtual machine.

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/symbol_table.h"
#include "support/virtual_machine.h"

namespace veka::testing {

// The course's random draws made again, in the order the screens make them, on a copy of the
// sequence: a script can then answer right or wrong on purpose.
class DrawMirror {
 public:
  explicit DrawMirror(std::int64_t seed) : random_(seed) {}

  // A Lesson 2 level: true for a dit.
  bool LevelIsDit() { return random_.Draw(2) == 0; }
  // The feedback text drawn after an answer (1..5).
  int Feedback() { return random_.Draw(5) + 1; }
  // A character lesson turn on symbol: the right candidate's number. The wrong candidates are
  // drawn past; the feedback draw is left to Feedback().
  int CharacterTurn(int symbol) {
    const int right = random_.Draw(3) + 1;
    for (int wrong = 0; wrong < 2; ++wrong) {
      while (random_.Draw(kErrorSymbol) + 1 == symbol) {
      }
    }
    return right;
  }
  // A Test Time question: the symbol it plays.
  int Question(int range) { return random_.Draw(range) + 1; }

 private:
  Random random_;
};

// Keys due one after another at fixed gaps, each long after the screen is ready for it, so a
// key never lands on one of the F1 checks that read and throw keys away. A key that starts a
// longer stretch (Lesson 2's "4") can ask for a longer gap after it.
class KeySchedule {
 public:
  KeySchedule(VirtualMachine& vm, double gap) : vm_(vm), gap_(gap) {}
  void LongerGapAfter(char c, double gap) {
    longer_after_ = c;
    longer_gap_ = gap;
  }
  // The next key, a gap after the one before; returns its tick.
  double Next(KeyToken key) {
    at_ += next_gap_ > 0 ? next_gap_ : gap_;
    next_gap_ = key.IsChar(static_cast<unsigned char>(longer_after_)) ? longer_gap_ : 0;
    vm_.PressAt(at_, std::move(key));
    return at_;
  }
  double NextChar(char c) { return Next(KeyToken::Char(static_cast<unsigned char>(c))); }
  double last() const { return at_; }

 private:
  VirtualMachine& vm_;
  double gap_;
  char longer_after_ = 0;
  double longer_gap_ = 0;
  double next_gap_ = 0;
  double at_ = 0;
};

// The sounds of a tone log as code strings, one per run of sounding tones between two silences of
// at least the given ticks (the course's pauses): "." for tones of dit length, "-" for longer.
inline std::vector<std::string> SoundGroups(const std::vector<LoggedTone>& tones, double dit,
                                            double pause_at_least) {
  std::vector<std::string> groups;
  std::string current;
  for (const LoggedTone& t : tones) {
    if (!t.IsSilence() && t.duration > 0) {
      current += t.duration == dit ? '.' : '-';
    } else if (t.IsSilence() && t.duration >= pause_at_least && !current.empty()) {
      groups.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(current);
  return groups;
}

// The symbol 1..45 with the code string, or 0.
inline int SymbolOfCode(const std::string& code) {
  for (int i = 1; i <= kLastSoundingSymbol; ++i) {
    if (SymbolCode(i) == code) return i;
  }
  return 0;
}

}  // namespace veka::testing
