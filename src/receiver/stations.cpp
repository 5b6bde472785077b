/*
 * Makes up stations and puts them on the air. NewStation draws the sound and needle, and
 * GiveCallSign adds the identity that IsUsStation and QthText read, so it must come before them.
 * KeyStation copies a station's sound into the shared keyer settings, and ActivateStation moves
 * the needle as well.
 */
#include "receiver/stations.h"

#include "receiver/receiver_panel.h"

namespace veka {

namespace {

constexpr double kCentrePitch = 1000;
constexpr int kPrefixCount = 20;
constexpr int kLastUsPrefix = 7;
constexpr int kCallDigits = 10;
constexpr int kLetters = 26;
constexpr int kPlacesPerCallArea = 3;
// Call area 0 has the last group of places.
constexpr int kCallAreaZeroGroup = 10;

}  // namespace

Station NewStation(App& app, const PitchRule& rule) {
  Services& s = app.services;
  Station station;
  station.dit_length = 1;
  station.dah_length = 3;
  station.space_length = s.Draw(2) + 1;
  station.pause_length = s.Draw(3) + 1;
  // One of the three pointing positions, 1 to 3, never the rest position.
  station.needle = s.Draw(3) + 1;
  // Width 0 asks for exactly the rule's pitch.
  if (rule.width == 0) {
    station.pitch = rule.pitch;
    return station;
  }
  const int offset = s.Draw(rule.width) + 1;
  const int side = s.Draw(2) + 1;
  // The offset is at least 1, so a width of 75 gives 925 to 999 or 1001 to 1075.
  station.pitch = side == 1 ? kCentrePitch + offset : kCentrePitch - offset;
  return station;
}

CallSign MakeCallSign(App& app) {
  Services& s = app.services;
  CallSign call;
  call.prefix_index = s.Draw(kPrefixCount) + 1;
  call.call_digit = s.Draw(kCallDigits);
  // Two or three letters.
  const int suffix_length = s.Draw(2) + 2;
  call.text = app.tables.CallSignPrefixes[call.prefix_index];
  call.text += static_cast<char>('0' + call.call_digit);
  for (int i = 0; i < suffix_length; ++i) {
    const int letter = s.Draw(kLetters) + 1;
    call.text += static_cast<char>('A' + letter - 1);
  }
  return call;
}

void GiveCallSign(Station& station, const CallSign& call) {
  station.call_sign = call.text;
  station.prefix_index = call.prefix_index;
  station.call_digit = call.call_digit;
}

bool IsUsStation(const Station& station) {
  return station.prefix_index >= 1 && station.prefix_index <= kLastUsPrefix;
}

std::string QthText(const App& app, const Station& station, int location_column) {
  // The first seven prefixes are US, so prefix 8 is country 1 and prefix 20 is country 13.
  if (!IsUsStation(station)) return app.tables.DxCountries[station.prefix_index - kLastUsPrefix];
  const int group = station.call_digit == 0 ? kCallAreaZeroGroup : station.call_digit;
  // Digit 4 with column 2 gives place 11, and digit 0 uses places 28 to 30. The column must be 1
  // to 3, or the place belongs to another call area.
  return app.tables.UsLocations[(group - 1) * kPlacesPerCallArea + location_column];
}

void KeyStation(App& app, const Station& station) {
  Settings& s = app.settings;
  s.Pitch = station.pitch;
  s.DitLength = station.dit_length;
  s.DahLength = station.dah_length;
  s.SpaceLength = station.space_length;
  s.PauseLength = station.pause_length;
}

void ActivateStation(App& app, const Station& station) {
  KeyStation(app, station);
  ShowNeedle(app, station.needle);
}

}  // namespace veka
