#include "engine/platform/picture.h"

#include <climits>

// The one translation unit that holds stb_image's code; the window front end uses the
// same functions to make textures.
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace kx {

std::optional<Vec2> picture_size(std::span<const uint8_t> bytes, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<Vec2> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (bytes.empty()) return fail("no bytes");
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("too many bytes");
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header first: a huge declared size is refused before any memory is spent on it.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels))
    return fail(std::string("not a picture: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return fail("a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxPictureSide) + " on a side)");
  unsigned char* px = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
  if (!px) return fail(std::string("the picture does not decode: ") + stbi_failure_reason());
  stbi_image_free(px);
  return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace kx
