#pragma once

#include <string_view>

#include "core/app.h"

namespace veka {

// Both drills send 25 items into a grid of five rows of five.
inline constexpr int kDrillItems = 25;
inline constexpr int kGridColumns = 5;
inline constexpr int kGridFirstRow = 6;

inline int GridRow(int item) { return kGridFirstRow + item / kGridColumns; }
inline int GridColumn(int item) { return item % kGridColumns; }

// The frame, the return prompt and the announcement on the drill's status row, then the pause
// that lets the user pick up his pencil.
void BeginDrill(App& app, std::string_view announcement, int column);
// Reads one key without waiting; true when it is F1, which ends a drill where it stands.
bool F1Pressed(App& app);
// "Finished" over the announcement, the sweep, and only F1 leaves.
void FinishDrill(App& app);

}  // namespace veka
