#pragma once

#include <string_view>

#include "core/app.h"
#include "core/key_token.h"

namespace veka {

// Symbols the stations send by themselves.
inline constexpr int kSymbolD = 4;
inline constexpr int kSymbolE = 5;
inline constexpr int kSymbolK = 11;
inline constexpr int kSymbolN = 14;
inline constexpr int kSymbolR = 18;
inline constexpr int kSymbolFive = 32;
inline constexpr int kSymbolNine = 36;
inline constexpr int kSymbolEndOfMessage = 42;  // (AR)
inline constexpr int kSymbolEndOfContact = 44;  // (SK)

// Thrown by a key check that reads F1, F5 or F6: the rest of the conversation is dropped and the
// receiver handles the key. Nothing but the receiver's loop catches it.
class ReceptionAbandoned {
 public:
  explicit ReceptionAbandoned(KeyToken key) : key_(std::move(key)) {}
  const KeyToken& key() const { return key_; }

 private:
  KeyToken key_;
};

// The symbol a character of a station's text stands for, or 0 when it has none.
int StationSymbolOf(char c);

// Reads one key; F1, F5 and F6 abandon the reception, every other key is thrown away.
void KeyCheck(App& app);
// The text count times, each followed by a blank unless it ends in one, with the odd sending
// error that the station corrects.
void SendText(App& app, std::string_view text, int count);
// The called text count times, "DE", then the own call count times, each repetition set apart.
void SendCallExchange(App& app, std::string_view called, std::string_view own, int count);

}  // namespace veka
