#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "core/text_screen.h"

namespace veka::fuzz {

// The rules that must hold whenever the program waits for a key, whatever was typed before.
class ProgramWatch {
 public:
  explicit ProgramWatch(const App& app) : app_(app) {}

  // The first rule broken, in plain words, or an empty text. frame is the address of the key
  // poll's stack frame: the main menu must always wait at the same depth, or a way back to it
  // called a menu anew instead of returning.
  std::string Check(std::uintptr_t frame) {
    if (!started_) {
      // The first wait comes after start-up: the settings as it left them are the user's.
      user_keyer_ = SaveKeyer(app_.settings);
      user_echo_ = app_.settings.DisplayCharacters;
      started_ = true;
    }
    const char* where = "another screen";
    for (const Title& title : kKnownTitles) {
      if (On(title)) where = title.text;
    }
    ++polls_on_[where];
    std::string broken = SettingOutOfRange();
    if (broken.empty()) broken = CursorOffScreen();
    if (broken.empty()) broken = BorrowedSettingsNotBack();
    if (broken.empty() && On(kMainMenuTitle)) broken = MainMenuDeeper(frame);
    return broken;
  }

  bool OnMainMenu() const { return On(kMainMenuTitle); }
  // How often the program waited for a key on each menu and setting screen, and elsewhere.
  const std::map<std::string, std::uint64_t>& polls_on() const { return polls_on_; }

 private:
  struct Title {
    int row;
    int column;
    const char* text;
  };
  static constexpr Title kMainMenuTitle{3, 25, "Telvanor Menu"};
  static constexpr Title kSetupMenuTitle{3, 25, "Initial Setup Menu"};
  static constexpr Title kBeginnersMenuTitle{5, 26, "Beginners Training Menu"};
  static constexpr Title kAdvancedMenuTitle{5, 21, "Advanced Training Menu"};
  static constexpr Title kHamMenuTitle{3, 28, "Amateur Radio (HAM) Menu"};
  // The two screens on which the user sets the keyer.
  static constexpr Title kPitchTitle{7, 30, "Adjust Pitch"};
  static constexpr Title kLengthsTitle{3, 30, "Set Length Of Each DIT, DAH, SPACE And PAUSE"};
  static constexpr Title kKnownTitles[] = {kMainMenuTitle,     kSetupMenuTitle, kBeginnersMenuTitle,
                                           kAdvancedMenuTitle, kHamMenuTitle,   kPitchTitle,
                                           kLengthsTitle};

  bool On(const Title& title) const {
    const std::string text = title.text;
    const int last = title.column + static_cast<int>(text.size()) - 1;
    return app_.services.screen().Text(title.row, title.column, last) == text;
  }

  template <typename T>
  static std::string Outside(const char* name, const T& value, const char* range) {
    std::ostringstream out;
    out << name << " is " << value << ", outside " << range;
    return out.str();
  }

  std::string SettingOutOfRange() const {
    const Settings& s = app_.settings;
    auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    if (!within(s.ForegroundColor, 0, 15)) return Outside("ForegroundColor", s.ForegroundColor, "0..15");
    if (!within(s.BackgroundColor, 0, 7)) return Outside("BackgroundColor", s.BackgroundColor, "0..7");
    if (!within(s.BorderColor, 0, 15)) return Outside("BorderColor", s.BorderColor, "0..15");
    // The flags are yes or no by their type; there is nothing to check.
    if (!within(s.TestMinutes, 1, 5)) return Outside("TestMinutes", s.TestMinutes, "1..5");
    if (!within(s.Pitch, 37, 32767)) return Outside("Pitch", s.Pitch, "37..32767");
    if (!within(s.PitchStep, 1, 100)) return Outside("PitchStep", s.PitchStep, "1..100");
    if (!within(s.DitLength, 1, 65)) return Outside("DitLength", s.DitLength, "1..65");
    if (!within(s.DahLength, 1, 65)) return Outside("DahLength", s.DahLength, "1..65");
    if (!within(s.SpaceLength, 1, 65)) return Outside("SpaceLength", s.SpaceLength, "1..65");
    if (!within(s.PauseLength, 0, 65)) return Outside("PauseLength", s.PauseLength, "0..65");
    if (s.SymbolCount != 46) return Outside("SymbolCount", s.SymbolCount, "46 (it never changes)");
    if (s.NoisePitch != 37 && s.NoisePitch != 32767) return Outside("NoisePitch", s.NoisePitch, "37 or 32767");
    if (s.VisualMode != 0 && s.VisualMode != 1) return Outside("VisualMode", s.VisualMode, "0/1");
    if (s.EchoLine.size() > 59) return Outside("the length of EchoLine", s.EchoLine.size(), "0..59");
    return {};
  }

