#pragma once

// Built only with the X headers (VEKA_HAVE_X11): the libraries themselves are loaded at run time,
// so the program needs no X libraries where there is no X.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <memory>
#include <string>

#include "platform/terminal/x11_keyboard_state.h"

namespace veka {

// The libX11 functions the shift sources use, found by name in the library loaded at run time.
struct Xlib {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XQueryKeymap) query_keymap = nullptr;
  decltype(&XKeysymToKeycode) keysym_to_keycode = nullptr;
  decltype(&XkbGetState) get_state = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
  decltype(&XQueryExtension) query_extension = nullptr;
  decltype(&XDefaultRootWindow) default_root_window = nullptr;
  decltype(&XEventsQueued) events_queued = nullptr;
  decltype(&XNextEvent) next_event = nullptr;
  decltype(&XGetEventData) get_event_data = nullptr;
  decltype(&XFreeEventData) free_event_data = nullptr;
  decltype(&XkbQueryExtension) xkb_query_extension = nullptr;
  decltype(&XkbSelectEvents) xkb_select_events = nullptr;
  decltype(&XkbSelectEventDetails) xkb_select_event_details = nullptr;
};

// The XInput2 functions of libXi, which not every machine with X has.
struct Xi {
  decltype(&XIQueryVersion) query_version = nullptr;
  decltype(&XISelectEvents) select_events = nullptr;
};

// Loads libXi; false where it is missing or lacks the functions.
bool LoadXi(Xi& xi);

// An open X display and the library it came from; the display closes with it.
class X11Connection {
 public:
  X11Connection(const Xlib& x, Display* display) : x_(x), display_(display) {}
  // The library stays loaded: its error handlers point here, and unloading it gains nothing.
  ~X11Connection() { x_.close_display(display_); }
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  const Xlib& x() const { return x_; }
  Display* display() const { return display_; }

  // Each of these is a round trip to the X server.
  X11KeyVector QueryKeymap() const;
  unsigned QueryLockedModifiers() const;
  // From the key map libX11 keeps, which asks the server only after the map changed.
  X11ModifierKeys ModifierKeys() const;

  // The keyboard extension's event type, or 0 where the server lacks the extension.
  int FindKeyboardExtension() const;
  // Asks for the keyboard extension's news of these parts of the state (XkbStateNotify's
  // details), and of a new keyboard or key map.
  void SelectKeyboardNews(unsigned long state_parts) const;
  // Whether events have come, read by libX11 or still on the socket.
  bool EventsArrived() const;
  // Events libX11 has read but no one has taken yet.
  bool HasEventsUnread() const;
  // Hands each event that has come to handle, without waiting and without a request; only what
  // is there now, so it ends however fast events come.
  template <typename Handle>
  void TakeEvents(Handle handle) const {
    for (int queued = x_.events_queued(display_, QueuedAfterReading); queued > 0; --queued) {
      XkbEvent event;
      x_.next_event(display_, &event.core);
      handle(event);
    }
  }

 private:
  Xlib x_;
  Display* display_;
};

// The display by that name through libX11, or nullptr with a plain-words reason.
std::unique_ptr<X11Connection> ConnectToX11(const char* display_name, std::string& why_not);

}  // namespace veka
