// The part of an image's rectangle that a filled image shows, as triangles (see
// engine/ui/image.h for the fill methods and origins). CPU work shared by the UI drawer
// and its tests.
#pragma once
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"

namespace kx {

struct FillVertex {
  Vec2 position;  // screen pixels
  Vec2 uv;        // 0..1 across the picture, v up
};

// Three vertices per triangle; empty when nothing shows. A Simple image, or a fill of 1,
// is the whole rectangle.
std::vector<FillVertex> image_fill_triangles(const Rect& rect, const Image& image);
std::vector<FillVertex> image_fill_triangles(const Rect& rect, ImageType type, FillMethod method,
                                             float amount, int origin, bool clockwise);

}  // namespace kx
