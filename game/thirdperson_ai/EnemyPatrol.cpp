/*
 * Walks a soldier round its route and sets the pauses at the nodes. A repeating step,
 * GotoNextPoint, adjusts the speed and, once the agent is close enough to its destination, starts
 * EnemyWaitAtNode, which pauses, changes the soldier's state and sends the agent on. The state
 * itself lives in EnemyStatus and is shared with it, so the routine acts only on the states it
 * knows and reads them afresh after the pause. Where nodes or the agent are missing, the movement
 * helpers fall back to standing still instead of failing.
 */
#include "game/thirdperson_ai/EnemyPatrol.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/thirdperson_ai/EnemyShooting.h"
#include "game/thirdperson_ai/EnemyStatus.h"

using St = EnemyStatus::EnemyState;

namespace {
// Drops the entries of `points` that name nothing; true when any was dropped.
bool drop_empty(std::vector<kx::Handle<kx::Object>>& points) {
  return std::erase_if(points, [](const kx::Handle<kx::Object>& h) { return !h; }) > 0;
}
}  // namespace

void EnemyPatrol::on_create() {
  Player = kx::engine().find_with_tag("Player");
  EnemyStatus_Script = object().get_component<EnemyStatus>();
  EnemyShoot_Script = object().get_component<EnemyShooting>();
  if (kx::Component* thrower = object().get_component("Enemy_GranedeManager")) EnemyG_Script = thrower;

  const std::string who = object().path() + ":EnemyPatrol";
  // Taken before the agent is given a destination, so it is the place where the scene put the
  // soldier; node() falls back to it.
  post_ = transform().position();
  // Empty entries go first, so that a route made up only of missing nodes also counts as empty in
  // the test below and gets the soldier's own post.
  if (drop_empty(PatrolBetweenPoints))
    kx::log_error(who + ".PatrolBetweenPoints names nodes that do not exist; the route goes without them");
  if (drop_empty(CrouchPoints))
    kx::log_error(who + ".CrouchPoints names points that do not exist; they are left out");
  if (PatrolBetweenPoints.empty()) {
    own_post_ = true;
    kx::log_error(who + ".PatrolBetweenPoints has no node; the soldier stands and fights where it is");
  }

  // Drawn once per soldier, so those sharing the same limits do not all walk in step.
  WanderSpeed = kx::random().range(MinWalkSpeed, MaxWalkSpeed);
  agent = object().get_component<kx::NavMeshAgent>();
  if (!agent)
    kx::log_error(who + " has no NavMeshAgent on its object; the soldier stands and fights where it is");
  // Started even without an agent or a route, since the pauses and state changes at a node go on
  // for a standing soldier too.
  invoke_repeating("GotoNextPoint", kStepSeconds, kStepSeconds);
}

void EnemyPatrol::on_start() {
  // The agent takes a destination once it is enabled, which follows the creation of the
  // components before it on the object.
  if (kx::NavMeshAgent* a = agent.get()) {
    a->auto_braking = true;
    a->speed = WanderSpeed;
    a->set_destination(node(DestPoint));
  }
}

// A soldier on its own post has a route of one node, which keeps the wrap-around in
// EnemyWaitAtNode valid with an empty list.
int EnemyPatrol::node_count() const {
  return own_post_ ? 1 : static_cast<int>(PatrolBetweenPoints.size());
}

kx::Vec3 EnemyPatrol::node(int i) const {
  // An index out of range gives the post; this includes the -1 that DestPoint holds on the way to
  // the last node.
  if (own_post_ || i < 0 || i >= static_cast<int>(PatrolBetweenPoints.size())) return post_;
  const kx::Object* n = PatrolBetweenPoints[static_cast<size_t>(i)].get();
  return n ? n->transform().position() : post_;
}

kx::Vec3 EnemyPatrol::crouch_point(int i) const {
  const kx::Object* p =
      i >= 0 && i < crouch_point_count() ? CrouchPoints[static_cast<size_t>(i)].get() : nullptr;
  // Falls back to where the soldier is now, not to its post, so that going to a missing crouch
  // point means staying put.
  return p ? p->transform().position() : transform().position();
}

// Only sets the agent's stop flag and gives it no new destination; hold_position, in contrast,
// replaces the destination with the current place.
void EnemyPatrol::halt(bool stopped) {
  if (kx::NavMeshAgent* a = agent.get()) a->is_stopped = stopped;
}

void EnemyPatrol::go_to(kx::Vec3 point) {
  if (kx::NavMeshAgent* a = agent.get()) a->set_destination(point);
}

void EnemyPatrol::hold_position() {
  go_to(transform().position());
}

float EnemyPatrol::remaining_distance() const {
  const kx::NavMeshAgent* a = agent.get();
  // Without an agent the distance is 0, which GotoNextPoint takes as having arrived, so the
  // waiting cycle still runs.
  return a ? a->remaining_distance() : 0.0f;
}

