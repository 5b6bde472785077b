#pragma once

#include <string>

#include "core/one_based_list.h"

namespace veka {

// The built-in lists, counted from 1 as they are given.
struct Tables {
  OneBasedList<std::string> OperatorNames;
  OneBasedList<std::string> RigNames;
  OneBasedList<std::string> AntennaNames;
  OneBasedList<std::string> UsLocations;  // 10 groups of 3, group by group
  OneBasedList<std::string> DxCountries;
  OneBasedList<std::string> TemperatureWords;
  OneBasedList<std::string> SkyWords;
  OneBasedList<std::string> CallSignPrefixes;
  OneBasedList<std::string> HamTerms;
  OneBasedList<std::string> LessonCodeTable;  // 7 lessons of 10 code strings
  OneBasedList<int> LessonSymbolTable;        // 7 lessons of a count and 10 symbol slots
  OneBasedList<std::string> WrongMessages;
  OneBasedList<std::string> RightMessages;
};

}  // namespace veka
