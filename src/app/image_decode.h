// Decoding the images the program carries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/shell.h"

namespace quillet::app {

// Decodes a PNG file into 8-bit RGBA pixels, whatever its colour type and bit depth. None when the bytes are
// not a PNG file libpng can read in full, or when a side exceeds 4096 pixels (the program's images are small;
// the bound keeps the pixel buffer's size far from overflow).
std::optional<platform::Image> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace quillet::app
