#include "platform/sound/pulse/sink_hold.h"

#if VEKA_HAVE_PULSE

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include "platform/posix/library_symbols.h"

namespace veka {

namespace {

constexpr char kStreamName[] = "keeps the output awake";

// The libpulse functions the hold uses, found by name in the library loaded at run time.
struct Pulse {
  decltype(&pa_threaded_mainloop_new) mainloop_new = nullptr;
  decltype(&pa_threaded_mainloop_free) mainloop_free = nullptr;
  decltype(&pa_threaded_mainloop_start) mainloop_start = nullptr;
  decltype(&pa_threaded_mainloop_stop) mainloop_stop = nullptr;
  decltype(&pa_threaded_mainloop_lock) mainloop_lock = nullptr;
  decltype(&pa_threaded_mainloop_unlock) mainloop_unlock = nullptr;
  decltype(&pa_threaded_mainloop_get_api) mainloop_get_api = nullptr;
  decltype(&pa_context_new) context_new = nullptr;
  decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
  decltype(&pa_context_connect) context_connect = nullptr;
  decltype(&pa_context_get_state) context_get_state = nullptr;
  decltype(&pa_context_disconnect) context_disconnect = nullptr;
  decltype(&pa_context_unref) context_unref = nullptr;
  decltype(&pa_stream_new) stream_new = nullptr;
  decltype(&pa_stream_set_state_callback) stream_set_state_callback = nullptr;
  decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
  decltype(&pa_stream_get_state) stream_get_state = nullptr;
  decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
  decltype(&pa_stream_unref) stream_unref = nullptr;

  bool FindAll(void* library) {
    return FindSymbol(library, "pa_threaded_mainloop_new", mainloop_new) &&
           FindSymbol(library, "pa_threaded_mainloop_free", mainloop_free) &&
           FindSymbol(library, "pa_threaded_mainloop_start", mainloop_start) &&
           FindSymbol(library, "pa_threaded_mainloop_stop", mainloop_stop) &&
           FindSymbol(library, "pa_threaded_mainloop_lock", mainloop_lock) &&
           FindSymbol(library, "pa_threaded_mainloop_unlock", mainloop_unlock) &&
           FindSymbol(library, "pa_threaded_mainloop_get_api", mainloop_get_api) &&
           FindSymbol(library, "pa_context_new", context_new) &&
           FindSymbol(library, "pa_context_set_state_callback", context_set_state_callback) &&
           FindSymbol(library, "pa_context_connect", context_connect) &&
           FindSymbol(library, "pa_context_get_state", context_get_state) &&
           FindSymbol(library, "pa_context_disconnect", context_disconnect) &&
           FindSymbol(library, "pa_context_unref", context_unref) &&
           FindSymbol(library, "pa_stream_new", stream_new) &&
           FindSymbol(library, "pa_stream_set_state_callback", stream_set_state_callback) &&
           FindSymbol(library, "pa_stream_connect_playback", stream_connect_playback) &&
           FindSymbol(library, "pa_stream_get_state", stream_get_state) &&
           FindSymbol(library, "pa_stream_disconnect", stream_disconnect) &&
           FindSymbol(library, "pa_stream_unref", stream_unref);
  }
};

class PulseSinkHold : public SinkHold {
 public:
  PulseSinkHold(const Pulse& pa, pa_threaded_mainloop* loop) : pa_(pa), loop_(loop) {}
  ~PulseSinkHold() override {
    // Stopping joins the library's thread, after which nothing here is called back.
    pa_.mainloop_stop(loop_);
    CloseStream();
    if (context_ != nullptr) {
      pa_.context_disconnect(context_);
      pa_.context_unref(context_);
    }
    pa_.mainloop_free(loop_);
  }
  PulseSinkHold(const PulseSinkHold&) = delete;
  PulseSinkHold& operator=(const PulseSinkHold&) = delete;

  // No server to be started for it (a program that found none plays through whatever else there
  // is), and the answer comes back on the library's thread.
  bool Connect() {
    context_ = pa_.context_new(pa_.mainloop_get_api(loop_), "VEKA");
    if (context_ == nullptr) return false;
    pa_.context_set_state_callback(context_, &PulseSinkHold::ContextChanged, this);
    if (pa_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    return pa_.mainloop_start(loop_) >= 0;
  }

  bool Keep(bool awake) override {
    pa_.mainloop_lock(loop_);
    awake_ = awake;
    CloseStream();
    if (awake && pa_.context_get_state(context_) == PA_CONTEXT_READY) OpenStream();
    const bool touched = stream_ != nullptr && !touch_refused_;
    pa_.mainloop_unlock(loop_);
    return touched;
  }

 private:
  // A sink asked to be kept awake before the server answered is touched as soon as it has.
  static void ContextChanged(pa_context* context, void* self) {
    auto& hold = *static_cast<PulseSinkHold*>(self);
    if (hold.pa_.context_get_state(context) == PA_CONTEXT_READY && hold.awake_) hold.OpenStream();
  }

  // In the sink's own format, so that the server has nothing to convert. The stream plays nothing
  // and goes again as soon as the server has it: being put on the sink is what wakes it and starts
  // the server's wait before it suspends the sink afresh.
  void OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    stream_ = pa_.stream_new(context_, kStreamName, &format, nullptr);
    if (stream_ == nullptr) return;
    pa_.stream_set_state_callback(stream_, &PulseSinkHold::StreamChanged, this);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_FIX_FORMAT | PA_STREAM_FIX_RATE | PA_STREAM_FIX_CHANNELS);
    if (pa_.stream_connect_playback(stream_, nullptr, nullptr, flags, nullptr, nullptr) < 0) CloseStream();
  }

  // Called with the library's own reference to the stream held, so it may let go of its own.
  static void StreamChanged(pa_stream* stream, void* self) {
    auto& hold = *static_cast<PulseSinkHold*>(self);
    const pa_stream_state_t state = hold.pa_.stream_get_state(stream);
    if (stream != hold.stream_ || state == PA_STREAM_UNCONNECTED || state == PA_STREAM_CREATING) return;
    hold.touch_refused_ = state != PA_STREAM_READY;
    hold.CloseStream();
  }

  void CloseStream() {
    if (stream_ == nullptr) return;
    pa_.stream_set_state_callback(stream_, nullptr, nullptr);
    pa_.stream_disconnect(stream_);
    pa_.stream_unref(stream_);
    stream_ = nullptr;
  }

  Pulse pa_;
  pa_threaded_mainloop* loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool awake_ = false;          // under the library's lock
  bool touch_refused_ = false;  // the same: the server failed the last touch
};

}  // namespace

std::unique_ptr<SinkHold> OpenSinkHold() {
  void* library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  Pulse pa;
  if (!pa.FindAll(library)) {
    ::dlclose(library);
    return nullptr;
  }
  pa_threaded_mainloop* loop = pa.mainloop_new();
  if (loop == nullptr) return nullptr;
  auto hold = std::make_unique<PulseSinkHold>(pa, loop);
  if (!hold->Connect()) return nullptr;
  return hold;
}

}  // namespace veka

#else

namespace veka {

std::unique_ptr<SinkHold> OpenSinkHold() { return nullptr; }

}  // namespace veka

#endif
