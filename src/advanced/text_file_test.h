#pragma once

#include "core/app.h"

namespace veka {

enum class TextOrder { kAsEntered, kRandomOrder };

// The symbol a character of a text file is sent as, or 0 when it is skipped.
int SymbolOfTextChar(char c);

// Asks for a text file and sends it page by page, each page's lines in the given order.
void TextFileTest(App& app, TextOrder order);

}  // namespace veka
