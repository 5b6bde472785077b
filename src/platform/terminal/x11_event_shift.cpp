#if VEKA_HAVE_X11

#include "platform/terminal/x11_event_shift.h"

#include <array>

namespace veka {

namespace {

// Before 2.1 the server holds raw events back while another client grabs the keyboard.
constexpr int kXiMajor = 2;
constexpr int kXiMinor = 2;
constexpr int kXiLeastMinor = 1;

// Where the server's events are told apart: XInput2's come as generic events with its opcode,
// the keyboard extension's with its own event type.
struct Extensions {
  Xi xi;
  int xi_opcode = 0;
  int xkb_event_type = 0;
};

bool FindXi(const X11Connection& connection, Extensions& found) {
  const Xlib& x = connection.x();
  int event = 0;
  int error = 0;
  Display* display = connection.display();
  if (!LoadXi(found.xi) ||
      !x.query_extension(display, "XInputExtension", &found.xi_opcode, &event, &error)) {
    return false;
  }
  int major = kXiMajor;
  int minor = kXiMinor;
  return found.xi.query_version(display, &major, &minor) == Success &&
         (major > kXiMajor || (major == kXiMajor && minor >= kXiLeastMinor));
}

void SelectRawKeys(const X11Connection& connection, const Xi& xi) {
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  XISetMask(bits.data(), XI_RawKeyPress);
  XISetMask(bits.data(), XI_RawKeyRelease);
  XIEventMask mask{};
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = static_cast<int>(bits.size());
  mask.mask = bits.data();
  Display* display = connection.display();
  xi.select_events(display, connection.x().default_root_window(display), &mask, 1);
}

class X11EventShift : public ShiftSource {
 public:
  X11EventShift(std::unique_ptr<X11Connection> connection, const Extensions& extensions)
      : connection_(std::move(connection)), extensions_(extensions) {
    // Chosen before the first look, so nothing that happens in between is missed; what the
    // events then repeat of the look only says again what it saw.
    SelectRawKeys(*connection_, extensions_.xi);
    connection_->SelectKeyboardNews(XkbModifierLockMask);
    LookAgain();
  }

  std::uint16_t Read() override {
    if (connection_->EventsArrived()) connection_->TakeEvents([this](XkbEvent& event) { Handle(event); });
    return state_.PcBits(keys_);
  }

  int ChangeDescriptor() const override { return ConnectionNumber(connection_->display()); }
  // libX11 may have read events while it waited for a reply (a look at a new key map).
  bool HasNewsUnread() const override { return connection_->HasEventsUnread(); }

 private:
  // At the start, and when the keyboard or its map changed: which keys are modifiers may differ,
  // and a new keyboard's keys were never seen going down.
  void LookAgain() {
    keys_ = connection_->ModifierKeys();
    state_.Reset(connection_->QueryKeymap(), connection_->QueryLockedModifiers());
  }

  void Handle(XkbEvent& event) {
    if (event.type == GenericEvent && event.core.xcookie.extension == extensions_.xi_opcode) {
      HandleRawKey(event.core.xcookie);
    } else if (event.type == extensions_.xkb_event_type) {
      if (event.any.xkb_type == XkbStateNotify) {
        state_.Lock(event.state.locked_mods);
      } else if (event.any.xkb_type == XkbNewKeyboardNotify || event.any.xkb_type == XkbMapNotify) {
        // libX11 renews its own copy of the map on this news, so the key codes come out new.
        LookAgain();
      }
    }
  }

  void HandleRawKey(XGenericEventCookie& cookie) {
    Display* display = connection_->display();
    if (!connection_->x().get_event_data(display, &cookie)) return;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (cookie.evtype == XI_RawKeyPress) state_.Press(raw->detail);
    if (cookie.evtype == XI_RawKeyRelease) state_.Release(raw->detail);
    connection_->x().free_event_data(display, &cookie);
  }

  std::unique_ptr<X11Connection> connection_;
  Extensions extensions_;
  X11ModifierKeys keys_;
  X11KeyboardState state_;
};

}  // namespace

std::unique_ptr<ShiftSource> OpenX11EventShift(std::unique_ptr<X11Connection>& connection) {
  Extensions extensions;
  if (!FindXi(*connection, extensions)) return nullptr;
  extensions.xkb_event_type = connection->FindKeyboardExtension();
  if (extensions.xkb_event_type == 0) return nullptr;
  return std::make_unique<X11EventShift>(std::move(connection), extensions);
}

}  // namespace veka

#endif
