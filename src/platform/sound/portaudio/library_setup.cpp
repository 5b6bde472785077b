#include "platform/sound/portaudio/library_setup.h"

#include <dlfcn.h>

#include <initializer_list>

#ifdef VEKA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace veka {

namespace {

#ifdef VEKA_HAVE_ALSA
void IgnoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}
#endif

void IgnoreJackMessage(const char* /*message*/) {}

using JackMessageSetter = void (*)(void (*)(const char*));
constexpr const char* kJackLibrary = "libjack.so.0";

// JACK is optional: it is looked up at run time and never linked, so the program runs without it.
void QuietJack() {
  void* jack = dlopen(kJackLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (jack == nullptr) return;
  for (const char* setter_name : {"jack_set_error_function", "jack_set_info_function"}) {
    auto setter = reinterpret_cast<JackMessageSetter>(dlsym(jack, setter_name));
    if (setter != nullptr) setter(&IgnoreJackMessage);
  }
  // The handle stays open on purpose: unloading the library could bring its default, talkative
  // handlers back for the copy the sound system loads.
}

}  // namespace

void QuietAudioLibraries() {
#ifdef VEKA_HAVE_ALSA
  snd_lib_error_set_handler(&IgnoreAlsaMessage);
#endif
  QuietJack();
}

void ReleaseDeviceProbes() {
#ifdef VEKA_HAVE_ALSA
  snd_config_update_free_global();
#endif
}

}  // namespace veka
