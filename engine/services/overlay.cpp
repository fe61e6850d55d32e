/*
 * Builds overlay screens from ordinary interface objects. `layer` makes the root with its canvas,
 * and the other functions each hang one element under a parent transform and return its main
 * component for the caller to adjust. Two helpers do the layout: `place` for a fixed size around
 * the parent's centre and `stretch` for filling the parent.
 */
#include "engine/services/overlay.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace kx::overlay {

namespace {

// With both anchors on the same point, `size_delta` is the element's full size and
// `anchored_position` its offset from the parent's centre.
RectTransform* place(Object& o, Vec2 center, Vec2 size) {
  auto* r = o.add_component<RectTransform>();
  r->anchor_min = r->anchor_max = r->pivot = {0.5f, 0.5f};
  r->anchored_position = center;
  r->size_delta = size;
  return r;
}

// With the anchors in opposite corners, a `size_delta` of zero means exactly the parent's size,
// and the element follows when that changes.
void stretch(Object& o) {
  auto* r = o.add_component<RectTransform>();
  r->anchor_min = {0, 0};
  r->anchor_max = {1, 1};
  r->pivot = {0.5f, 0.5f};
  r->anchored_position = {0, 0};
  r->size_delta = {0, 0};
}

}  // namespace

// The canvas scales from 1280 x 720, so sizes given to the other functions are in those units, not
// in pixels.
Object* layer(std::string name, int sorting_order) {
  Object* o = Object::create(std::move(name));
  stretch(*o);
  auto* c = o->add_component<Canvas>();
  c->ui_scale_mode = CanvasScaleMode::ScaleWithScreenSize;
  c->reference_resolution = {1280, 720};
  c->match_width_or_height = 0.5f;
  c->sorting_order = sorting_order;
  o->keep_across_loads();
  return o;
}

Image* blocker(Transform& parent, Color tint) {
  Object* o = Object::create("Blocker", &parent);
  stretch(*o);
  auto* img = o->add_component<Image>();
  img->sprite = Sprite::find("Background");
  img->color = tint;
  img->raycast_target = true;
  // An element takes touches only with a pointer target on it: a button that does nothing.
  o->add_component<Button>();
  return img;
}

Image* panel(Transform& parent, std::string name, Vec2 center, Vec2 size, Color tint, const char* sprite) {
  Object* o = Object::create(std::move(name), &parent);
  place(*o, center, size);
  auto* img = o->add_component<Image>();
  img->sprite = Sprite::find(sprite);
  img->color = tint;
  // The panel is only a backdrop: touches on it are left to its buttons and to the blocker.
  img->raycast_target = false;
  return img;
}

Text* label(Transform& parent, std::string name, std::string text, Vec2 center, Vec2 size, int font_size,
            Color color) {
  Object* o = Object::create(std::move(name), &parent);
  place(*o, center, size);
  auto* t = o->add_component<Text>();
  t->text = std::move(text);
  t->font_size = font_size;
  t->color = color;
  t->alignment = TextAnchor::MiddleCenter;
  return t;
}

Button* button(Transform& parent, std::string name, std::string text, Vec2 center, Vec2 size,
               std::function<void()> on_click) {
  Object* o = Object::create(std::move(name), &parent);
  place(*o, center, size);
  auto* img = o->add_component<Image>();
  img->sprite = Sprite::find("Button");
  img->raycast_target = true;
  auto* b = o->add_component<Button>();
  b->listeners.push_back(std::move(on_click));
  Object* l = Object::create("Label", &o->transform());
  stretch(*l);
  auto* t = l->add_component<Text>();
  t->text = std::move(text);
  // The label's font follows the button's height, cut to a whole number: a height of 80 gives 32,
  // and 64 gives 25.
  t->font_size = static_cast<int>(size.y * 0.4f);
  t->color = {0.1f, 0.1f, 0.1f, 1};
  t->alignment = TextAnchor::MiddleCenter;
  return b;
}

}  // namespace kx::overlay