  std::string CursorOffScreen() const {
    const TextScreen& screen = app_.services.screen();
    if (screen.CursorRow() < 1 || screen.CursorRow() > kScreenRows || screen.CursorColumn() < 1 ||
        screen.CursorColumn() > kScreenColumns) {
      std::ostringstream out;
      out << "the cursor is off the screen, at row " << screen.CursorRow() << ", column "
          << screen.CursorColumn();
      return out.str();
    }
    return {};
  }

  // The keyer belongs to the user on the pitch and element length screens, the echo flag on the
  // Advanced menu; every other menu must find them as the user left them there, whatever screen
  // borrowed them in between. The Beginners menu alone runs with the echo off.
  std::string BorrowedSettingsNotBack() {
    const Settings& s = app_.settings;
    if (On(kPitchTitle) || On(kLengthsTitle)) user_keyer_ = SaveKeyer(s);
    if (On(kAdvancedMenuTitle)) user_echo_ = s.DisplayCharacters;
    const bool on_menu = On(kMainMenuTitle) || On(kSetupMenuTitle) || On(kBeginnersMenuTitle) ||
                         On(kAdvancedMenuTitle) || On(kHamMenuTitle);
    if (!on_menu) return {};
    if (!(SaveKeyer(s) == user_keyer_)) {
      std::ostringstream out;
      out << "back on a menu, the keyer is Pitch " << s.Pitch << ", DitLength " << s.DitLength
          << ", DahLength " << s.DahLength << ", SpaceLength " << s.SpaceLength << ", PauseLength "
          << s.PauseLength << "; the user had set " << user_keyer_.Pitch << ", "
          << user_keyer_.DitLength << ", " << user_keyer_.DahLength << ", "
          << user_keyer_.SpaceLength << ", " << user_keyer_.PauseLength;
      return out.str();
    }
    const WordFlag want_echo = On(kBeginnersMenuTitle) ? WordFlag::No() : user_echo_;
    if (s.DisplayCharacters != want_echo) {
      std::ostringstream out;
      out << "back on a menu, DisplayCharacters is " << s.DisplayCharacters << "; expected " << want_echo;
      return out.str();
    }
    if (On(kMainMenuTitle) && s.VisualMode != 0) return "the main menu waits with VisualMode 1";
    return {};
  }

  std::string MainMenuDeeper(std::uintptr_t frame) {
    if (main_menu_frame_ == 0) main_menu_frame_ = frame;
    if (frame == main_menu_frame_) return {};
    std::ostringstream out;
    out << "the main menu waits for a key "
        << (frame < main_menu_frame_ ? main_menu_frame_ - frame : frame - main_menu_frame_)
        << " bytes of stack away from where it first waited: a way back called a menu anew";
    return out.str();
  }

  const App& app_;
  bool started_ = false;
  KeyerSettings user_keyer_{};
  WordFlag user_echo_ = WordFlag::Yes();
  std::uintptr_t main_menu_frame_ = 0;
  std::map<std::string, std::uint64_t> polls_on_;
};

}  // namespace veka::fuzz
