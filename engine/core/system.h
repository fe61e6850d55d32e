// Engine systems: the subsystems (physics, navigation, animation, tweens, audio, input,
// user interface, the window) that hook into fixed slots of the frame. A module registers
// its system once with KX_SYSTEM; every engine instance makes its own.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kx {

class Scene;

class System {
 public:
  virtual ~System() = default;
  // Frame slot 1, once per physics step after the physics-step hooks.
  virtual void physics_step(float dt) {}
  // Frame slot 2: input for the frame.
  virtual void input() {}
  // Frame slot 4, after delayed calls and routines: tweens, animators, agents, ...
  virtual void advance(float dt) {}
  // Frame slot 5, after the after-all-work hooks.
  virtual void late(float dt) {}
  // Frame slot 7: drawing and audio (the window front end).
  virtual void present() {}
  // A scene has been made live.
  virtual void scene_loaded(Scene& scene) {}
  // Lower orders run first within a slot.
  virtual int order() const { return 0; }
};

struct SystemRegistrar {
  SystemRegistrar(std::string name, std::function<std::unique_ptr<System>()> make);
};

// The running engine's instance of system type T (made by KX_SYSTEM), or null.
template <class T>
T* system();

}  // namespace kx

#define KX_SYSTEM(T) \
  static ::kx::SystemRegistrar KX_CAT(kx_system_, T)(#T, [] { return std::make_unique<T>(); })
