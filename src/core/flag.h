#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace veka {

// The two ways the screens word a yes-or-no setting.
enum class FlagWording {
  kLetter,  // "Y" / "N"
  kWord,    // "Yes" / "No"
};

// A yes-or-no setting. It is asked and set by name (IsYes, Yes(), No()), so a misspelt answer
// cannot compile, and it knows the word its screens print for it.
template <FlagWording kWording>
class Flag {
 public:
  static constexpr Flag Yes() { return Flag(true); }
  static constexpr Flag No() { return Flag(false); }
  static constexpr Flag Of(bool yes) { return Flag(yes); }

  constexpr bool IsYes() const { return yes_; }
  constexpr Flag Toggled() const { return Flag(!yes_); }
  constexpr std::string_view Text() const {
    if constexpr (kWording == FlagWording::kLetter) {
      return yes_ ? "Y" : "N";
    } else {
      return yes_ ? "Yes" : "No";
    }
  }

  friend constexpr bool operator==(Flag, Flag) = default;
  friend std::ostream& operator<<(std::ostream& out, Flag flag) { return out << flag.Text(); }

 private:
  constexpr explicit Flag(bool yes) : yes_(yes) {}
  bool yes_;
};

using LetterFlag = Flag<FlagWording::kLetter>;
using WordFlag = Flag<FlagWording::kWord>;

// The word and the ")" that close a menu entry such as "(Yes)". "No) " keeps a trailing blank so
// that, printed over "Yes)", it covers its last character.
inline std::string BracketEnd(WordFlag flag) {
  std::string end = std::string(flag.Text()) + ")";
  end.resize(WordFlag::Yes().Text().size() + 1, ' ');
  return end;
}

}  // namespace veka
