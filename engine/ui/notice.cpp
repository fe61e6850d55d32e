/*
 * Builds the notice's objects when none are found and otherwise reuses them, looking them up by
 * name instead of holding a pointer. Showing rewrites the band's layout, the message and the tap's
 * listener, then switches the root on. Hiding only switches it off, so the objects and the last
 * text stay.
 */
#include "engine/ui/notice.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace kx {

namespace {

// In canvas units of a 1280 x 720 reference screen.
constexpr float kBannerHeight = 110;
constexpr int kFontSize = 26;
constexpr float kMargin = 24;

Object* find_notice() {
  for (Object* r : Engine::get().roots())
    if (r->name() == "Notice" && r->get_component<Canvas>()) return r;
  return nullptr;
}

RectTransform* rect_of(Object& o) {
  RectTransform* r = o.get_component<RectTransform>();
  return r ? r : o.add_component<RectTransform>();
}

Object* make_notice() {
  Object* root = Object::create("Notice");
  root->keep_across_loads();
  auto* canvas = root->add_component<Canvas>();
  canvas->reference_resolution = {1280, 720};
  canvas->match_width_or_height = 0.5f;
  canvas->sorting_order = kNoticeSortingOrder;

  Object* band = Object::create("Band", &root->transform());
  auto* image = band->add_component<Image>();
  image->color = {0.45f, 0.06f, 0.06f, 1};
  band->add_component<Button>();

  Object* label = Object::create("Text", &band->transform());
  RectTransform* r = rect_of(*label);
  r->anchor_min = {0, 0};
  r->anchor_max = {1, 1};
  // Both anchors stretch the label with the band, so a negative delta insets it: 24 units a side
  // takes 48 off each axis, leaving 62 of a banner's 110 for text.
  r->size_delta = {-2 * kMargin, -2 * kMargin};
  auto* text = label->add_component<Text>();
  text->color = Color::white();
  text->font_size = kFontSize;
  text->alignment = TextAnchor::MiddleCenter;
  return root;
}

}  // namespace

void show_notice(const std::string& text, NoticeKind kind) {
  Object* root = find_notice();
  if (!root) root = make_notice();
  Object* band = root->transform().find("Band") ? &root->transform().find("Band")->object() : nullptr;
  if (!band) return;
  RectTransform* r = rect_of(*band);
  const bool final = kind == NoticeKind::Final;
  // A Final band stretches from bottom to top and adds no height. A Banner has both vertical
  // anchors at the top edge, so its height is the delta alone, and the pivot at its top makes it
  // hang down from there.
  r->anchor_min = {0, final ? 0.0f : 1.0f};
  r->anchor_max = {1, 1};
  r->pivot = {0.5f, 1};
  r->anchored_position = {0, 0};
  r->size_delta = {0, final ? 0.0f : kBannerHeight};
  if (Transform* label = band->transform().find("Text"))
    if (Text* t = label->object().get_component<Text>()) t->text = text;
  if (Button* b = band->get_component<Button>()) {
    // The band is reused, so the previous listener must go, or a tap would also run the action of
    // the kind shown before.
    b->listeners.clear();
    b->listeners.push_back([final] {
      if (final)
        Engine::get().quit_requested = true;
      else
        hide_notice();
    });
  }
  root->set_active(true);
}

void hide_notice() {
  if (Object* root = find_notice()) root->set_active(false);
}

std::string notice_text() {
  Object* root = find_notice();
  // A hidden notice still holds its text, so the root's own switch decides.
  if (!root || !root->active_self()) return "";
  Transform* label = root->transform().find("Band/Text");
  Text* t = label ? label->object().get_component<Text>() : nullptr;
  return t ? t->text : "";
}

}  // namespace kx
