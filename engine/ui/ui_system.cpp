#include "engine/ui/ui_system.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/ui.h"

namespace kx {

namespace {

PointerTarget* as_target(Component* c) {
  return detail::component_cast<PointerTarget>(c);
}

// Whether a child of an element is an element too: switched on, and not a switched-off
// canvas.
bool is_element(const Object& c) {
  if (!c.active_self()) return false;
  const Canvas* nested = c.get_component<Canvas>();
  return !nested || nested->enabled();
}

void collect(Object& o, Canvas* canvas, const LayoutFrame& frame, std::vector<UiElement>& out) {
  for (Transform* ch : o.transform().children()) {
    Object& c = ch->object();
    if (!is_element(c)) continue;
    UiElement e;
    e.object = &c;
    e.canvas = canvas;
    e.frame = frame.child(c);
    e.rect = e.frame.rect();
    e.takes_touches = takes_touches(c);
    out.push_back(e);
    collect(c, canvas, e.frame, out);
  }
}

// Runs one event on every enabled target of `o`; a throwing target is logged and the rest
// still run. Targets are held by handle: an event may destroy the others.
template <class F>
void send(Object& o, const char* what, F&& f) {
  bool any = false;
  for (auto& c : o.components()) any = any || (as_target(c.get()) && c->is_active_and_enabled());
  if (!any) return;  // most elements take no events: nothing to hold or name
  std::string path = o.path();
  std::vector<Handle<Component>> list;
  for (auto& c : o.components())
    if (as_target(c.get()) && c->is_active_and_enabled()) list.emplace_back(c.get());
  for (auto& h : list) {
    auto* t = h ? as_target(h.get()) : nullptr;
    if (!t) continue;
    try {
      f(*t);
    } catch (const std::exception& ex) {
      log_error(path + ": pointer " + what + " failed: " + ex.what());
    }
  }
}

template <class T>
void check_bindings(Object& root, const char* type, std::vector<UiBinding> T::*list, const char* field) {
  for (T* c : root.get_components_in_children<T>(true)) {
    const auto& l = c->*list;
    for (size_t i = 0; i < l.size(); ++i)
      if (std::string p = binding_problem(l[i]); !p.empty())
        log_error(c->object().path() + ":" + type + "." + field + "[" + std::to_string(i) + "] " + p);
  }
}

}  // namespace

bool takes_touches(const Object& o) {
  if (!o.active_in_hierarchy()) return false;
  if (const Image* img = o.get_component<Image>(); img && (!img->enabled() || !img->raycast_target))
    return false;
  for (auto& c : o.components())
    if (PointerTarget* t = as_target(c.get()); t && c->is_active_and_enabled() && t->accepts_pointer())
      return true;
  return false;
}

void UiSystem::track(Canvas* c, bool on) {
  canvases_.set(c, on);
}
void UiSystem::track(Slider* s, bool on) {
  sliders_.set(s, on);
}
void UiSystem::track(Scrollbar* s, bool on) {
  scrollbars_.set(s, on);
}
void UiSystem::track_frame_target(Component* c, bool on) {
  frame_targets_.set(c, on);
  if (on)
    frame_target_of_[c] = {as_target(c), 0, {}};
  else
    frame_target_of_.erase(c);
}
void UiSystem::track(MouseLook* m, bool on) {
  looks_.set(m, on);
}
void UiSystem::track(Button* b, bool on) {
  buttons_.set(b, on);
}
void UiSystem::track(EventTrigger* t, bool on) {
  triggers_.set(t, on);
}

namespace {

// Whether `o` is an element of a canvas being laid out: below an active, enabled outermost
// canvas, with no switched-off canvas between (the elements collect visits). `canvases`
// are those on the way from `o` up, nearest first.
bool on_live_canvas(const Object& o, const std::vector<const Canvas*>& canvases) {
  if (!o.active_in_hierarchy() || canvases.empty() || &canvases.back()->object() == &o) return false;
  for (const Canvas* c : canvases)
    if (!c->enabled()) return false;
  return true;
}

}  // namespace

void UiSystem::laid_out_canvases(std::vector<Canvas*>& canvases) const {
  canvases.clear();
  for (Canvas* c : canvases_.list)
    if (c->is_active_and_enabled() && outer_canvas(c->object()) == c) canvases.push_back(c);
  std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
    return before_in_scene(a->object(), b->object());
  });
}

