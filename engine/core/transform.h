// The transform of an object: local position, rotation and scale under a parent, with the
// world values derived from the chain of parents. Left-handed, +Y up, +Z forward, degrees.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return owner_; }

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  void set_local_euler_angles(Vec3 e) { set_local_rotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  // The product of the scales up the chain (exact without skew).
  Vec3 lossy_scale() const;
  void set_position(Vec3 p);
  void set_rotation(Quat q);
  void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
  void set_position_and_rotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  void set_forward(Vec3 f) { set_rotation(Quat::look_rotation(f)); }

  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
  Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse() * world; }

  void translate(Vec3 delta, bool in_world_space = false);
  void rotate(Vec3 euler_delta, bool in_world_space = false);
  void rotate_around(Vec3 point, Vec3 axis, float degrees);
  void look_at(Vec3 target, Vec3 up = Vec3::up());

  Transform* parent() const { return parent_; }
  // Re-parents; with `keep_world` the world pose stays where it is. Null makes it a root.
  void set_parent(Transform* parent, bool keep_world = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform& child(int i) const { return *children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  bool is_child_of(const Transform& ancestor) const;
  int sibling_index() const;
  // A descendant by relative path "A/B/C", or null.
  Transform* find(std::string_view path) const;

  // Bumped on every change of any transform; lets other systems see that poses moved.
  static uint64_t change_epoch() { return epoch_; }

  // Watching, for a system that mirrors some transforms (the physics world mirrors those
  // of its colliders and bodies). A change to a watched transform or to one above it (its
  // local values or its parent) puts that changed transform on the list of moves, once,
  // until the list is taken; the watcher then looks below each listed transform for what
  // it mirrors, guided by watched_below. Nothing is listed for transforms with no watched
  // one at or below them, so unwatched parts of the world cost nothing.
  void watch();
  void unwatch();
  // Watches on this transform and every transform below it.
  int watched_below() const { return watched_below_; }
  // Hands over the transforms changed since the last take (each once; none destroyed).
  static void take_moves(std::vector<Transform*>& out);
  // For the watcher's walk below the listed transforms: true the first time it is asked
  // with a given walk number, false after that, so that a transform listed below another
  // listed one is not walked twice. Walk numbers must never repeat.
  bool first_visit(uint64_t walk) {
    if (visit_ == walk) return false;
    visit_ = walk;
    return true;
  }
  // The watcher's own write of a pose it already mirrors (the physics world writing a
  // body's pose back): the same as set_position_and_rotation, but not listed as a move.
  void set_position_and_rotation_unlisted(Vec3 p, Quat q);

 private:
  friend class Object;
  friend class SceneLoader;
  void touched() {
    ++epoch_;
    if (watched_below_ > 0 && move_slot_ < 0) list_move();
    if (known_) forget_pose();
  }
  // World values are kept once worked out, until this transform or one above it changes.
  // A transform that keeps anything keeps its world rotation, and so does every transform
  // above it (working out any world value starts from the rotation, which asks the
  // parent's), so forgetting can stop at a transform that keeps nothing.
  enum : uint8_t { kKnowsRotation = 1, kKnowsPosition = 2, kKnowsScale = 4 };
  void forget_pose();
  void list_move();
  void add_watches(int n);  // on this transform and every one above it
  Object& owner_;
  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_ = Vec3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  int watched_below_ = 0;
  int move_slot_ = -1;         // index in moves_ while listed
  uint64_t visit_ = 0;         // the watcher's last walk here (first_visit)
  mutable uint8_t known_ = 0;  // which world values below are kept (kKnows...)
  mutable Quat world_rotation_;
  mutable Vec3 world_position_;
  mutable Vec3 world_scale_;
  static inline uint64_t epoch_ = 0;
  static inline std::vector<Transform*> moves_;
};

}  // namespace kx
