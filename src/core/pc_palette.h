#pragma once

#include <array>
#include <cstdint>

namespace veka {

inline constexpr int kPcColors = 16;
// Colours 8..15 are the bright forms of 0..7.
inline constexpr int kBrightHalf = 8;

// The PC's text palette as the VGA showed it (0xRRGGBB), in PC order: 1 is blue, 4 is red.
inline constexpr std::array<std::uint32_t, kPcColors> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace veka
