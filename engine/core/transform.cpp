/*
 * Keeps the pose of each transform as local values and works out world values from the parents on
 * demand. The setters for world values convert through the parent and store local ones. Writes end
 * in touched(), which drops kept world values below and, where something is watched, puts the
 * transform on the static moves_ list; the unlisted setter skips the list. take_moves then empties
 * that list for the watcher.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace kx {

Transform::~Transform() {
  // The slot is blanked, not erased, because other listed transforms hold their own index into
  // moves_.
  if (move_slot_ >= 0) moves_[static_cast<size_t>(move_slot_)] = nullptr;
}

void Transform::list_move() {
  move_slot_ = static_cast<int>(moves_.size());
  moves_.push_back(this);
}

void Transform::add_watches(int n) {
  for (Transform* t = this; t; t = t->parent_) t->watched_below_ += n;
}

void Transform::watch() {
  add_watches(1);
}

void Transform::unwatch() {
  add_watches(-1);
}

void Transform::take_moves(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* t : moves_)
    if (t) {
      // Without this reset, later changes would never be listed again.
      t->move_slot_ = -1;
      out.push_back(t);
    }
  moves_.clear();
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  touched();
}
void Transform::set_local_rotation(Quat q) {
  local_rotation_ = q.normalized();
  touched();
}
void Transform::set_local_scale(Vec3 s) {
  local_scale_ = s;
  touched();
}

void Transform::forget_pose() {
  known_ = 0;
  for (Transform* c : children_)
    if (c->known_) c->forget_pose();
}

Vec3 Transform::position() const {
  if (!parent_) return local_position_;
  if (!(known_ & kKnowsPosition)) {
    // Called for its side effect: it keeps the rotation here and all the way up. Otherwise
    // forget_pose, starting at a moved ancestor, could stop at a transform that keeps nothing and
    // leave this position stale.
    rotation();
    world_position_ = parent_->transform_point(local_position_);
    known_ |= kKnowsPosition;
  }
  return world_position_;
}

Quat Transform::rotation() const {
  if (!(known_ & kKnowsRotation)) {
    world_rotation_ = parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
    known_ |= kKnowsRotation;
  }
  return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
  if (!parent_) return local_scale_;
  if (!(known_ & kKnowsScale)) {
    rotation();
    world_scale_ = scale(parent_->lossy_scale(), local_scale_);
    known_ |= kKnowsScale;
  }
  return world_scale_;
}

void Transform::set_position(Vec3 p) {
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  touched();
}

void Transform::set_rotation(Quat q) {
  local_rotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
  touched();
}

void Transform::set_position_and_rotation(Vec3 p, Quat q) {
  set_position(p);
  set_rotation(q);
}

void Transform::set_position_and_rotation_unlisted(Vec3 p, Quat q) {
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  local_rotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
  // The epoch still moves on, so change_epoch() shows this write too.
  ++epoch_;
  if (known_) forget_pose();
}

Vec3 Transform::transform_point(Vec3 local) const {
  Vec3 p = local;
  for (const Transform* t = this; t; t = t->parent_)
    p = t->local_position_ + t->local_rotation_ * scale(t->local_scale_, p);
  return p;
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  // Undoes transform_point in reverse, from the root down. An axis with zero scale cannot be
  // undone and gives 0.
  Vec3 p = parent_ ? parent_->inverse_transform_point(world) : world;
  Vec3 r = local_rotation_.inverse() * (p - local_position_);
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(r.x, local_scale_.x), div(r.y, local_scale_.y), div(r.z, local_scale_.z)};
}

void Transform::translate(Vec3 delta, bool in_world_space) {
  set_position(position() + (in_world_space ? delta : rotation() * delta));
}

void Transform::rotate(Vec3 euler_delta, bool in_world_space) {
  Quat d = Quat::euler(euler_delta);
  if (in_world_space)
    set_rotation(d * rotation());
  else
    set_local_rotation(local_rotation_ * d);
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::angle_axis(degrees, axis);
  // Moving first is fine: set_position leaves the rotation alone, so the next line still turns the
  // old one.
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.sqr_length() < 1e-12f) return;
  set_rotation(Quat::look_rotation(d, up));
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world values must be read while the old parent is still linked.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  Engine* eng = Engine::exists() ? &Engine::get() : nullptr;
  if (parent_) owner_.hierarchy_changed();  // the one it leaves
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  } else if (eng && owner_.live_) {
    eng->remove_root(&owner_);
  }
  // The whole subtree's watches move with it: with 3 at or below here, the old chain loses 3 and
  // the new one gains 3. This has to happen before parent_ changes.
  if (watched_below_ > 0) {
    if (parent_) parent_->add_watches(-watched_below_);
    if (parent) parent->add_watches(watched_below_);
  }
  parent_ = parent;
  Object::structure_changed();
  owner_.hierarchy_changed();  // the one it joins, or its own as a new root
  if (parent_) {
    parent_->children_.push_back(this);
    owner_.persistent_ = false;
    owner_.scene_ = parent_->owner_.scene_;
  } else if (eng && owner_.live_) {
    eng->add_root(&owner_);
  }
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
    Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3::one();
    // A world scale of 6 under a parent scale of 2 gives a local 3; under a zero parent scale the
    // world value itself is used.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  touched();
  if (owner_.live_) owner_.refresh_active(parent_ ? parent_->owner_.active_in_hierarchy_ : true);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::is_child_of(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Takes the first child of each name and never backtracks: with two children "A", "A/B" searches
// only the first. An empty path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

}  // namespace kx
