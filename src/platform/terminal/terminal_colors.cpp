/*
 * Translates PC colours into colour numbers for terminals of different depths. The colour count
 * selects a depth; with 256 colours the PC colour's RGB value is matched to the nearest fixed
 * palette entry, while the smaller depths reorder it through a table. Backgrounds take the same
 * path as foregrounds and keep only the index.
 */
#include "platform/terminal/terminal_colors.h"

#include <array>
#include <cstdlib>

#include "core/pc_palette.h"

namespace veka {

namespace {

// ANSI orders red before blue: PC 1 (blue) is ANSI 4, PC 4 (red) is ANSI 1.
constexpr std::array<int, kBrightHalf> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The 6x6x6 colour cube from entry 16 and the grey ramp from entry 232.
constexpr int kCubeStart = 16;
// The steps are uneven (95 first, then 40 each), so the nearest level is searched for, not found
// by division.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kGreyStart = 232;
constexpr int kGreySteps = 24;
constexpr int kGreyFirstLevel = 8;
constexpr int kGreyStep = 10;

int Red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int Green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The squared distance is enough for comparing, and its maximum of 195075 fits an int.
int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// Returns the index of the level, not its value. A tie keeps the lower one: 115 lies 20 from both
// 95 and 135 and gives 1.
int NearestCubeLevel(int value) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(kCubeLevels.size()); ++i) {
    if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
        std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
      best = i;
    }
  }
  return best;
}

int Level(int i) { return kCubeLevels[static_cast<std::size_t>(i)]; }

}  // namespace

// Counts in between round down, so 88 colours are treated as 16; zero or negative counts give
// kNone.
ColorDepth DepthForColorCount(int colors) {
  if (colors >= 256) return ColorDepth::kTwoFiftySix;
  if (colors >= 16) return ColorDepth::kSixteen;
  if (colors >= 8) return ColorDepth::kEight;
  return ColorDepth::kNone;
}

int NearestFixedPaletteEntry(std::uint32_t rgb) {
  const int r = Red(rgb);
  const int g = Green(rgb);
  const int b = Blue(rgb);
  const int cr = NearestCubeLevel(r);
  const int cg = NearestCubeLevel(g);
  const int cb = NearestCubeLevel(b);
  // For 0x5555FF the level indices are 1, 1 and 5, giving 16 + 36 + 6 + 5 = 63.
  int best = kCubeStart + 36 * cr + 6 * cg + cb;
  int best_distance = Distance(r, g, b, Level(cr), Level(cg), Level(cb));
  for (int step = 0; step < kGreySteps; ++step) {
    const int grey = kGreyFirstLevel + kGreyStep * step;
    const int distance = Distance(r, g, b, grey, grey, grey);
    // A grey must be strictly nearer to replace the cube entry. For 0xAAAAAA the cube offers 175
    // at distance 75, but grey 168 is at 12, so entry 248 wins.
    if (distance < best_distance) {
      best = kGreyStart + step;
      best_distance = distance;
    }
  }
  return best;
}

TerminalColor ForegroundFor(int pc_color, ColorDepth depth) {
  // The mask keeps the table indices in range, even for a negative colour.
  const int pc = pc_color & (kPcColors - 1);
  const int ansi = kPcToAnsi[static_cast<std::size_t>(pc % kBrightHalf)];
  const bool bright = pc >= kBrightHalf;
  switch (depth) {
    case ColorDepth::kTwoFiftySix:
      return {NearestFixedPaletteEntry(kPcPalette[static_cast<std::size_t>(pc)]), false};
    case ColorDepth::kSixteen:
      // PC 12 is bright red: ANSI 1 plus 8 gives 9 here, whereas eight colours give 1 with bold.
      return {ansi + (bright ? kBrightHalf : 0), false};
    case ColorDepth::kEight:
    case ColorDepth::kNone:
      return {ansi, bright};
  }
  return {};
}

int BackgroundFor(int pc_color, ColorDepth depth) {
  const TerminalColor color = ForegroundFor(pc_color, depth);
  return color.index;
}

}  // namespace veka
