#pragma once

#include "core/app.h"
#include "core/key_token.h"

namespace veka {

// The symbol a typed key sends, or 0 when it sends nothing.
int SymbolOfKey(const KeyToken& key);

// Sends every typed key in Morse the moment it is read; returns on F1.
void KeyboardSending(App& app);

}  // namespace veka
