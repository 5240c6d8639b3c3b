#include "app/image_decode.h"

#include <png.h>

#include <vector>

namespace quillet::app {

namespace {

constexpr png_uint_32 kMaxSide = 4096;

}  // namespace

std::optional<platform::Image> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width) * image.height * 4);
  // Row stride 0: rows follow each other without padding.
  const bool finished = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!finished) return std::nullopt;
  return platform::Image{image.width, image.height, std::move(pixels)};
}

}  // namespace quillet::app
