// Pictures from bytes: checks that downloaded bytes are a picture that decodes (PNG, JPEG,
// BMP, GIF, TGA; stb_image) and gives its size, so a broken download is refused before
// anything shows it.
//
//   if (auto size = kx::picture_size(response.bytes(), &why)) kx::Sprite::add(name, *size, bytes);
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/math/vector.h"

namespace kx {

// Pictures wider or higher than this are refused (a download, not a texture atlas).
inline constexpr int kMaxPictureSide = 8192;

// The width and height in pixels when the whole picture decodes; otherwise nothing, and
// `why` (when given) says what is wrong.
std::optional<Vec2> picture_size(std::span<const uint8_t> bytes, std::string* why = nullptr);

}  // namespace kx
