// EnemyPatrol: walks an enemy soldier (EnemyStatus) round a closed route with its navigation
// agent, waits at every node, gives the running states their speed and makes the state
// changes that belong to route nodes. It also holds the soldier's crouch points, which
// EnemyShooting uses as cover, and owns the agent that the other two components halt,
// release and redirect.
//
// At creation the walking speed is drawn from MinWalkSpeed to MaxWalkSpeed and the route
// stepping starts; before the first frame the agent heads for node 0 at that speed. Then every 0.25 s
// GotoNextPoint gives Run, RunandFire and G_Run the running speed MinRunSpeed (kept afterwards) and, when the
// agent is within 0.2 of its node, starts the wait EnemyWaitAtNode:
//   1. IdleWalk becomes Idle;
//   2. RunandFire or FiretoRun becomes StandFireforFR, and the agent halts (it fires there);
//   3. EnemyWaitTime seconds pass;
//   4. StandFireforFR (or Hurt after StandFireforFR) becomes FiretoRun and the agent moves
//      again; Idle becomes IdleWalk;
//   5. the next node is the destination (0, 1, ..., n-1, 0, 1, ...), and every wait under
//      way ends, so one wait takes effect per node.
// The stepping runs until EnemyStatus or EnemyShooting cancels it (Cancel_Goto_Invoke);
// nothing restarts it. A wait already under way still finishes.
//
// Bad routes, reported once with the soldier's path (choices of this game): route nodes
// that name nothing are left out; a route of one node is that node alone (the soldier goes
// back to it after each wait); a soldier with no route node at all, or whose agent is off
// the navigation mesh, has its own position as its one node, so it stands and fights where
// it is. Crouch points that name nothing are left out too.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"

class EnemyStatus;
class EnemyShooting;

class EnemyPatrol : public kx::Component {
 public:
  static constexpr float kStepSeconds = 0.25f;  // how often GotoNextPoint looks for arrival
  static constexpr float kNodeReach = 0.2f;     // units from a node that count as there

  // ---- scene values and state, in the game's order ----
  kx::Handle<kx::Object> Player;
  kx::Handle<EnemyStatus> EnemyStatus_Script;
  kx::Handle<EnemyShooting> EnemyShoot_Script;
  kx::Handle<kx::Component> EnemyG_Script;  // the thrower's Enemy_GranedeManager, if any
  std::vector<kx::Handle<kx::Object>> PatrolBetweenPoints;
  std::vector<kx::Handle<kx::Object>> CrouchPoints;
  int DestPoint = 0;
  kx::Handle<kx::NavMeshAgent> agent;
  float WanderSpeed = 0;
  float EnemyWaitTime = 2;
  float MinWalkSpeed = 1, MaxWalkSpeed = 1.5f;
  float MinRunSpeed = 3.5f;
  float MaxRunSpeed = 4.5f;
  float Distance = 0;

  kx::NavMeshAgent* Agent() const { return agent.get(); }
  void set_Agent(kx::NavMeshAgent* a) { agent = a; }

  void SetEnemySpeed();
  void Cancel_Goto_Invoke();
  void GotoNextPoint();
  kx::Routine EnemyWaitAtNode();

  // Agent helpers shared by the three components; each does nothing without an agent.
  void halt(bool stopped);
  void go_to(kx::Vec3 point);
  void hold_position();
  float remaining_distance() const;
  // The route's node i as a position (the soldier's own post for a route without nodes).
  kx::Vec3 node(int i) const;
  int node_count() const;
  // Crouch point i as a position; the list holds only points that name something.
  kx::Vec3 crouch_point(int i) const;
  int crouch_point_count() const { return static_cast<int>(CrouchPoints.size()); }

  void on_create() override;
  void on_start() override;

 private:
  kx::Vec3 post_;          // where the soldier stood at creation
  bool own_post_ = false;  // the route is the soldier's own post
  bool mesh_checked_ = false;
};
