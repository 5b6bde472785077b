#include "platform/sound/tone_synth.h"

#include <algorithm>

#include "platform/sound/tone_timing.h"

namespace veka {

ToneSynth::ToneSynth(int sample_rate) : sample_rate_(sample_rate), voice_(sample_rate) {}

std::int64_t ToneSynth::CurrentEndFrame() const {
  return run_start_frame_ + FramesOfUnits(run_units_, sample_rate_);
}

bool ToneSynth::StaysSilent() const {
  const auto sounds = [this](const std::optional<ToneRequest>& tone) {
    return tone && Sounds(tone->frequency, sample_rate_);
  };
  return voice_.StaysSilent() && !sounds(current_) && !sounds(waiting_);
}

void ToneSynth::Queue(const ToneRequest& request) {
  if (current_) {
    waiting_ = request;
    return;
  }
  // Nothing sounds: a new run starts on the next frame, or for a silence right after a cut, on
  // the frame its caller's timeline gives it, if that lies between the cut and now.
  std::int64_t start = frame_;
  if (cut_frame_ && request.timeline_frame != kNoFrame && !Sounds(request.frequency, sample_rate_)) {
    start = std::clamp(request.timeline_frame, *cut_frame_, frame_);
  }
  cut_frame_.reset();
  run_start_frame_ = start;
  run_units_ = 0;
  silences_in_a_row_ = 0;
  Begin(request);
  SettleBoundaries();
}

void ToneSynth::Cut() {
  current_.reset();
  waiting_.reset();
  cut_frame_.reset();
  voice_.Release();
}

void ToneSynth::CutAtOrAfterTheEnd(std::int64_t frame) {
  if (current_) {
    CutAt(frame);
    return;
  }
  waiting_.reset();
  // Nothing sounds: what was rendered since the last tone ended is silence, so a silence queued
  // next may start back on the cut's frame, though never before that end (the whole length of
  // one that was cut, which may be still to come).
  cut_frame_ = std::clamp(frame, std::min(CurrentEndFrame(), frame_), frame_);
}

void ToneSynth::CutAt(std::int64_t frame) {
  waiting_.reset();
  cut_frame_.reset();
  if (!current_) return;
  frame = std::clamp(frame, started_frame_, CurrentEndFrame());
  if (frame > frame_) {
    // The rest of the run counts from the cut, as though the tone had been that long.
    run_start_frame_ = frame;
    run_units_ = 0;
    return;
  }
  current_.reset();
  voice_.Release();
  cut_frame_ = frame;
}

void ToneSynth::Begin(const ToneRequest& request) {
  started_frame_ = CurrentEndFrame();
  current_ = request;
  run_units_ += std::max<std::int64_t>(request.units, 0);
  started_id_ = request.id;
  silences_in_a_row_ = Sounds(request.frequency, sample_rate_) ? 0 : silences_in_a_row_ + 1;
  voice_.Press(request.frequency);  // an inaudible one releases the key
}

// Moves on past every tone that has ended by the next frame, so that the state always describes
// that frame; a tone of zero length starts and ends here at once.
void ToneSynth::SettleBoundaries() {
  while (current_ && CurrentEndFrame() <= frame_) {
    if (!waiting_) {
      current_.reset();
      voice_.Release();
      return;
    }
    const ToneRequest next = *waiting_;
    waiting_.reset();
    Begin(next);
  }
}

void ToneSynth::Render(float* out, int frames, int channels) {
  const std::int64_t stop = frame_ + frames;
  while (frame_ < stop) {
    const std::int64_t until = current_ ? std::min(stop, CurrentEndFrame()) : stop;
    const int count = static_cast<int>(until - frame_);
    voice_.Render(out, count, channels);
    out += static_cast<long>(count) * channels;
    frame_ = until;
    SettleBoundaries();
  }
}

void ToneSynth::Skip(std::int64_t frames) {
  const std::int64_t stop = frame_ + std::max<std::int64_t>(frames, 0);
  while (frame_ < stop) {
    frame_ = current_ ? std::min(stop, CurrentEndFrame()) : stop;
    SettleBoundaries();
  }
}

}  // namespace veka
