#pragma once

#include <string>

#include "core/flag.h"

namespace veka {

// The one store of settings and flags for the whole run, with the values every run starts from.
// Nothing here is ever saved.
struct Settings {
  int ForegroundColor = 15;
  int BackgroundColor = 1;
  int BorderColor = 1;
  LetterFlag ShowTime = LetterFlag::Yes();
  LetterFlag ShowDate = LetterFlag::Yes();
  WordFlag DisplayCharacters = WordFlag::Yes();
  WordFlag DisplayLessonSymbols = WordFlag::No();
  int TestMinutes = 5;

  // The keyer: pitch in Hz, lengths in clock ticks.
  double Pitch = 1000;
  int PitchStep = 10;
  double DitLength = 1;
  double DahLength = 3;
  double SpaceLength = 1;
  double PauseLength = 3;

  int SymbolCount = 46;
  double NoisePitch = 37;
  int VisualMode = 0;
  std::string EchoLine;
  std::string StartTime;
  // Whether the clock moved during the title screen; until then it counts as stopped.
  LetterFlag ClockWorking = LetterFlag::No();
};

// The keyer settings that screens borrow and must put back on every way out.
struct KeyerSettings {
  double Pitch;
  double DitLength;
  double DahLength;
  double SpaceLength;
  double PauseLength;
  friend bool operator==(const KeyerSettings&, const KeyerSettings&) = default;
};

inline KeyerSettings SaveKeyer(const Settings& s) {
  return {s.Pitch, s.DitLength, s.DahLength, s.SpaceLength, s.PauseLength};
}
inline void RestoreKeyer(Settings& s, const KeyerSettings& k) {
  s.Pitch = k.Pitch;
  s.DitLength = k.DitLength;
  s.DahLength = k.DahLength;
  s.SpaceLength = k.SpaceLength;
  s.PauseLength = k.PauseLength;
}

}  // namespace veka
