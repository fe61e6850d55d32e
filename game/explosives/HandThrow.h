// HandThrow: the player's throw of a third-person level, as GrenadeManager and
// FireBottleManager make it, each with the names of its own kind (see GrenadeManager.h for
// the whole throw). A kind names its count in the store, the line logged when none is
// left, its own fields (the ready flag, the template, where the copy is made, the hand, the
// copy), the operation that releases the copy and the blast that ends the flight; what the
// two kinds name alike (the aim, the flight and the count of throws) is here.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/math/vector.h"

namespace explosives {

class HandThrow : public kx::Component {
 public:
  static constexpr float kReleaseSeconds = 0.6f;  // in the hand before the release
  static constexpr float kTrailSeconds = 1.5f;
  static constexpr float kAimRay = 100;
  static constexpr int kStartingCount = 5;  // throws of a store that never held a count

  // ---- scene values and state after the kind's own, in the game's order ----
  kx::Handle<kx::Object> TargetObj;
  kx::Vec3 Target;
  kx::Handle<kx::Object> myTransform;
  float firingAngle = 45;
  float gravity = 9.8f;
  float RangeValue = 30;
  float DistNew = 0;

  int Throws = 0;  // copies thrown in this level

  kx::Routine SimulateProjectile();

  // A store that has never held the count gets kStartingCount.
  void on_create() override;

  // Registers the fields above, which follow the kind's own.
  template <class T>
  static void add_fields(kx::TypeBuilder<T>& t) {
    t.field("TargetObj", &T::TargetObj);
    t.field("Target", &T::Target);
    t.field("myTransform", &T::myTransform);
    t.field("firingAngle", &T::firingAngle);
    t.field("gravity", &T::gravity);
    t.field("RangeValue", &T::RangeValue);
    t.field("DistNew", &T::DistNew);
    t.field("Throws", &T::Throws);
  }

 protected:
  // What one kind names on its own. The pointers are to the kind's own fields, so the kind
  // sets them in its constructor's body, once those fields exist.
  struct Kind {
    const std::string* count_key;  // the store's count of this kind
    const char* none_left;         // logged by a throw that finds none
    const char* release_op;        // the operation that lets the copy go
    bool* ready;
    std::string* model;  // template: a trail renderer and the kind's blast
    kx::Handle<kx::Object>* at;
    kx::Handle<kx::Object>* hand;
    kx::Handle<kx::Object>* copy;
    void (*blow_up)(kx::Object& copy);  // at the end of the flight
  };
  // The throw control: a copy in the hand, released kReleaseSeconds later.
  void activate();
  // The release: the copy flies toward the camera's aim point.
  void release_copy();

  Kind kind_{};

  // Blows up the copy with its blast B; a copy without one is a fault of its template.
  template <class B>
  static void blow_up_with(kx::Object& copy) {
    if (B* blast = copy.get_component<B>())
      blast->Explosion_Call();
    else
      kx::log_error(copy.path() + " has no " + kx::Registry::get().component(typeid(B))->name +
                    " to blow up with");
  }
};

}  // namespace explosives
