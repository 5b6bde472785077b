#pragma once

#include <string>

#include "core/app.h"

namespace veka {

// A made-up station: its sound, where the meter's needle points while it sends, its call sign.
struct Station {
  double pitch = 1000;
  double dit_length = 1;
  double dah_length = 3;
  double space_length = 1;
  double pause_length = 1;
  int needle = 1;
  std::string call_sign;
  int prefix_index = 0;  // position of the prefix among the call sign prefixes
  int call_digit = 0;
};

// Either a pitch drawn within width Hz of 1000 Hz (never 1000 itself), or a fixed one.
struct PitchRule {
  static PitchRule Around1000(int width) { return {width, 0}; }
  static PitchRule Fixed(double pitch) { return {0, pitch}; }
  int width;
  double pitch;
};

struct CallSign {
  std::string text;
  int prefix_index;
  int call_digit;
};

// A station with its sound and needle drawn; the call sign comes later.
Station NewStation(App& app, const PitchRule& rule);
CallSign MakeCallSign(App& app);
void GiveCallSign(Station& station, const CallSign& call);
bool IsUsStation(const Station& station);
// Where the station is: a place of its US call area (column 1..3 of the group), or its country.
std::string QthText(const App& app, const Station& station, int location_column);

// The station's pitch and timing in the keyer; its needle stays as it is.
void KeyStation(App& app, const Station& station);
// The station goes on the air: its sound in the keyer and its needle on the meter.
void ActivateStation(App& app, const Station& station);

}  // namespace veka
