#pragma once

#include "core/app.h"

namespace veka {

// Where the tuning meter's needle points. Any value but the three leaning or upright ones
// shows the needle at rest.
inline constexpr int kNeedleLeft = 1;
inline constexpr int kNeedleUpright = 2;
inline constexpr int kNeedleRight = 3;
inline constexpr int kNeedleAtRest = 4;

// The echo window's first place, where every reception starts writing.
inline constexpr int kReceptionRow = 2;
inline constexpr int kReceptionColumn = 11;

// The whole panel on a cleared screen: title, idle legend, cabinet, dial, meter, knobs, cord.
void DrawReceiverPanel(App& app);
void ShowIdleLegend(App& app);
void ShowReceptionLegend(App& app);
// Draws the needle without moving the cursor, so echoed text goes on where it was.
void ShowNeedle(App& app, int position);
void ShowLimiter(App& app, bool on);
// "ANL" when the noise is silenced, blanks when the hum is heard.
void ShowLimiterFromNoise(App& app);
// Phase 1 shows the ticks in the even columns, phase 2 one column on.
void ShowDial(App& app, int phase);
void ShowAudioModeLabel(App& app);
void ShowVisualModeLabel(App& app);
// The window above the cabinet grows from its centre; the cursor ends in its lower row.
void DrawVisualWindow(App& app);
void EraseVisualWindow(App& app);
// The plug leaves the socket, drops down the cord, and the cord is pulled into the cabinet.
void PlayUnplugAnimation(App& app);

}  // namespace veka
