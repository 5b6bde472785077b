#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_colors.h"

struct screen;

namespace veka {

// The terminal taken over by the terminal library for the whole run: UTF-8, no echo, keys one
// by one without waiting, Enter as 13, a short Escape delay, the cursor hidden. Destroying it
// gives the terminal back as it was.
class TerminalSession {
 public:
  // Nullptr with a plain-words reason when the terminal cannot be used.
  static std::unique_ptr<TerminalSession> Open(std::string& why_not);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  ColorDepth depth() const { return depth_; }

  // Gives the terminal back for a while (before the process stops) and takes it again.
  void Leave();
  void Return();
  // Takes the size from the terminal when it changed without a resize signal being seen.
  void CatchUpWithSize();

  // Sequences the terminal library knows nothing of (the kitty keyboard protocol), written
  // straight to the terminal after what the library has already sent.
  static void WriteRaw(std::string_view bytes);

 private:
  explicit TerminalSession(struct screen* screen, ColorDepth depth) : screen_(screen), depth_(depth) {}

  struct screen* screen_;
  ColorDepth depth_;
};

// Makes sure characters are UTF-8 (the box characters need it), switching the character type to
// C.UTF-8 when the user's locale is another one. False with what to set when that is impossible.
bool EnsureUtf8Locale(std::string& why_not);

}  // namespace veka
