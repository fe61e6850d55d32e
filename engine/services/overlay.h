// Overlays: the platform's own screens over the game (an advertisement, a sign-in dialog,
// the game-services lists, an exit page), built from code out of the ordinary interface
// parts, so the window draws them and scenarios tap them like any element.
//
//   kx::Object* layer = kx::overlay::layer("AdOverlay", kx::overlay::kAdOrder);
//   kx::overlay::blocker(layer->transform());                  // takes every touch below
//   kx::overlay::button(layer->transform(), "Close", "X", {560, 300}, {80, 80}, [] { ... });
//
// A layer is a root object kept across scene loads, with a canvas laid out on 1280 x 720
// canvas units (the game's own reference) above the scenes' canvases. Positions are the
// offsets of an element's centre from its parent's centre, in canvas units.
#pragma once
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace kx::overlay {

// Sorting orders: the game's canvases use orders below 100.
inline constexpr int kServicesOrder = 200;  // sign-in, lists, exit page
inline constexpr int kAdOrder = 300;        // advertisements cover everything

Object* layer(std::string name, int sorting_order);
// A full-size element under `parent` that takes the touches meant for what lies below.
Image* blocker(Transform& parent, Color tint = {0, 0, 0, 0.75f});
// A tinted panel.
Image* panel(Transform& parent, std::string name, Vec2 center, Vec2 size, Color tint,
             const char* sprite = "Popup");
Text* label(Transform& parent, std::string name, std::string text, Vec2 center, Vec2 size, int font_size,
            Color color = Color::white());
// A button with a label child "Label"; `on_click` runs when it is tapped.
Button* button(Transform& parent, std::string name, std::string text, Vec2 center, Vec2 size,
               std::function<void()> on_click);

}  // namespace kx::overlay
