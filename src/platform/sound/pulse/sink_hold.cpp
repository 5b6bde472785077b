#include "platform/sound/pulse/sink_hold.h"

#if VEKA_HAVE_PULSE

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <cstring>

#include "platform/posix/library_symbols.h"

namespace veka {

namespace {

constexpr char kStreamName[] = "keeps the output awake";

// PipeWire's server runs a sink's whole graph once a quantum while any stream on it runs, written
// to or not: there a hold was measured to cost the server about 1 % of a core, more than the
// output's own starts now and then cost the program and the server together. Its name says so.
bool RunsSinksByTheQuantum(const char* server_name) {
  return server_name != nullptr && std::strstr(server_name, "PipeWire") != nullptr;
}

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
  decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
  decltype(&pa_operation_unref) operation_unref = nullptr;
  decltype(&pa_stream_new) stream_new = nullptr;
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
           FindSymbol(library, "pa_context_get_server_info", context_get_server_info) &&
           FindSymbol(library, "pa_operation_unref", operation_unref) &&
           FindSymbol(library, "pa_stream_new", stream_new) &&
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
    if (!awake) CloseStream();
    if (awake && stream_ == nullptr && worth_holding_ && pa_.context_get_state(context_) == PA_CONTEXT_READY) {
      OpenStream();
    }
    const bool holding = stream_ != nullptr && pa_.stream_get_state(stream_) == PA_STREAM_READY;
    pa_.mainloop_unlock(loop_);
    return holding;
  }

 private:
  static void ContextChanged(pa_context* context, void* self) {
    auto& hold = *static_cast<PulseSinkHold*>(self);
    if (hold.pa_.context_get_state(context) != PA_CONTEXT_READY) return;
    pa_operation* asking = hold.pa_.context_get_server_info(context, &PulseSinkHold::ServerKnown, self);
    if (asking != nullptr) hold.pa_.operation_unref(asking);
  }

  static void ServerKnown(pa_context*, const pa_server_info* server, void* self) {
    auto& hold = *static_cast<PulseSinkHold*>(self);
    hold.worth_holding_ = server != nullptr && !RunsSinksByTheQuantum(server->server_name);
    if (hold.awake_ && hold.stream_ == nullptr && hold.worth_holding_) hold.OpenStream();
  }

  // In the sink's own format, so that the server has nothing to convert; with the default buffer
  // the stream waits for some two seconds of sound before it plays, and it is never given any.
  // It is there only while it holds: even a corked stream on the sink was seen to make the
  // program's own runs heard later than their first buffers said.
  void OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    stream_ = pa_.stream_new(context_, kStreamName, &format, nullptr);
    if (stream_ == nullptr) return;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_FIX_FORMAT | PA_STREAM_FIX_RATE | PA_STREAM_FIX_CHANNELS);
    if (pa_.stream_connect_playback(stream_, nullptr, nullptr, flags, nullptr, nullptr) < 0) CloseStream();
  }

  void CloseStream() {
    if (stream_ == nullptr) return;
    pa_.stream_disconnect(stream_);
    pa_.stream_unref(stream_);
    stream_ = nullptr;
  }

  Pulse pa_;
  pa_threaded_mainloop* loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool awake_ = false;          // under the library's lock
  bool worth_holding_ = false;  // the same; known once the server has said what it is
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
