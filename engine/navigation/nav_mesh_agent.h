// NavMeshAgent: moves its object over the navigation mesh. set_destination plans the path at
// once (a destination off the mesh leads to its nearest point on the mesh, an unreachable
// one as near as the mesh connects); every frame of game time the navigation system moves
// the transform along the path and turns it towards its direction of travel.
//
// - Speed builds up at `acceleration`; with `auto_braking` the agent slows so as to stop at
//   `stopping_distance` from the end of its path, without it the agent runs in at full speed.
// - Arrival: within `stopping_distance` (or exactly at the end when that is 0) the agent
//   halts; remaining_distance() then reads exactly 0 and the path is kept (has_path()).
// - `is_stopped` halts the agent where it is and keeps its path; clearing it moves it on.
// - Disabled, the agent neither moves nor keeps a path. Enabling it again snaps it (and its
//   transform) to the nearest point of the mesh.
// - Moving the transform by hand re-places the agent there and re-plans any path it holds.
// - warp() places the agent without moving along the mesh and drops its path.
// - Paths are found at once: path_pending() is always false.
//
// Scene and scenario fields: "speed", "acceleration", "angularSpeed" (degrees per second),
// "stoppingDistance", "autoBraking", "isStopped", "baseOffset" (height of the transform
// above the mesh); properties "destination" (writing it sets the destination),
// "remainingDistance", "velocity", "hasPath", "pathPending" (read-only).
// Operations: "SetDestination"(point), "Warp"(point), "ResetPath"().
#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class dtPathCorridor;

namespace kx {

class NavigationSystem;
class NavMesh;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angular_speed = 120.0f;
  float stopping_distance = 0;
  bool auto_braking = true;
  bool is_stopped = false;
  float base_offset = 0;

  // Plans a path to `target` now. False when the agent is disabled, not on a mesh, or no
  // mesh point is near the target; a destination set before the mesh is built is planned
  // when it is.
  bool set_destination(Vec3 target);
  // The destination last set (as given), or the agent's position without one.
  Vec3 destination() const;
  // The end of the planned path: the destination's nearest reachable mesh point.
  Vec3 path_end() const { return path_end_; }
  // Distance along the path still to go; exactly 0 on arrival and without a path.
  float remaining_distance() const;
  Vec3 velocity() const { return velocity_; }
  bool has_path() const { return has_path_; }
  bool path_pending() const { return false; }
  // Arrived at the end of the current path (within the stopping distance).
  bool arrived() const { return has_path_ && arrived_; }
  // Placed on the navigation mesh.
  bool is_on_nav_mesh() const { return placed_; }
  // The corners still ahead, from the agent's position to the path end.
  std::vector<Vec3> path_corners() const;
  // The next corner the agent is heading for (its position without a path).
  Vec3 steering_target() const;
  // Puts the agent at the mesh point nearest `position`, with no path. False when no mesh
  // point is near.
  bool warp(Vec3 position);
  // Drops the path: the agent stands.
  void reset_path();

  // Scenario and scene accessors for the property names.
  void set_destination_value(Vec3 target) { set_destination(target); }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class NavigationSystem;
  // Called by the system.
  void mesh_changed();  // the mesh was rebuilt or removed
  void step(float dt);  // one frame of movement
  bool place(Vec3 at);  // onto the nearest mesh point, no path
  bool plan();          // a path from the current position to destination_
  void clear_path();
  void write_transform();
  void set_corners(const std::vector<Vec3>& corners);

  NavigationSystem* system_ = nullptr;
  const NavMesh* mesh_ = nullptr;  // the mesh the agent was placed on
  std::unique_ptr<dtPathCorridor> corridor_;
  bool placed_ = false;
  bool has_path_ = false;
  bool arrived_ = false;
  bool pending_ = false;  // destination set before there was a mesh to plan on
  bool warned_ = false;   // one warning per spell of being unusable
  Vec3 position_;         // on the mesh
  Vec3 destination_;
  Vec3 path_end_;
  Vec3 velocity_;
  float current_speed_ = 0;
  // The planned corners from the path start; the agent is on segment corner_ -> corner_+1.
  std::vector<Vec3> corners_;
  std::vector<float> rest_;  // length of the path from each corner to the end
  size_t corner_ = 0;
  Vec3 written_;  // the transform position last written, to notice moves made by hand
};

}  // namespace kx
