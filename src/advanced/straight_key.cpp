#include "advanced/straight_key.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/frame.h"
#include "core/tone_rules.h"

namespace veka {

namespace {

constexpr double kKeyPitch = 1000;
constexpr double kSampleTicks = 1;
// The machine keeps the sound ready for the key for as long as it is waited for, so the wait needs
// no end of its own; this one only bounds it (and stays within what a browser's timer takes).
constexpr double kLongestWaitForTheKey = 60 * 60 * kTicksPerSecond;
// A silence put in after a wait starts where the wait ended only once the sound has come to rest;
// just after the key goes up it may still be running ahead of what is heard, and the silence would
// start there, a little after its tick. So the screen looks every tick while the key is being
// worked, and waits only once it has been up for this many looks (over a second).
constexpr int kLooksBeforeWaiting = 20;
constexpr int kNoticeRow = 24;
// Writing the last column of row 24 would scroll the screen.
constexpr std::size_t kNoticeWidth = 79;

// Some sources of the shift state change the terminal while they are watched; whatever way the
// screen is left, the watch ends.
class ShiftWatch {
 public:
  explicit ShiftWatch(Services& services) : services_(services), why_not_(services.BeginShiftWatch().why_not()) {}
  ~ShiftWatch() { services_.EndShiftWatch(); }
  ShiftWatch(const ShiftWatch&) = delete;
  ShiftWatch& operator=(const ShiftWatch&) = delete;

  const std::string& why_not() const { return why_not_; }

 private:
  Services& services_;
  std::string why_not_;
};

void DrawScreen(App& app, const std::string& why_not) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(3, 30, "Simulate Straight Key");
  s.PrintAt(10, 2, " Use The ALT Key To Send, NOTE:Other Keys Will Also Work - Some Toggle ON/OFF");
  ShowReturnToMenuPrompt(app);
  if (!why_not.empty()) s.PrintAt(kNoticeRow, 1, why_not.substr(0, kNoticeWidth));
}

// Called as the tick of silence just asked for is heard. Where the machine can wait for the shift
// state, the screen does that rather than look every tick, and then puts in the silence of the
// looks it left out: the first look at or after the change would have decided the tick after it,
// so the sound still follows the key in whole ticks, one to two ticks late.
void WaitWhileTheKeyIsUp(Services& s, std::uint16_t rest_state) {
  const double waited = s.WaitForShiftChange(rest_state, kLongestWaitForTheKey);
  if (!(waited > 0)) return;
  const double looks_left_out = std::max(1.0, std::ceil(waited));
  // The cut lands where the wait ended on the program's timeline, and the silence starts there.
  s.CutSound();
  s.Silence(looks_left_out + kSampleTicks - waited);
}

}  // namespace

void StraightKey(App& app) {
  Services& s = app.services;
  const ShiftWatch watch(s);
  const std::uint16_t rest_state = s.ShiftState();
  DrawScreen(app, watch.why_not());
  // Each request waits for the tick before it to end, so one pass of the loop is one tick (or the
  // ticks the key was waited for).
  int looks_up = 0;
  while (!s.ReadKey().IsF1()) {
    if (s.ShiftState() != rest_state) {
      s.Tone(kKeyPitch, kSampleTicks);
      looks_up = 0;
      continue;
    }
    s.Silence(kSampleTicks);
    if (++looks_up >= kLooksBeforeWaiting) WaitWhileTheKeyIsUp(s, rest_state);
  }
}

}  // namespace veka
