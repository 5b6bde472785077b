/*
 * Lets the user change the pitch and the step by single letters, showing both values before each
 * key is read. Changes go straight into the shared settings, so F1 leaves with the last values
 * kept and there is no way to cancel. The values are wrapped into their ranges before the sample
 * tone, so a pitch outside the range is not sounded.
 */
#include "setup/pitch_adjustment.h"

#include <string>

#include "core/frame.h"

namespace veka {

namespace {

constexpr int kTextColumn = 30;
constexpr int kValueColumn = 65;
constexpr int kPitchRow = 15;
constexpr int kStepRow = 16;

constexpr double kLowestPitch = 37;
// The top of the range is the silence frequency, so the highest pitch sounds nothing.
constexpr double kHighestPitch = kSilence;
constexpr int kSmallestStep = 1;
constexpr int kLargestStep = 100;
constexpr double kSampleTicks = 2;

// The ranges stand here as plain text, so a change to the limits above has to be made in these
// labels too.
constexpr const char* kPitchLabel = "Current Pitch Level (37-32767)";
constexpr const char* kStepLabel = "Current Step Size   (1-100)";
// Blanks behind each label wipe out the value printed before.
constexpr int kLabelTrailingBlanks = 18;

void DrawFixedTexts(App& app) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(7, kTextColumn, "Adjust Pitch");
  s.PrintAt(10, kTextColumn, "Enter R To Raise Pitch");
  s.PrintAt(11, kTextColumn, "      L To Lower Pitch");
  s.PrintAt(12, kTextColumn, "      I To Increase Step Size");
  s.PrintAt(13, kTextColumn, "      D To Decrease Step Size");
  ShowReturnToMenuPrompt(app);
}

void ShowValue(App& app, int row, const char* label, double value) {
  Services& s = app.services;
  s.PrintAt(row, kTextColumn, std::string(label) + std::string(kLabelTrailingBlanks, ' '));
  s.PlaceCursor(row, kValueColumn);
  s.PrintNumberFormatted(value);
}

void ShowValues(App& app) {
  ShowValue(app, kPitchRow, kPitchLabel, app.settings.Pitch);
  ShowValue(app, kStepRow, kStepLabel, app.settings.PitchStep);
}

bool IsLetter(const KeyToken& key, char upper, char lower) {
  return key.IsChar(static_cast<unsigned char>(upper)) ||
         key.IsChar(static_cast<unsigned char>(lower));
}

// Past either end a value starts again from the other end; the overshoot is dropped.
void WrapValues(Settings& settings) {
  // Each wrap lands on a limit that passes the next test, so one pass is enough. A step of 100
  // raised to 101 becomes 1; a pitch of 40 lowered by 10 becomes 30, below 37, and jumps to the
  // top.
  if (settings.PitchStep < kSmallestStep) settings.PitchStep = kLargestStep;
  if (settings.PitchStep > kLargestStep) settings.PitchStep = kSmallestStep;
  if (settings.Pitch < kLowestPitch) settings.Pitch = kHighestPitch;
  if (settings.Pitch > kHighestPitch) settings.Pitch = kLowestPitch;
}

}  // namespace

void PitchAdjustment(App& app) {
  Settings& settings = app.settings;
  DrawFixedTexts(app);
  for (;;) {
    ShowValues(app);
    const KeyToken key = ReadNonEmptyKey(app);
    if (key.IsF1()) {
      app.services.CutSound();
      return;
    }
    const bool lower = IsLetter(key, 'L', 'l');
    const bool raise = IsLetter(key, 'R', 'r');
    if (lower) settings.Pitch -= settings.PitchStep;
    if (raise) settings.Pitch += settings.PitchStep;
    if (IsLetter(key, 'I', 'i')) ++settings.PitchStep;
    if (IsLetter(key, 'D', 'd')) --settings.PitchStep;
    WrapValues(settings);
    // The user hears each new pitch at once.
    if (lower || raise) app.services.Tone(settings.Pitch, kSampleTicks);
  }
}

}  // namespace veka