std::vector<UiElement> UiSystem::elements() const {
  std::vector<Canvas*> canvases;
  laid_out_canvases(canvases);
  std::vector<UiElement> out;
  Vec2 screen = kx::input().screen_size();
  for (Canvas* c : canvases) collect(c->object(), c, LayoutFrame::of_canvas(*c, screen), out);
  return out;
}

const UiSystem::Tree& UiSystem::tree_of(Object& canvas_object) const {
  // Trees of canvases gone are dropped now and then (a new object at a freed address
  // belongs to a hierarchy of another number, so a kept tree is never taken for it).
  if (trees_.size() > 64) trees_.clear();
  Tree& tree = trees_[&canvas_object];
  const uint64_t epoch = canvas_object.hierarchy_epoch();
  if (tree.epoch == epoch) return tree;
  tree.epoch = epoch;
  tree.nodes.clear();
  tree.kids.clear();
  tree.targets.clear();
  // Breadth first: a node's children are made together, so their indices are known at once.
  std::vector<uint32_t> all_kids;
  tree.nodes.push_back({&canvas_object, nullptr, nullptr, nullptr, 0, 0, 0, 0, false});
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    Object& o = *tree.nodes[i].object;
    {
      TreeNode& n = tree.nodes[i];
      n.targets_begin = static_cast<uint32_t>(tree.targets.size());
      for (auto& c : o.components())
        if (const PointerTarget* t = as_target(c.get())) tree.targets.push_back({c.get(), t});
      n.targets_end = static_cast<uint32_t>(tree.targets.size());
      n.kids_begin = static_cast<uint32_t>(all_kids.size());
    }
    for (Transform* ch : o.transform().children()) {
      Object& c = ch->object();
      all_kids.push_back(static_cast<uint32_t>(tree.nodes.size()));
      tree.nodes.push_back({&c, c.get_component<Canvas>(), c.get_component<RectTransform>(),
                            c.get_component<Image>(), 0, 0, 0, 0, false});
    }
    tree.nodes[i].kids_end = static_cast<uint32_t>(all_kids.size());
  }
  // Children come after their parent.
  for (size_t i = tree.nodes.size(); i-- > 0;) {
    TreeNode& n = tree.nodes[i];
    n.targets_below = n.targets_end > n.targets_begin;
    for (uint32_t k = n.kids_begin; k < n.kids_end && !n.targets_below; ++k)
      n.targets_below = tree.nodes[all_kids[k]].targets_below;
  }
  // Only the children with a target at or below them are kept, in order.
  for (TreeNode& n : tree.nodes) {
    const uint32_t begin = static_cast<uint32_t>(tree.kids.size());
    for (uint32_t k = n.kids_begin; k < n.kids_end; ++k)
      if (tree.nodes[all_kids[k]].targets_below) tree.kids.push_back(all_kids[k]);
    n.kids_begin = begin;
    n.kids_end = static_cast<uint32_t>(tree.kids.size());
  }
  return tree;
}

// The topmost element under `p` that takes touches among the elements below `node`: the
// elements in reverse draw order (later siblings first, children before their parent),
// laid out on the way down, stopping at the first hit. A child is an element when it is
// switched on and not a switched-off canvas. What it reads of a node is what
// takes_touches() reads, through the tree.
bool UiSystem::hit_below(const Tree& tree, uint32_t node, const LayoutFrame& frame, Vec2 p, Hit& hit) const {
  const TreeNode& n = tree.nodes[node];
  for (uint32_t k = n.kids_end; k-- > n.kids_begin;) {
    const TreeNode& c = tree.nodes[tree.kids[k]];
    if (!c.object->active_self() || (c.canvas && !c.canvas->enabled())) continue;
    LayoutFrame f = frame.child(*c.object, c.rect);
    if (c.kids_end != c.kids_begin && hit_below(tree, tree.kids[k], f, p, hit)) return true;
    if (c.targets_end == c.targets_begin || !f.rect().contains(p) || !c.object->active_in_hierarchy())
      continue;
    if (c.image && (!c.image->enabled() || !c.image->raycast_target)) continue;
    for (uint32_t t = c.targets_begin; t < c.targets_end; ++t) {
      const TreeTarget& tt = tree.targets[t];
      if (tt.component->is_active_and_enabled() && tt.target->accepts_pointer()) {
        hit = {c.object, f};
        return true;
      }
    }
  }
  return false;
}

