/*
 * Pins down how the sixteen PC colours map to terminal palette entries at each colour depth, and
 * how a terminal's colour count selects that depth.
 */
#include "platform/terminal/terminal_colors.h"

#include <gtest/gtest.h>

namespace veka {
namespace {

TEST(PcColors, TwoFiftySixColoursUseFixedEntriesNearestTheVgaPalette) {
  // Entries from the cube and the grey ramp, never 0..15, which a theme may change.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    const TerminalColor color = ForegroundFor(pc, ColorDepth::kTwoFiftySix);
    EXPECT_EQ(color.index, expected[pc]) << "PC colour " << pc;
    EXPECT_FALSE(color.bold);
    EXPECT_EQ(BackgroundFor(pc, ColorDepth::kTwoFiftySix), expected[pc]);
  }
}

TEST(PcColors, SixteenColoursUseTheAnsiOrderWithBlueAndRedSwapped) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round: 1 becomes 4, 3
  // becomes 6, and 2 stays 2. The bright half is the same list plus 8.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ForegroundFor(pc, ColorDepth::kSixteen).index, expected[pc]) << "PC colour " << pc;
    EXPECT_FALSE(ForegroundFor(pc, ColorDepth::kSixteen).bold);
  }
}

TEST(PcColors, EightColoursShowTheBrightHalfInBold) {
  for (int pc = 0; pc < 16; ++pc) {
    const TerminalColor color = ForegroundFor(pc, ColorDepth::kEight);
    EXPECT_EQ(color.index, ForegroundFor(pc % 8, ColorDepth::kSixteen).index) << pc;
    EXPECT_EQ(color.bold, pc >= 8) << pc;
  }
  EXPECT_EQ(ForegroundFor(1, ColorDepth::kEight).index, 4);   // blue
  EXPECT_EQ(ForegroundFor(12, ColorDepth::kEight).index, 1);  // light red: red, bold
  EXPECT_EQ(BackgroundFor(9, ColorDepth::kEight), 4);         // a light blue border: blue
}

TEST(PcColors, NearestEntryPrefersTheGreyRampForGreys) {
  EXPECT_EQ(NearestFixedPaletteEntry(0x080808), 232);
  EXPECT_EQ(NearestFixedPaletteEntry(0xEEEEEE), 255);
  EXPECT_EQ(NearestFixedPaletteEntry(0xFF0000), 196);
  // Hex 5F, 87 and AF are cube levels 1, 2 and 3, so this colour has an exact entry: 67.
  EXPECT_EQ(NearestFixedPaletteEntry(0x5F87AF), 16 + 36 * 1 + 6 * 2 + 3);
}

TEST(PcColors, DepthFollowsTheColourCount) {
  EXPECT_EQ(DepthForColorCount(0), ColorDepth::kNone);
  EXPECT_EQ(DepthForColorCount(8), ColorDepth::kEight);
  EXPECT_EQ(DepthForColorCount(16), ColorDepth::kSixteen);
  // Counts between the steps fall to the lower depth, as the fixed entries above need all 256
  // colours.
  EXPECT_EQ(DepthForColorCount(88), ColorDepth::kSixteen);
  EXPECT_EQ(DepthForColorCount(256), ColorDepth::kTwoFiftySix);
  EXPECT_EQ(DepthForColorCount(1 << 24), ColorDepth::kTwoFiftySix);
}

}  // namespace
}  // namespace veka
