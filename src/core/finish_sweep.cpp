/*
 * Plays a quick rise of single tones, then a fall that sounds each pitch twice.
 */
#include "core/finish_sweep.h"

namespace veka {

namespace {
constexpr int kRiseFrom = 40;
constexpr int kRiseStep = 500;
constexpr int kRiseTop = 5000;
constexpr int kFallFrom = 2000;
constexpr int kFallStep = 200;
constexpr int kFallBottom = 40;
}  // namespace

void FinishSweep(App& app) {
  Services& s = app.services;
  s.Pause(5);
  // The rise ends at 4540, as 5040 passes the top; the fall ends at 200.
  for (int hz = kRiseFrom; hz <= kRiseTop; hz += kRiseStep) s.Tone(hz, 1);
  for (int hz = kFallFrom; hz >= kFallBottom; hz -= kFallStep) {
    s.Tone(hz, 2);
    s.Tone(hz, 1);
  }
}

}  // namespace veka
