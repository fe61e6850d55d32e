// The navigation system: owns the running engine's navigation mesh and moves its agents.
// The mesh is rebuilt when a scene loads (and on rebuild()) from every geometry source with
// the first active NavMeshSurface's settings; agents are moved on game time after delayed
// calls and routines (nothing moves at time scale 0), in the order they were enabled.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/navigation/nav_mesh.h"

namespace kx {

class NavMeshAgent;

class NavigationSystem : public System {
 public:
  ~NavigationSystem() override;

  void scene_loaded(Scene& scene) override;
  void advance(float dt) override;

  // Gathers the geometry and builds the mesh now; agents are placed on the new mesh and
  // their paths re-planned. On failure (logged as an error) the old mesh is dropped.
  bool rebuild();
  // Builds from explicit geometry and settings instead of the scene's.
  bool rebuild(const NavGeometry& geometry, const NavBuildSettings& settings);
  // Drops the mesh; agents are off it until the next build.
  void clear();

  const NavMesh* mesh() const { return mesh_.get(); }
  // Why the last build failed ("" after a success).
  const std::string& last_error() const { return error_; }
  const std::vector<NavMeshAgent*>& agents() const { return agents_; }

  // Agents register themselves while enabled.
  void add(NavMeshAgent* a);
  void remove(NavMeshAgent* a);

 private:
  bool install(std::unique_ptr<NavMesh> m, std::string error);
  std::unique_ptr<NavMesh> mesh_;
  std::string error_;
  std::vector<NavMeshAgent*> agents_;
  bool iterating_ = false;
  bool removed_ = false;
};

// The running engine's navigation system, or null.
NavigationSystem* navigation();

}  // namespace kx
