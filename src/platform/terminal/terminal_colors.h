#pragma once

#include <cstdint>

namespace veka {

// How many colours the terminal offers decides how the PC's 16 are shown.
enum class ColorDepth { kNone, kEight, kSixteen, kTwoFiftySix };

ColorDepth DepthForColorCount(int colors);

// A terminal colour for a PC colour (0..15, PC order: 1 is blue, 4 is red).
struct TerminalColor {
  int index = 0;
  // On eight-colour terminals the bright half is the normal colour drawn bold.
  bool bold = false;
};

TerminalColor ForegroundFor(int pc_color, ColorDepth depth);
// Backgrounds never use bold, so the bright half folds onto the normal one on eight colours.
int BackgroundFor(int pc_color, ColorDepth depth);

// The palette entry of a 256-colour terminal nearest to an RGB colour (0xRRGGBB), taken from the
// fixed part of the palette (16..255) that themes do not change.
int NearestFixedPaletteEntry(std::uint32_t rgb);

}  // namespace veka
