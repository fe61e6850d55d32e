// The user-interface system: each frame, after input, it takes up slider and scroll bar
// values written directly, lays out every canvas and sends touches to the elements under
// them (see pointer.h for the events and who takes part).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace kx {

class Object;
class Component;
class Canvas;
class Slider;
class Scrollbar;

// One laid-out element, in draw order.
struct UiElement {
  Object* object = nullptr;
  Canvas* canvas = nullptr;  // the outermost canvas it is under
  LayoutFrame frame;
  Rect rect;
  bool takes_touches = false;  // whether hit tests can find it now
};

class UiSystem : public System {
 public:
  void input() override;
  void scene_loaded(Scene& scene) override;
  // After the input system.
  int order() const override { return 100; }

  // Every active element of every enabled canvas, back to front: canvases by sorting order
  // (then scene order), and inside a canvas parents before children, earlier siblings
  // before later ones.
  std::vector<UiElement> elements() const;
  // The topmost element at screen point `p` that takes touches, or null.
  Object* hit_test(Vec2 p) const;

 private:
  struct Finger {
    Handle<Object> hovered;
    Handle<Object> pressed;
    std::vector<Handle<Component>> holders;  // the targets that took the press
    Vec2 press_position;
    Vec2 last_position;
  };
  void process_touches();
  void release(int finger, Finger& f, Vec2 pos, bool over_pressed);
  std::map<int, Finger> fingers_;

  // Every component of a type in the world, switched off ones too, in scene order; looked
  // for again only when the world changed shape (Object::structure_epoch), so that each
  // frame only filters them.
  template <class T>
  struct Found {
    uint64_t epoch = ~uint64_t(0);
    std::vector<T*> all;
    const std::vector<T*>& now();
  };
  mutable Found<Canvas> canvases_;
  Found<Slider> sliders_;
  Found<Scrollbar> scrollbars_;
};

// Whether `o` takes touches now: an enabled pointer target on it accepts them and, where
// it carries an Image, the image is enabled and a raycast target.
bool takes_touches(const Object& o);

}  // namespace kx
