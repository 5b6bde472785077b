#pragma once

#include <string>

#include "platform/sound/feed/audio_output.h"
#include "platform/sound/feed/tone_feed.h"
#include "platform/sound/feed/wait_check.h"

namespace veka {

// The tone queue without a device: nothing sounds, but every request waits for the tone before it
// exactly as long as the sound would have. It is a tone feed that never gets a renderer, so the
// clock keeps its time as it keeps a stopped stream's, without drift.
class SilentOutput : public AudioOutput {
 public:
  // The rate only sets the grain of the timeline (a frame).
  static constexpr int kTimelineRate = 48000;

  // `notice` is what TakeNotice gives once (it may be empty).
  SilentOutput(std::string notice, WaitCheck check);

  void Tone(double frequency, double ticks) override { feed_.Tone(frequency, ticks); }
  bool HasSound() const override { return false; }
  std::string TakeNotice() override;

 private:
  std::string notice_;
  ToneFeed feed_;
};

}  // namespace veka
