#include "platform/terminal/x11_shift.h"

#include <cstdlib>

// The X headers are only needed to look the keyboard up; a build without them still runs, and
// says on the straight key screen why X cannot help.
#if VEKA_HAVE_X11
#include "core/machine.h"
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

// Where libXi or the server's XInput2 is missing, the keys held can only be asked for, a round
// trip to the X server each time. The keyboard extension still tells of every change of the
// modifiers, and with no modifier key held any modifier key going down is one: the keys are then
// asked for only on that news, and a wait sleeps on the connection. While one is held, a second
// key of the same modifier (the other Shift key) changes nothing the extension tells of, so each
// reading asks.
constexpr std::uint16_t kHeldKeyBits = kLeftShiftBit | kRightShiftBit | kCtrlBit | kAltBit;
constexpr unsigned long kModifierChanges = XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLockMask;
// Without the extension's news, the lock states, which change only when the user presses a lock
// key and key no tone, are asked for every so many readings (about half a second on that screen).
constexpr int kReadingsPerLockQuery = 8;

class X11AskedShift : public ShiftSource {
 public:
  explicit X11AskedShift(std::unique_ptr<X11Connection> connection)
      : connection_(std::move(connection)), news_type_(connection_->FindKeyboardExtension()) {
    // Chosen before the first look, so no change after it goes untold.
    if (HasNews()) connection_->SelectKeyboardNews(kModifierChanges);
    keys_ = connection_->ModifierKeys();
    locked_ = connection_->QueryLockedModifiers();
    bits_ = PcBitsFromX11(connection_->QueryKeymap(), keys_, locked_);
  }

  std::uint16_t Read() override {
    if (HasNews()) {
      const bool told = connection_->EventsArrived();
      if (told) connection_->TakeEvents([this](XkbEvent& event) { Handle(event); });
      if (!told && !HoldsAKey()) return bits_;
    } else if (readings_until_lock_query_-- == 0) {
      readings_until_lock_query_ = kReadingsPerLockQuery - 1;
      locked_ = connection_->QueryLockedModifiers();
    }
    bits_ = PcBitsFromX11(connection_->QueryKeymap(), keys_, locked_);
    return bits_;
  }

  int ChangeDescriptor() const override {
    return HasNews() && !HoldsAKey() ? ConnectionNumber(connection_->display()) : -1;
  }
  bool HasNewsUnread() const override { return HasNews() && connection_->HasEventsUnread(); }

 private:
  bool HasNews() const { return news_type_ != 0; }
  bool HoldsAKey() const { return (bits_ & kHeldKeyBits) != 0; }

  void Handle(const XkbEvent& event) {
    if (event.type != news_type_) return;
    if (event.any.xkb_type == XkbStateNotify) locked_ = event.state.locked_mods;
    // libX11 renews its own copy of the map on this news, so the key codes come out new.
    if (event.any.xkb_type == XkbNewKeyboardNotify || event.any.xkb_type == XkbMapNotify) {
      keys_ = connection_->ModifierKeys();
    }
  }

  std::unique_ptr<X11Connection> connection_;
  int news_type_;
  X11ModifierKeys keys_;
  unsigned locked_ = 0;
  std::uint16_t bits_ = 0;
  int readings_until_lock_query_ = 0;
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
  return std::make_unique<X11AskedShift>(std::move(connection));
}

#endif

}  // namespace veka