UiSystem::Hit UiSystem::hit_at(Vec2 p) const {
  // The scratch list is free again before anything else can run: a test runs no events.
  laid_out_canvases(canvas_scratch_);
  Vec2 screen = kx::input().screen_size();
  Hit hit;
  for (auto it = canvas_scratch_.rbegin(); it != canvas_scratch_.rend(); ++it)
    if (hit_below(tree_of((*it)->object()), 0, LayoutFrame::of_canvas(**it, screen), p, hit)) break;
  return hit;
}

Object* UiSystem::hit_test(Vec2 p) const {
  return hit_at(p).object;
}

void UiSystem::input() {
  // Values written straight into the fields since the last frame are taken up first, so
  // that this frame's touches start from them.
  // Copies: a sync may change the world's shape and with it the lists.
  // Copies, held by handle: a sync or a frame event may switch others off or destroy them.
  std::vector<Handle<Component>> list;
  for (Slider* s : sliders_.list) list.emplace_back(s);
  for (Scrollbar* s : scrollbars_.list) list.emplace_back(s);
  for (auto& h : list) {
    if (auto* s = dynamic_cast<Slider*>(h.get()); s && s->is_active_and_enabled()) s->sync();
    if (auto* s = dynamic_cast<Scrollbar*>(h.get()); s && s->is_active_and_enabled()) s->sync();
  }
  list.clear();
  for (Component* c : frame_targets_.list) list.emplace_back(c);
  for (auto& h : list) {
    Component* c = h.get();
    if (!c || !c->is_active_and_enabled()) continue;
    // One switched off by an earlier target's frame is no longer listed: looked up afresh.
    FrameTarget untracked;
    auto found = frame_target_of_.find(c);
    FrameTarget& ft = found != frame_target_of_.end() ? found->second : untracked;
    if (!ft.target) ft.target = as_target(c);
    if (const uint64_t epoch = c->object().hierarchy_epoch(); ft.epoch != epoch) {
      ft.epoch = epoch;
      ft.canvases.clear();
      for (const Object* p = &c->object(); p; p = p->parent_object())
        if (const Canvas* canvas = p->get_component<Canvas>()) ft.canvases.push_back(canvas);
    }
    if (!on_live_canvas(c->object(), ft.canvases)) continue;
    PointerTarget* t = ft.target;
    try {
      t->pointer_frame();
    } catch (const std::exception& ex) {
      log_error(c->object().path() + ": pointer frame failed: " + ex.what());
    }
  }
  // Touches hit-test the laid-out elements: with no finger down there is nothing to lay out.
  if (!kx::input().touches().empty() || !fingers_.empty()) process_touches();
  process_shortcuts();
}

namespace {
PointerEvent event_at(const LayoutFrame& f, int finger, Vec2 pos, Vec2 delta, Vec2 press) {
  PointerEvent e;
  e.finger = finger;
  e.position = pos;
  e.delta = delta;
  e.press_position = press;
  e.rect = f.rect();
  e.scale = f.scale.x;
  return e;
}

PointerEvent event_for(Object& o, int finger, Vec2 pos, Vec2 delta, Vec2 press) {
  if (auto f = layout_frame(o)) return event_at(*f, finger, pos, delta, press);
  PointerEvent e;
  e.finger = finger;
  e.position = pos;
  e.delta = delta;
  e.press_position = press;
  return e;
}
}  // namespace

void UiSystem::release(int finger, Finger& f, Vec2 pos, bool over_pressed) {
  if (Object* pressed = f.pressed.get()) {
    std::string path = pressed->path();  // the object may not outlive what the release runs
    PointerEvent e = event_for(*pressed, finger, pos, {}, f.press_position);
    for (auto& h : f.holders) {
      auto* t = h ? as_target(h.get()) : nullptr;
      if (!t) continue;
      try {
        t->pointer_up(e);
        if (over_pressed && h && h->is_active_and_enabled()) t->pointer_click(e);
      } catch (const std::exception& ex) {
        log_error(path + ": pointer release failed: " + ex.what());
      }
    }
  }
  if (Object* h = f.hovered.get()) {
    PointerEvent e = event_for(*h, finger, pos, {}, f.press_position);
    send(*h, "exit", [&](PointerTarget& t) { t.pointer_exit(e); });
  }
}

