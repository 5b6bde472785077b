#pragma once

#include "core/app.h"

namespace veka {

// Columns of the receiver's two-row echo window.
inline constexpr int kEchoFirstColumn = 11;
inline constexpr int kEchoWidth = 59;
inline constexpr int kEchoPastColumn = kEchoFirstColumn + kEchoWidth;  // 70
inline constexpr int kEchoDoneRow = 2;
inline constexpr int kEchoWriteRow = 3;

// Echoes one symbol's name where the settings say and plays it.
void SendSymbol(App& app, int index);

}  // namespace veka
