// Renders what the terminal edition's ToneSynth makes of a log of requests, each at the frame it
// took effect, so that the browser's samples can be compared with the native ones.
//
// Input (standard input), one line each:
//   rate R          the sample rate, first
//   tone F ID FREQUENCY UNITS TIMELINE
//   cut F TIMELINE
// where TIMELINE is the frame the page's timeline gave the request (-1: none).
//   end F           render up to frame F (exclusive) and stop
// Output: the mono float32 samples of frames 0 .. F-1 (standard output, native byte order).

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound/tone_synth.h"

namespace {

bool RenderTo(veka::ToneSynth& synth, std::int64_t frame, std::vector<float>& out) {
  if (frame < synth.frames_rendered()) {
    std::cerr << "reference_render: frame " << frame << " is in the past\n";
    return false;
  }
  const auto count = static_cast<std::size_t>(frame - synth.frames_rendered());
  const std::size_t before = out.size();
  out.resize(before + count);
  synth.Render(out.data() + before, static_cast<int>(count), 1);
  return true;
}

// The page's frames: a negative one is none.
std::int64_t FrameOrNone(std::int64_t frame) { return frame >= 0 ? frame : veka::kNoFrame; }

}  // namespace

int main() {
  std::string line;
  int rate = 0;
  if (!std::getline(std::cin, line) || std::sscanf(line.c_str(), "rate %d", &rate) != 1 || rate <= 0) {
    std::cerr << "reference_render: the first line must be 'rate R'\n";
    return 2;
  }
  veka::ToneSynth synth(rate);
  std::vector<float> out;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string what;
    std::int64_t frame = 0;
    words >> what >> frame;
    if (!words || !RenderTo(synth, frame, out)) {
      std::cerr << "reference_render: cannot read '" << line << "'\n";
      return 2;
    }
    if (what == "tone") {
      veka::ToneRequest request;
      std::int64_t timeline_frame = -1;
      words >> request.id >> request.frequency >> request.units >> timeline_frame;
      if (!words) {
        std::cerr << "reference_render: cannot read '" << line << "'\n";
        return 2;
      }
      request.timeline_frame = FrameOrNone(timeline_frame);
      synth.Queue(request);
    } else if (what == "cut") {
      std::int64_t timeline_frame = -1;
      words >> timeline_frame;
      if (timeline_frame >= 0) {
        synth.CutAtOrAfterTheEnd(timeline_frame);
      } else {
        synth.Cut();
      }
    } else if (what == "end") {
      break;
    } else {
      std::cerr << "reference_render: unknown line '" << line << "'\n";
      return 2;
    }
  }
  std::fwrite(out.data(), sizeof(float), out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
