// The user-interface system: each frame, after input, it takes up slider and scroll bar
// values written directly, lays out every canvas and sends touches to the elements under
// them (see pointer.h for the events and who takes part).
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace kx {

class Object;
class Component;
class Canvas;
class Image;
class Slider;
class Scrollbar;
class MouseLook;
class Button;
class EventTrigger;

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

  // The components the system visits every frame tell it when they are switched on and
  // off (enabled on an active object, or not), so that no frame searches the world:
  // canvases, sliders, scroll bars, and the targets that want pointer_frame.
  void track(Canvas* c, bool on);
  void track(Slider* s, bool on);
  void track(Scrollbar* s, bool on);
  void track_frame_target(Component* c, bool on);
  void track(MouseLook* m, bool on);
  void track(Button* b, bool on);
  void track(EventTrigger* t, bool on);
  void scene_loaded(Scene& scene) override;
  // After the input system.
  int order() const override { return 100; }

  // Every active element of every enabled canvas, back to front: canvases by sorting order
  // (then scene order), and inside a canvas parents before children, earlier siblings
  // before later ones.
  std::vector<UiElement> elements() const;
  // The topmost element at screen point `p` that takes touches, or null. It walks a copy of
  // each canvas's hierarchy (the objects and their canvases, rect transforms, images and
  // pointer targets; only the branches with a pointer target), made again when the shape
  // of the hierarchy the canvas is in changed (Object::hierarchy_epoch); what changes
  // without that (switches, anchors, sizes, positions, scales, whether a target accepts
  // touches) is read afresh on every test. A drag event takes the frame of the element
  // from the touch's own test when that found the pressed element and no event ran since.
  Object* hit_test(Vec2 p) const;
  // The buttons and event triggers switched on (enabled on an active object), in the order
  // they were switched on: a look for a control by what it does need not walk the world.
  const std::vector<Button*>& live_buttons() const { return buttons_.list; }
  const std::vector<EventTrigger*>& live_triggers() const { return triggers_.list; }
  // See ui_mouse_look_area (key_shortcut.h).
  Object* mouse_look_area() const;
  // The finger number of presses made by keys (KeyShortcut) in pointer events.
  static constexpr int kKeyFinger = -1;

 private:
  struct Finger {
    Handle<Object> hovered;
    Handle<Object> pressed;
    std::string pressed_path;                // the pressed element's path when it was pressed
    std::vector<Handle<Component>> holders;  // the targets that took the press
    Vec2 press_position;
    Vec2 last_position;
  };
  // The enabled outermost canvases, back to front, into `out`.
  void laid_out_canvases(std::vector<Canvas*>& out) const;
  void process_touches();
  void process_shortcuts();
  Finger press(int finger, Object* hit, Vec2 pos);

  // A canvas's hierarchy as hit tests walk it: every object below the canvas, active or not,
  // with what a test reads of it that only changes with the hierarchy's shape (its canvas,
  // rect transform, image and pointer targets).
  struct TreeNode {
    Object* object = nullptr;
    const Canvas* canvas = nullptr;               // the object's own canvas, if any
    const RectTransform* rect = nullptr;          // its rect transform, if any
    const Image* image = nullptr;                 // its first image, if any
    uint32_t kids_begin = 0, kids_end = 0;        // its children that matter, in `kids`
    uint32_t targets_begin = 0, targets_end = 0;  // its pointer targets, in `targets`
    // Whether it or an object below it has a pointer target: none, and no test can find it
    // or anything below it (such children are left out of `kids`).
    bool targets_below = false;
  };
  struct TreeTarget {
    const Component* component = nullptr;
    const PointerTarget* target = nullptr;
  };
  struct Tree {
    uint64_t epoch = 0;           // the hierarchy's Object::hierarchy_epoch when made
    std::vector<TreeNode> nodes;  // the canvas's own object first
    std::vector<uint32_t> kids;
    std::vector<TreeTarget> targets;
  };
  const Tree& tree_of(Object& canvas_object) const;
  // What a hit test found: the element and its layout frame then.
  struct Hit {
    Object* object = nullptr;
    LayoutFrame frame;
  };
  bool hit_below(const Tree& tree, uint32_t node, const LayoutFrame& frame, Vec2 p, Hit& hit) const;
  Hit hit_at(Vec2 p) const;
  mutable std::unordered_map<const Object*, Tree> trees_;
  mutable std::vector<Canvas*> canvas_scratch_;
  void release(int finger, Finger& f, Vec2 pos, bool over_pressed);
  std::map<int, Finger> fingers_;
  std::map<std::string, Finger, std::less<>> shortcuts_;  // action -> the element its keys hold

  // In the order they were switched on.
  template <class T>
  struct Live {
    std::vector<T> list;
    void set(T x, bool on) {
      std::erase(list, x);
      if (on) list.push_back(x);
    }
  };
  Live<Canvas*> canvases_;
  Live<Slider*> sliders_;
  Live<Scrollbar*> scrollbars_;
  Live<Component*> frame_targets_;
  // What input() needs of each target that wants pointer_frame: the target (looked up once)
  // and the canvases on the way from its object up to the root, nearest first, looked for
  // again when the hierarchy's shape changed (Object::hierarchy_epoch).
  struct FrameTarget {
    PointerTarget* target = nullptr;
    uint64_t epoch = 0;
    std::vector<const Canvas*> canvases;
  };
  std::unordered_map<const Component*, FrameTarget> frame_target_of_;
  Live<MouseLook*> looks_;
  Live<Button*> buttons_;
  Live<EventTrigger*> triggers_;
};

// Whether `o` takes touches now: an enabled pointer target on it accepts them and, where
// it carries an Image, the image is enabled and a raycast target.
bool takes_touches(const Object& o);

}  // namespace kx
