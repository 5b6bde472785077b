#include "platform/sound/portaudio/stream_start.h"

#include <chrono>
#include <future>
#include <memory>

#include "platform/sound/blocked_signals_thread.h"

namespace veka {

namespace {
// A start normally takes about a millisecond; PortAudio itself gives its audio thread one second.
constexpr std::chrono::milliseconds kLongestStart{1500};
}  // namespace

StreamStart StartStream(PaStream* stream, const WaitCheck& check, PaError& error) {
  auto outcome = std::make_shared<std::promise<PaError>>();
  std::future<PaError> started = outcome->get_future();
  // A start that hangs must not hold the program: the thread is left to itself.
  StartWithSignalsBlocked([stream, outcome] { outcome->set_value(Pa_StartStream(stream)); }).detach();

  const auto deadline = std::chrono::steady_clock::now() + kLongestStart;
  while (started.wait_for(kWaitSlice) != std::future_status::ready) {
    check();
    if (std::chrono::steady_clock::now() >= deadline) return StreamStart::kStuck;
  }
  error = started.get();
  return error == paNoError ? StreamStart::kStarted : StreamStart::kFailed;
}

}  // namespace veka