UiSystem::Finger UiSystem::press(int finger, Object* hit, Vec2 pos) {
  Finger f;
  f.press_position = pos;
  f.last_position = pos;
  if (!hit) return f;
  Handle<Object> hit_handle(hit);
  f.hovered = hit_handle;
  PointerEvent e = event_for(*hit, finger, pos, {}, pos);
  send(*hit, "enter", [&](PointerTarget& p) { p.pointer_enter(e); });
  if (Object* o = hit_handle.get()) {
    std::string path = o->path();
    for (auto& c : o->components()) {
      auto* p = as_target(c.get());
      if (!p || !c->is_active_and_enabled() || !p->accepts_pointer()) continue;
      Handle<Component> holder(c.get());
      f.holders.push_back(holder);
      try {
        p->pointer_down(e);
      } catch (const std::exception& ex) {
        log_error(path + ": pointer down failed: " + ex.what());
      }
      if (!hit_handle) break;
    }
    f.pressed = hit_handle;
    f.pressed_path = std::move(path);
  }
  return f;
}

namespace {
bool has_shortcut(const Object& o, std::string_view action) {
  for (const KeyShortcut* k : o.get_components<KeyShortcut>())
    if (k->enabled() && k->action == action) return true;
  return false;
}

bool inside(const Object& o, const Object& ancestor) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &ancestor) return true;
  return false;
}

// Whether the element list[i] is in front at screen point `p`: no element drawn after it
// there, other than its own children, stops touches (takes them, or shows a picture that
// is a raycast target: a page, a popup, a panel).
bool in_front(const std::vector<UiElement>& list, size_t i, Vec2 p) {
  for (size_t j = i + 1; j < list.size(); ++j) {
    const UiElement& e = list[j];
    if (!e.rect.contains(p) || inside(*e.object, *list[i].object)) continue;
    const Image* img = e.object->get_component<Image>();
    if (e.takes_touches || (img && img->enabled() && img->raycast_target && img->color.a > 0)) return false;
  }
  return true;
}
}  // namespace

void UiSystem::process_shortcuts() {
  const Input& in = kx::input();
  if (shortcuts_.empty() && !in.any_key_down()) return;
  KeyBindings& keys = in.bindings();
  // Releases first: a key let go and pressed again in one frame presses anew.
  for (auto it = shortcuts_.begin(); it != shortcuts_.end();) {
    Object* o = it->second.pressed.get();
    if (o && keys.held(in, it->first)) {
      ++it;
      continue;
    }
    // A button that went away while its key was held lets go without a click.
    const bool click = o && takes_touches(*o);
    Vec2 at = it->second.press_position;
    if (o)
      if (auto r = ui_screen_rect(*o)) at = r->center();
    release(kKeyFinger, it->second, at, click);
    it = shortcuts_.erase(it);
  }
  if (!in.any_key_down()) return;
  std::vector<UiElement> list;
  for (const KeyAction& a : KeyBindings::actions()) {
    if (shortcuts_.count(a.name) || !keys.down(in, a.name)) continue;
    if (list.empty()) list = elements();
    // The front one of the action's buttons that is not covered: keys work what the
    // player sees, never a button under a page.
    for (size_t i = list.size(); i-- > 0;) {
      const UiElement& e = list[i];
      if (!e.takes_touches || !has_shortcut(*e.object, a.name) || !in_front(list, i, e.rect.center()))
        continue;
      shortcuts_[a.name] = press(kKeyFinger, e.object, e.rect.center());
      break;
    }
  }
}

Object* UiSystem::mouse_look_area() const {
  if (looks_.list.empty()) return nullptr;
  const Vec2 centre = kx::input().screen_size() * 0.5f;
  auto list = elements();
  for (size_t i = list.size(); i-- > 0;) {
    const MouseLook* m = list[i].object->get_component<MouseLook>();
    if (m && m->enabled() && list[i].rect.contains(centre))
      return in_front(list, i, centre) ? list[i].object : nullptr;
  }
  return nullptr;
}

