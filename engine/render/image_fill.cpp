#include "engine/render/image_fill.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace kx {

namespace {

void quad(std::vector<FillVertex>& out, const Rect& r, Vec2 lo, Vec2 hi) {
  auto at = [&](float u, float v) {
    return FillVertex{{r.min.x + u * r.size.x, r.min.y + v * r.size.y}, {u, v}};
  };
  FillVertex a = at(lo.x, lo.y), b = at(hi.x, lo.y), c = at(hi.x, hi.y), d = at(lo.x, hi.y);
  out.insert(out.end(), {a, b, c, a, c, d});
}

// Where a ray from `c` (inside the unit square or on its border) at `angle` degrees
// leaves the square.
Vec2 exit_point(Vec2 c, float angle) {
  float dx = std::cos(angle * kDeg2Rad), dy = std::sin(angle * kDeg2Rad);
  float t = 1e9f;
  if (std::fabs(dx) > 1e-6f) t = std::min(t, (dx > 0 ? 1 - c.x : -c.x) / dx);
  if (std::fabs(dy) > 1e-6f) t = std::min(t, (dy > 0 ? 1 - c.y : -c.y) / dy);
  return {clamp01(c.x + dx * t), clamp01(c.y + dy * t)};
}

}  // namespace

std::vector<FillVertex> image_fill_triangles(const Rect& rect, const Image& image) {
  return image_fill_triangles(rect, image.image_type, image.fill_method, image.fill_amount, image.fill_origin,
                              image.fill_clockwise);
}

std::vector<FillVertex> image_fill_triangles(const Rect& rect, ImageType type, FillMethod method,
                                             float amount, int origin, bool clockwise) {
  std::vector<FillVertex> out;
  float f = type == ImageType::Filled ? clamp01(amount) : 1.0f;
  if (f <= 0 || rect.size.x <= 0 || rect.size.y <= 0) return out;
  if (f >= 1) {
    quad(out, rect, {0, 0}, {1, 1});
    return out;
  }
  origin = ((origin % 4) + 4) % 4;
  switch (method) {
    case FillMethod::Horizontal:
      if (origin % 2 == 0)
        quad(out, rect, {0, 0}, {f, 1});
      else
        quad(out, rect, {1 - f, 0}, {1, 1});
      return out;
    case FillMethod::Vertical:
      if (origin % 2 == 0)
        quad(out, rect, {0, 0}, {1, f});
      else
        quad(out, rect, {0, 1 - f}, {1, 1});
      return out;
    default:
      break;
  }
  // Radial fills: a fan around a centre, starting half the range before the direction
  // that points into the picture and sweeping clockwise (decreasing angle, y up) or
  // counter-clockwise.
  Vec2 centre;
  float inward = 0, range = 0;
  if (method == FillMethod::Radial90) {
    static constexpr Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // BL, TL, TR, BR
    static constexpr float into[4] = {45, -45, -135, 135};
    centre = corners[origin];
    inward = into[origin];
    range = 90;
  } else if (method == FillMethod::Radial180) {
    static constexpr Vec2 edges[4] = {
        {0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    static constexpr float into[4] = {90, 0, -90, 180};
    centre = edges[origin];
    inward = into[origin];
    range = 180;
  } else {
    static constexpr float start_at[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    centre = {0.5f, 0.5f};
    inward = start_at[origin] + 180;  // the full turn starts at the origin's side
    range = 360;
  }
  const float dir = clockwise ? -1.0f : 1.0f;
  const float start = inward - dir * range * 0.5f;
  const float sweep = range * f;
  // Sample the sweep finely, and exactly at the square's corners so its edges stay straight.
  std::vector<float> steps;
  const int n = std::max(2, static_cast<int>(std::ceil(sweep / 6)));
  for (int i = 0; i <= n; ++i) steps.push_back(sweep * static_cast<float>(i) / static_cast<float>(n));
  for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    Vec2 d = corner - centre;
    if (d.length() < 1e-6f) continue;
    float a = std::atan2(d.y, d.x) * kRad2Deg;
    float rel = wrap_angle_360((a - start) * dir);
    if (rel > 0 && rel < sweep) steps.push_back(rel);
  }
  std::sort(steps.begin(), steps.end());
  auto at = [&](Vec2 p) {
    return FillVertex{{rect.min.x + p.x * rect.size.x, rect.min.y + p.y * rect.size.y}, p};
  };
  FillVertex c = at(centre);
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i + 1] - steps[i] < 1e-4f) continue;
    FillVertex a = at(exit_point(centre, start + dir * steps[i]));
    FillVertex b = at(exit_point(centre, start + dir * steps[i + 1]));
    out.insert(out.end(), {c, a, b});
  }
  return out;
}

}  // namespace kx
