/*
 * Owns the navigation mesh and steps the registered agents each frame. Scene loads, rebuilds and
 * clear() all end in install(), which swaps the mesh and tells the agents, so they are never left
 * on a freed one. The agent list holds raw pointers, so agents must take themselves out, which
 * they may do even while advance() is walking it.
 */
#include "engine/navigation/navigation_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"

namespace kx {

KX_SYSTEM(NavigationSystem);

NavigationSystem* navigation() {
  return system<NavigationSystem>();
}

// Agents hold raw pointers to the system and its mesh, so they are cut loose before both go.
NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_)
    if (a) {
      a->system_ = nullptr;
      a->mesh_ = nullptr;
      a->placed_ = false;
    }
}

void NavigationSystem::scene_loaded(Scene&) {
  rebuild();
}

bool NavigationSystem::rebuild() {
  NavBuildSettings settings;
  const std::vector<NavMeshSurface*> surfaces = Engine::get().find_components<NavMeshSurface>();
  const NavMeshSurface* surface = nullptr;
  for (NavMeshSurface* s : surfaces)
    if (s->is_active_and_enabled()) {
      if (!surface)
        surface = s;
      else
        log_warning("navigation: more than one NavMeshSurface; using the one on " + surface->object().path() +
                    ", ignoring " + s->object().path());
    }
  if (surface) settings = surface->settings();
  NavGeometry geometry = gather_nav_geometry();
  // With a surface present, empty geometry still goes to the build, so that a failure is reported.
  if (geometry.empty() && !surface) {
    // A scene without navigation: no mesh and nothing to complain about.
    return install(nullptr, "no walkable geometry");
  }
  return rebuild(geometry, settings);
}

bool NavigationSystem::rebuild(const NavGeometry& geometry, const NavBuildSettings& settings) {
  std::string error;
  std::unique_ptr<NavMesh> m = NavMesh::build(geometry, settings, &error);
  if (!m) log_error("navigation: the mesh could not be built: " + error);
  return install(std::move(m), error);
}

void NavigationSystem::clear() {
  install(nullptr, "");
}

bool NavigationSystem::install(std::unique_ptr<NavMesh> m, std::string error) {
  // Agents let go of the old mesh before it is freed.
  std::unique_ptr<NavMesh> old = std::move(mesh_);
  // Set before the agents are told, so that they find the new mesh here; `old` keeps the previous
  // one alive until the return.
  mesh_ = std::move(m);
  error_ = mesh_ ? "" : std::move(error);
  for (NavMeshAgent* a : agents_)
    if (a) a->mesh_changed();
  return mesh_ != nullptr;
}

void NavigationSystem::add(NavMeshAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void NavigationSystem::remove(NavMeshAgent* a) {
  auto it = std::find(agents_.begin(), agents_.end(), a);
  if (it == agents_.end()) return;
  // Erasing in mid-walk would skip an agent: if A of A, B, C leaves at index 0, B moves to 0 and
  // the loop goes on to C.
  if (iterating_) {
    *it = nullptr;
    removed_ = true;
  } else {
    agents_.erase(it);
  }
}

void NavigationSystem::advance(float dt) {
  if (dt <= 0 || agents_.empty()) return;
  iterating_ = true;
  // Walks by index because a step may add agents and reallocate the list; one added then is
  // stepped in the same frame.
  for (size_t i = 0; i < agents_.size(); ++i)
    if (NavMeshAgent* a = agents_[i]) a->step(dt);
  iterating_ = false;
  if (removed_) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
    removed_ = false;
  }
}

}  // namespace kx
