#include "platform/terminal/x11_shift.h"

#include <cstdlib>

// The X headers are only needed to look the keyboard up; a build without them still runs, and
// says on the straight key screen why X cannot help.
#if VEKA_HAVE_X11
#include "platform/terminal/x11_connection.h"
#include "platform/terminal/x11_event_shift.h"
#endif

namespace veka {

#if !VEKA_HAVE_X11

std::unique_ptr<ShiftSource> OpenX11Shift(std::string& why_not) {
  why_not = "this build of VEKA was made without the X11 headers";
  return nullptr;
}

#else

namespace {

// Where libXi or the server's XInput2 is missing. Every reading is then a round trip to the X
// server, the better part of what the straight key screen costs. The held keys are asked for
// each time; the lock states, which change only when the user presses a lock key and key no tone,
// every so many readings (about half a second on that screen).
constexpr int kReadingsPerLockQuery = 8;

class X11PollingShift : public ShiftSource {
 public:
  explicit X11PollingShift(std::unique_ptr<X11Connection> connection)
      : connection_(std::move(connection)), keys_(connection_->ModifierKeys()) {}

  std::uint16_t Read() override {
    const X11KeyVector key_vector = connection_->QueryKeymap();
    if (readings_until_lock_query_-- == 0) {
      readings_until_lock_query_ = kReadingsPerLockQuery - 1;
      locked_ = connection_->QueryLockedModifiers();
    }
    return PcBitsFromX11(key_vector, keys_, locked_);
  }

 private:
  std::unique_ptr<X11Connection> connection_;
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
  std::unique_ptr<X11Connection> connection = ConnectToX11(display_name, why_not);
  if (connection == nullptr) return nullptr;
  if (std::unique_ptr<ShiftSource> events = OpenX11EventShift(connection)) return events;
  return std::make_unique<X11PollingShift>(std::move(connection));
}

#endif

}  // namespace veka