void UiSystem::process_touches() {
  const Input& in = kx::input();
  // Fingers that vanished without an up (a new engine state, a lost source) let go.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    bool present = false;
    for (const Touch& t : in.touches()) present = present || t.finger_id == it->first;
    if (present) {
      ++it;
      continue;
    }
    release(it->first, it->second, it->second.last_position, false);
    it = fingers_.erase(it);
  }

  for (const Touch& t : in.touches()) {
    // Each touch hit-tests afresh: what an earlier touch's events ran may have changed the
    // screen.
    const Hit found_hit = hit_at(t.position);
    Object* hit = found_hit.object;
    Handle<Object> hit_handle(hit);
    // The hit element's frame stays as the test found it until an event runs.
    bool frame_current = hit != nullptr;

    if (t.phase == TouchPhase::Began) {
      fingers_[t.finger_id] = press(t.finger_id, hit, t.position);
      continue;
    }

    auto found = fingers_.find(t.finger_id);
    if (found == fingers_.end()) continue;  // went down before this system saw it
    Finger& f = found->second;
    f.last_position = t.position;

    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      bool over = t.phase == TouchPhase::Ended && hit && f.pressed.get() == hit;
      release(t.finger_id, f, t.position, over);
      fingers_.erase(found);
      continue;
    }

    if (f.hovered.get() != hit) {
      frame_current = false;
      if (Object* old = f.hovered.get()) {
        PointerEvent e = event_for(*old, t.finger_id, t.position, t.delta_position, f.press_position);
        send(*old, "exit", [&](PointerTarget& p) { p.pointer_exit(e); });
      }
      f.hovered = hit_handle;
      if (Object* now = hit_handle.get()) {
        PointerEvent e = event_for(*now, t.finger_id, t.position, t.delta_position, f.press_position);
        send(*now, "enter", [&](PointerTarget& p) { p.pointer_enter(e); });
      }
    }
    if (t.phase == TouchPhase::Moved) {
      if (Object* pressed = f.pressed.get()) {
        PointerEvent e =
            frame_current && pressed == hit
                ? event_at(found_hit.frame, t.finger_id, t.position, t.delta_position, f.press_position)
                : event_for(*pressed, t.finger_id, t.position, t.delta_position, f.press_position);
        // Named only when a drag fails: as it is then, or as it was when pressed when a drag
        // took it away (a scene loaded).
        Handle<Object> pressed_handle(pressed);
        for (auto& h : f.holders) {
          auto* p = h ? as_target(h.get()) : nullptr;
          if (!p || !h->is_active_and_enabled()) continue;
          try {
            p->pointer_drag(e);
          } catch (const std::exception& ex) {
            log_error((pressed_handle ? pressed_handle->path() : f.pressed_path) +
                      ": pointer drag failed: " + ex.what());
          }
        }
      }
    }
  }
}

void UiSystem::scene_loaded(Scene& scene) {
  for (Object* r : scene.roots()) {
    check_bindings<Button>(*r, "Button", &Button::on_click, "onClick");
    check_bindings<EventTrigger>(*r, "EventTrigger", &EventTrigger::on_pointer_down, "onPointerDown");
    check_bindings<EventTrigger>(*r, "EventTrigger", &EventTrigger::on_pointer_up, "onPointerUp");
    check_bindings<EventTrigger>(*r, "EventTrigger", &EventTrigger::on_pointer_enter, "onPointerEnter");
    check_bindings<EventTrigger>(*r, "EventTrigger", &EventTrigger::on_pointer_exit, "onPointerExit");
    check_bindings<Slider>(*r, "Slider", &Slider::on_value_changed, "onValueChanged");
    check_bindings<Scrollbar>(*r, "Scrollbar", &Scrollbar::on_value_changed, "onValueChanged");
    for (KeyShortcut* k : r->get_components_in_children<KeyShortcut>(true))
      if (!KeyBindings::find(k->action))
        log_error(k->object().path() + ":KeyShortcut.action names no action: \"" + k->action +
                  "\" (the actions are listed in engine/input/key_bindings.h)");
  }
}

KX_SYSTEM(UiSystem);

// ---- free functions -----------------------------------------------------------------------

std::optional<Rect> ui_screen_rect(const Object& o) {
  auto f = layout_frame(o);
  if (!f) return std::nullopt;
  return f->rect();
}

std::optional<Vec2> ui_screen_center(const Object& o) {
  auto r = ui_screen_rect(o);
  if (!r) return std::nullopt;
  return r->center();
}

Object* ui_hit_test(Vec2 p) {
  auto* s = system<UiSystem>();
  return s ? s->hit_test(p) : nullptr;
}

Object* ui_mouse_look_area() {
  auto* s = system<UiSystem>();
  return s ? s->mouse_look_area() : nullptr;
}

std::vector<UiElement> ui_draw_list() {
  auto* s = system<UiSystem>();
  return s ? s->elements() : std::vector<UiElement>{};
}

}  // namespace kx
