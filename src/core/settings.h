#pragma once

#include <string>

namespace veka {

// The one store of settings and flags for the whole run. Flags are held as the texts the screens
// show and compare. Nothing here is ever saved.
struct Settings {
  int ForegroundColor = 15;
  int BackgroundColor = 1;
  int BorderColor = 1;
  std::string ShowTime = "Y";
  std::string ShowDate = "Y";
  std::string DisplayCharacters = "Yes";
  std::string DisplayLessonSymbols = "No";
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
  std::string ClockWorking = "N";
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