void EnemyPatrol::SetEnemySpeed() {
  EnemyStatus* status = EnemyStatus_Script.get();
  kx::NavMeshAgent* a = agent.get();
  if (!status || !a) return;
  switch (status->CurrentEnemyState) {
    case St::Run:
    case St::RunandFire:
    case St::G_Run:
      a->speed = MinRunSpeed;
      break;
    // Other states leave the agent at the speed it last had, be it the walking speed from on_start
    // or the running speed.
    default:
      break;
  }
}

void EnemyPatrol::Cancel_Goto_Invoke() {
  cancel_invoke("GotoNextPoint");
}

void EnemyPatrol::GotoNextPoint() {
  // A soldier switched off (its wave's parent, say) keeps its stepping for when it is back.
  if (!is_active_and_enabled()) return;
  // Tested on the first step taken while active, when the agent has had time to be enabled, and
  // reported at most once.
  if (!mesh_checked_) {
    mesh_checked_ = true;
    if (const kx::NavMeshAgent* a = agent.get(); a && !a->is_on_nav_mesh())
      kx::log_error(object().path() + ":EnemyPatrol: the soldier at " +
                    kx::Value::of(transform().position()).to_string() +
                    " is off the navigation mesh; it stands and fights where it is");
  }
  // Done on every step because the state may have changed since the last one.
  SetEnemySpeed();
  if (remaining_distance() <= kNodeReach) start_routine("EnemyWaitAtNode");
}

kx::Routine EnemyPatrol::EnemyWaitAtNode() {
  EnemyStatus* status = EnemyStatus_Script.get();
  if (!status) co_return;
  if (status->CurrentEnemyState == St::IdleWalk) status->set_state(St::Idle);
  // A soldier that runs and fires stops at the node to shoot, so the agent is halted for the
  // length of the pause.
  if (status->CurrentEnemyState == St::RunandFire || status->CurrentEnemyState == St::FiretoRun) {
    status->set_state(St::StandFireforFR);
    halt(true);
  }
  co_await kx::wait_seconds(EnemyWaitTime);
  // The status component may have gone during the pause, so the handle is resolved again and the
  // old pointer is not used.
  status = EnemyStatus_Script.get();
  if (!status) co_return;
  if (status->CurrentEnemyState == St::StandFireforFR) {
    status->set_state(St::FiretoRun);
    halt(false);
  }
  // A soldier hit during its firing stop is in Hurt by now, with the stop remembered in TempState.
  // Without this case the routine would send it on with the agent still halted.
  if (status->CurrentEnemyState == St::Hurt && status->TempState == EnemyStatus::TmpState::StandFireforFR) {
    status->set_state(St::FiretoRun);
    halt(false);
  }
  // Only a soldier still idling goes back to walking; a state set by other code during the pause
  // is left alone.
  if (status->CurrentEnemyState == St::Idle) status->set_state(St::IdleWalk);

  // A route of one node has no node past the end to step to: it comes back to node 0.
  if (++DestPoint >= node_count()) DestPoint = 0;
  // With three nodes and DestPoint at 0, successive visits go to node 1, then to node 2, where
  // DestPoint becomes -1, and then to node 0 as the increment brings it back.
  go_to(node(DestPoint));
  if (DestPoint + 1 == node_count()) DestPoint = -1;
  stop_routine("EnemyWaitAtNode");
}

// The strings given to invoke_repeating, cancel_invoke and start_routine are the names registered
// here, so the two have to be kept the same.
KX_COMPONENT(EnemyPatrol) {
  t.field("Player", &EnemyPatrol::Player);
  t.field("EnemyStatus_Script", &EnemyPatrol::EnemyStatus_Script);
  t.field("EnemyShoot_Script", &EnemyPatrol::EnemyShoot_Script);
  t.field("EnemyG_Script", &EnemyPatrol::EnemyG_Script);
  t.field("PatrolBetweenPoints", &EnemyPatrol::PatrolBetweenPoints);
  t.field("CrouchPoints", &EnemyPatrol::CrouchPoints);
  t.field("DestPoint", &EnemyPatrol::DestPoint);
  t.field("agent", &EnemyPatrol::agent);
  t.field("WanderSpeed", &EnemyPatrol::WanderSpeed);
  t.field("EnemyWaitTime", &EnemyPatrol::EnemyWaitTime);
  t.field("MinWalkSpeed", &EnemyPatrol::MinWalkSpeed);
  t.field("MaxWalkSpeed", &EnemyPatrol::MaxWalkSpeed);
  t.field("MinRunSpeed", &EnemyPatrol::MinRunSpeed);
  t.field("MaxRunSpeed", &EnemyPatrol::MaxRunSpeed);
  t.field("Distance", &EnemyPatrol::Distance);
  t.op("SetEnemySpeed", &EnemyPatrol::SetEnemySpeed);
  t.op("Cancel_Goto_Invoke", &EnemyPatrol::Cancel_Goto_Invoke);
  t.op("GotoNextPoint", &EnemyPatrol::GotoNextPoint);
  t.routine("EnemyWaitAtNode", &EnemyPatrol::EnemyWaitAtNode);
}
