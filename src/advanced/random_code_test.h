#pragma once

#include <string_view>

#include "core/app.h"

namespace veka {

// Words per minute from the units sent in a timed test: five units make a word, rounded to the
// nearest whole word with halves going up.
int SpeedEstimate(int speed_units, int test_minutes);

// Whole seconds from one "hh:mm:ss" time of day to a later one, across hours and midnight.
int SecondsBetween(std::string_view from, std::string_view to);

// Announces the test on a framed screen, waits a little over two seconds and clears the screen.
void ShowPreparationScreen(App& app);

// Sends random symbols 1..symbol_range where the cursor stands until F1 or, when the clock
// works, until the test time is up; then shows the estimate and waits for F1.
void RandomCodeTest(App& app, int symbol_range);

}  // namespace veka
