#include "platform/terminal/x11_shift.h"

#include <cstdlib>

#include "core/machine.h"

// The X headers are only needed to look the keyboard up; a build without them still runs, and
// says on the straight key screen why X cannot help.
#if VEKA_HAVE_X11
#include <dlfcn.h>
#include <unistd.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/posix/terminal_rescue.h"
#endif

namespace veka {

namespace {

// The lock modifier masks of the X protocol: Lock, and Mod2, which Num Lock is by custom.
constexpr unsigned kCapsLockMask = 1U << 1;
constexpr unsigned kNumLockMask = 1U << 4;
constexpr int kKeyCodes = 256;
// Every reading is a round trip to the X server, the better part of what the straight key screen
// costs. The held keys are asked for each time; the lock states, which change only when the user
// presses a lock key and key no tone, every so many readings (about half a second on that screen).
constexpr int kReadingsPerLockQuery = 8;

bool IsDown(const std::array<char, 32>& key_vector, int key_code) {
  if (key_code <= 0 || key_code >= kKeyCodes) return false;
  return (static_cast<unsigned char>(key_vector[static_cast<std::size_t>(key_code / 8)]) >>
          (key_code % 8)) & 1U;
}

}  // namespace

std::uint16_t PcBitsFromX11(const std::array<char, 32>& key_vector, const X11ModifierKeys& keys,
                            unsigned locked_modifiers) {
  std::uint16_t bits = 0;
  if (IsDown(key_vector, keys.left_shift)) bits |= kLeftShiftBit;
  if (IsDown(key_vector, keys.right_shift)) bits |= kRightShiftBit;
  for (int code : keys.control) {
    if (IsDown(key_vector, code)) bits |= kCtrlBit;
  }
  for (int code : keys.alt) {
    if (IsDown(key_vector, code)) bits |= kAltBit;
  }
  if (locked_modifiers & kCapsLockMask) bits |= kCapsLockBit;
  if (locked_modifiers & kNumLockMask) bits |= kNumLockBit;
  return bits;
}

#if !VEKA_HAVE_X11

std::unique_ptr<ShiftSource> OpenX11Shift(std::string& why_not) {
  why_not = "this build of VEKA was made without the X11 headers";
  return nullptr;
}

#else

static_assert(kCapsLockMask == LockMask && kNumLockMask == Mod2Mask);

namespace {

// The few libX11 functions needed, found by name in the library loaded at run time.
struct Xlib {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XQueryKeymap) query_keymap = nullptr;
  decltype(&XKeysymToKeycode) keysym_to_keycode = nullptr;
  decltype(&XkbGetState) get_state = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
};

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

bool FindAll(void* library, Xlib& x) {
  return Find(library, "XOpenDisplay", x.open_display) &&
         Find(library, "XCloseDisplay", x.close_display) &&
         Find(library, "XQueryKeymap", x.query_keymap) &&
         Find(library, "XKeysymToKeycode", x.keysym_to_keycode) &&
         Find(library, "XkbGetState", x.get_state) &&
         Find(library, "XSetErrorHandler", x.set_error_handler) &&
         Find(library, "XSetIOErrorHandler", x.set_io_error_handler);
}

// A protocol error is no reason to end the program (libX11's default handler exits).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Losing the display ends the process inside libX11 whatever we do; give the terminal back first.
int DisplayLost(Display*) {
  RescueTerminal();
  static constexpr char kMessage[] = "veka: the connection to the X display was lost.\n";
  (void)!::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

class X11Shift : public ShiftSource {
 public:
  X11Shift(const Xlib& x, Display* display) : x_(x), display_(display) {
    keys_.left_shift = Code(XK_Shift_L);
    keys_.right_shift = Code(XK_Shift_R);
    keys_.control = {Code(XK_Control_L), Code(XK_Control_R)};
    keys_.alt = {Code(XK_Alt_L), Code(XK_Alt_R), Code(XK_Meta_L), Code(XK_Meta_R),
                 Code(XK_ISO_Level3_Shift)};
  }
  // The library stays loaded: its error handlers point here, and unloading it gains nothing.
  ~X11Shift() override { x_.close_display(display_); }
  X11Shift(const X11Shift&) = delete;
  X11Shift& operator=(const X11Shift&) = delete;

  std::uint16_t Read() override {
    std::array<char, 32> key_vector{};
    x_.query_keymap(display_, key_vector.data());
    if (readings_until_lock_query_-- == 0) {
      readings_until_lock_query_ = kReadingsPerLockQuery - 1;
      XkbStateRec state{};
      locked_ = x_.get_state(display_, XkbUseCoreKbd, &state) == Success ? state.locked_mods : 0;
    }
    return PcBitsFromX11(key_vector, keys_, locked_);
  }

 private:
  int Code(KeySym symbol) { return x_.keysym_to_keycode(display_, symbol); }

  Xlib x_;
  Display* display_;
  X11ModifierKeys keys_;
  int readings_until_lock_query_ = 0;
  unsigned locked_ = 0;
};

}  // namespace

std::unique_ptr<ShiftSource> OpenX11Shift(std::string& why_not) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') {
    why_not = "there is no X display (DISPLAY is not set)";
    return nullptr;
  }
  void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    why_not = "the X library (libX11) is not installed";
    return nullptr;
  }
  Xlib x;
  if (!FindAll(library, x)) {
    ::dlclose(library);
    why_not = "the X library (libX11) lacks the keyboard functions";
    return nullptr;
  }
  x.set_error_handler(IgnoreError);
  x.set_io_error_handler(DisplayLost);
  Display* display = x.open_display(display_name);
  if (display == nullptr) {
    ::dlclose(library);
    why_not = std::string("the X display ") + display_name + " cannot be reached";
    return nullptr;
  }
  return std::make_unique<X11Shift>(x, display);
}

#endif

}  // namespace veka
