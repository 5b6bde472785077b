/*
 * Loads libX11 and libXi at run time and wraps the calls that look at the keyboard's state.
 * ConnectToX11 fills the function table, installs the error handlers and opens the display, in
 * that order; the X11Connection it returns makes its calls through that table. Held keys and
 * locked modifiers come back as snapshots, while the event methods select keyboard news and tell
 * whether some is waiting.
 */
#if VEKA_HAVE_X11

#include "platform/terminal/x11_connection.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <X11/keysym.h>

#include "platform/posix/library_symbols.h"
#include "platform/posix/terminal_rescue.h"

namespace veka {

namespace {

// The chain stops at the first name not found, which leaves the rest of the table null, so a table
// that got false must not be used.
bool FindAll(void* library, Xlib& x) {
  return FindSymbol(library, "XOpenDisplay", x.open_display) &&
         FindSymbol(library, "XCloseDisplay", x.close_display) &&
         FindSymbol(library, "XQueryKeymap", x.query_keymap) &&
         FindSymbol(library, "XKeysymToKeycode", x.keysym_to_keycode) &&
         FindSymbol(library, "XkbGetState", x.get_state) &&
         FindSymbol(library, "XSetErrorHandler", x.set_error_handler) &&
         FindSymbol(library, "XSetIOErrorHandler", x.set_io_error_handler) &&
         FindSymbol(library, "XQueryExtension", x.query_extension) &&
         FindSymbol(library, "XDefaultRootWindow", x.default_root_window) &&
         FindSymbol(library, "XEventsQueued", x.events_queued) &&
         FindSymbol(library, "XNextEvent", x.next_event) &&
         FindSymbol(library, "XGetEventData", x.get_event_data) &&
         FindSymbol(library, "XFreeEventData", x.free_event_data) &&
         FindSymbol(library, "XkbQueryExtension", x.xkb_query_extension) &&
         FindSymbol(library, "XkbSelectEvents", x.xkb_select_events) &&
         FindSymbol(library, "XkbSelectEventDetails", x.xkb_select_event_details);
}

// A protocol error is no reason to end the program (libX11's default handler exits).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Losing the display ends the process inside libX11 whatever we do; give the terminal back first.
int DisplayLost(Display*) {
  // This must come first: _exit runs no destructors, so TerminalSession would never restore the
  // screen. It flushes no stdio buffers either, hence the plain write.
  RescueTerminal();
  static constexpr char kMessage[] = "veka: the connection to the X display was lost.\n";
  (void)!::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

}  // namespace

bool LoadXi(Xi& xi) {
  // libXi finds the libX11 already loaded, so its calls work on our display.
  void* library = ::dlopen("libXi.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  if (FindSymbol(library, "XIQueryVersion", xi.query_version) &&
      FindSymbol(library, "XISelectEvents", xi.select_events)) {
    // The handle is dropped but the library stays loaded, because the pointers in xi lead into it.
    return true;
  }
  ::dlclose(library);
  return false;
}

X11KeyVector X11Connection::QueryKeymap() const {
  X11KeyVector key_vector{};
  x_.query_keymap(display_, key_vector.data());
  return key_vector;
}

unsigned X11Connection::QueryLockedModifiers() const {
  XkbStateRec state{};
  // A failed query reads as nothing locked.
  return x_.get_state(display_, XkbUseCoreKbd, &state) == Success ? state.locked_mods : 0;
}

int X11Connection::FindKeyboardExtension() const {
  int opcode = 0;
  int event_type = 0;
  int error = 0;
  // The version goes in as the one compiled against, and the call may overwrite it with the
  // server's. Extension event codes start at 64, so 0 is free to mean that there is none.
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  return x_.xkb_query_extension(display_, &opcode, &event_type, &error, &major, &minor) ? event_type : 0;
}

void X11Connection::SelectKeyboardNews(unsigned long state_parts) const {
  // The first mask names the details to change and the second their new values; passing the same
  // bits twice turns these on and leaves other selections alone.
  x_.xkb_select_event_details(display_, XkbUseCoreKbd, XkbStateNotify, state_parts, state_parts);
  constexpr unsigned long kChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  x_.xkb_select_events(display_, XkbUseCoreKbd, kChanges, kChanges);
}

// Most looks find nothing new: a look at the socket is one system call where libX11's own
// non-blocking read makes two.
bool X11Connection::EventsArrived() const {
  // The queue has to be checked before the socket: events libX11 has already read no longer make
  // the socket readable, so poll alone would miss them.
  if (HasEventsUnread()) return true;
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  // An error or a hang-up counts as arrived too, so the caller goes on to read and libX11 meets
  // the broken connection itself.
  return ::poll(&connection, 1, 0) != 0;
}

bool X11Connection::HasEventsUnread() const { return x_.events_queued(display_, QueuedAlready) > 0; }

X11ModifierKeys X11Connection::ModifierKeys() const {
  auto code = [this](KeySym symbol) {
    // XKeysymToKeycode gives 0 for a symbol no key has, the same 0 that X11ModifierKeys uses for a
    // missing key.
    return static_cast<int>(x_.keysym_to_keycode(display_, symbol));
  };
  X11ModifierKeys keys;
  keys.left_shift = code(XK_Shift_L);
  keys.right_shift = code(XK_Shift_R);
  keys.control = {code(XK_Control_L), code(XK_Control_R)};
  keys.alt = {code(XK_Alt_L), code(XK_Alt_R), code(XK_Meta_L), code(XK_Meta_R),
              code(XK_ISO_Level3_Shift)};
  return keys;
}

std::unique_ptr<X11Connection> ConnectToX11(const char* display_name, std::string& why_not) {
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
  // Both handlers belong to the whole process and need no display, so they are in place before a
  // connection exists.
  x.set_error_handler(IgnoreError);
  x.set_io_error_handler(DisplayLost);
  Display* display = x.open_display(display_name);
  if (display == nullptr) {
    ::dlclose(library);
    why_not = std::string("the X display ") + display_name + " cannot be reached";
    return nullptr;
  }
  return std::make_unique<X11Connection>(x, display);
}

}  // namespace veka

#endif
