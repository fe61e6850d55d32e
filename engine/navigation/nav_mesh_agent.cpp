/*
 * Moves an agent over the navigation mesh by planning a path of corner points with Detour and
 * walking along it a little each step. A target set through set_destination reaches plan, which
 * fills the corner list and the polygon corridor; step then consumes the corners, while the
 * corridor keeps the position on the surface. The agent must be placed on a mesh before it can
 * plan, so without one the request stays pending. The position on the mesh is the master copy: it
 * is written to the transform with a vertical offset, and a transform that differs from the last
 * written value means something else moved the object.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_system.h"

namespace kx {

namespace {
// Closer than this to the stopping point counts as there: float noise never leaves an
// agent creeping the last micrometres.
constexpr float kArriveEpsilon = 1e-4f;
// How far a target may lie from the mesh and still lead to its nearest point.
constexpr float kDestinationSearch = 100.0f;
// How far from the mesh an agent may stand and still be put on it.
constexpr float kPlaceSearch = 10.0f;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}
}  // namespace

// The corridor gets the same capacity as the polygon buffer in plan, so any path found there fits.
NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
  corridor_->init(NavMesh::kMaxPathPolygons);
}

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->remove(this);
}

// Clearing placed_ before clear_path keeps it from touching a corridor left from an earlier
// enable. With no mesh yet, the agent stays unplaced until mesh_changed or step places it.
void NavMeshAgent::on_enable() {
  system_ = navigation();
  warned_ = false;
  placed_ = false;
  clear_path();
  velocity_ = {};
  current_speed_ = 0;
  if (!system_) return;
  system_->add(this);
  mesh_ = system_->mesh();
  if (mesh_) place(transform().position() - Vec3(0, base_offset, 0));
}

void NavMeshAgent::on_disable() {
  clear_path();
  velocity_ = {};
  current_speed_ = 0;
  placed_ = false;
  mesh_ = nullptr;
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// Harmless after an earlier disable, since system_ is null by then and the agent is not removed
// twice.
void NavMeshAgent::on_destroy() {
  on_disable();
}

// Polygon references belong to the mesh they came from, so the agent is placed and planned afresh.
// The wish to travel and the old position are read first, because clear_path and the placed_ reset
// would lose them.
void NavMeshAgent::mesh_changed() {
  const bool wanted = has_path_ || pending_;
  const Vec3 at = placed_ ? position_ : transform().position() - Vec3(0, base_offset, 0);
  clear_path();
  placed_ = false;
  mesh_ = system_ ? system_->mesh() : nullptr;
  if (!mesh_) {
    pending_ = wanted;
    return;
  }
  if (place(at) && wanted) plan();
}

// Snaps the agent to the mesh point nearest `at`, a ground point without base_offset, and moves
// the transform there. On failure the transform is left alone, and the warning is logged once
// until a placement succeeds.
bool NavMeshAgent::place(Vec3 at) {
  mesh_ = system_ ? system_->mesh() : nullptr;
  placed_ = false;
  if (!mesh_) return false;
  Vec3 p;
  const dtPolyRef ref = static_cast<dtPolyRef>(mesh_->nearest_polygon(at, p, kPlaceSearch));
  if (!ref) {
    if (!warned_)
      log_warning("navigation: the agent on " + object().path() + " is not near the navigation mesh");
    warned_ = true;
    return false;
  }
  const float fp[3] = {p.x, p.y, p.z};
  corridor_->reset(ref, fp);
  position_ = p;
  placed_ = true;
  warned_ = false;
  write_transform();
  return true;
}

// Keeps destination_ and the current speed, so a caller that wants the agent halted must zero the
// speed itself, as reset_path does. A placed agent's corridor shrinks to the polygon it stands on.
void NavMeshAgent::clear_path() {
  has_path_ = arrived_ = pending_ = false;
  corners_.clear();
  rest_.clear();
  corner_ = 0;
  if (placed_) {
    const float fp[3] = {position_.x, position_.y, position_.z};
    corridor_->reset(corridor_->getFirstPoly(), fp);
  }
}

void NavMeshAgent::reset_path() {
  clear_path();
  velocity_ = {};
  current_speed_ = 0;
}

void NavMeshAgent::write_transform() {
  transform().set_position(position_ + Vec3(0, base_offset, 0));
  // Read back rather than computed, so rounding inside the transform is not mistaken for a move by
  // hand.
  written_ = transform().position();
}

void NavMeshAgent::set_corners(const std::vector<Vec3>& corners) {
  corners_ = corners;
  rest_.assign(corners_.size(), 0.0f);
  // Summed from the end backwards: with segments of 3 and 4, rest_ becomes 7, 4, 0. An empty or
  // single-corner list skips the loop.
  for (size_t i = corners_.size(); i-- > 1;) rest_[i - 1] = rest_[i] + distance(corners_[i - 1], corners_[i]);
  corner_ = 0;
}

// Replaces the path with one from position_ to destination_. The current speed is kept unless the
// agent is already within stopping distance, so a new target in mid-walk does not make it start
// from rest.
bool NavMeshAgent::plan() {
  if (!placed_ || !mesh_) return false;
  dtNavMeshQuery* q = mesh_->query();
  Vec3 end;
  const dtPolyRef end_ref =
      static_cast<dtPolyRef>(mesh_->nearest_polygon(destination_, end, kDestinationSearch));
  dtPolyRef start_ref = corridor_->getFirstPoly();
  if (!end_ref || !start_ref) {
    clear_path();
    log_warning("navigation: no path for the agent on " + object().path() +
                ": its destination is far from the mesh");
    return false;
  }
  static thread_local std::vector<dtPolyRef> polys(NavMesh::kMaxPathPolygons);
  int npolys = 0;
  const float fs[3] = {position_.x, position_.y, position_.z};
  float fe[3] = {end.x, end.y, end.z};
  const dtStatus st = q->findPath(start_ref, end_ref, fs, fe, &mesh_->filter(), polys.data(), &npolys,
                                  NavMesh::kMaxPathPolygons);
  if (dtStatusFailed(st) || npolys == 0) {
    clear_path();
    return false;
  }
  // Detour also reports success for a partial path, so the last polygon is what tells whether the
  // goal was reached.
  if (polys[static_cast<size_t>(npolys - 1)] != end_ref) {
    // Unreachable: go to the nearest point of the part of the mesh the agent is on.
    q->closestPointOnPoly(polys[static_cast<size_t>(npolys - 1)], fe, fe, nullptr);
  }
  static thread_local std::vector<float> pts(NavMesh::kMaxPathPolygons * 3);
  int npts = 0;
  q->findStraightPath(fs, fe, polys.data(), npolys, pts.data(), nullptr, nullptr, &npts,
                      NavMesh::kMaxPathPolygons);
  std::vector<Vec3> corners;
  corners.reserve(static_cast<size_t>(npts) + 1);
  corners.push_back(position_);
  for (int i = 0; i < npts; ++i) {
    Vec3 c{pts[static_cast<size_t>(i * 3)], pts[static_cast<size_t>(i * 3 + 1)],
           pts[static_cast<size_t>(i * 3 + 2)]};
    // The straight path begins at the start point, already in the list as position_, so the repeat
    // is dropped here. The list therefore holds at least one corner, which makes rest_[0] below
    // valid.
    if (distance(c, corners.back()) > 1e-5f) corners.push_back(c);
  }
  // setCorridor sets only the target and the polygons; the corridor's own position comes from this
  // reset, so it must go first.
  corridor_->reset(start_ref, fs);
  corridor_->setCorridor(fe, polys.data(), npolys);
  set_corners(corners);
  path_end_ = {fe[0], fe[1], fe[2]};
  has_path_ = true;
  pending_ = false;
  arrived_ = false;
  // With 1.5 to go and a stopping distance of 2 the agent has arrived at once, though has_path_
  // stays true.
  if (rest_[0] - stopping_distance <= kArriveEpsilon) {
    arrived_ = true;
    velocity_ = {};
    current_speed_ = 0;
  }
  return true;
}

bool NavMeshAgent::set_destination(Vec3 target) {
  if (!system_ || !is_active_and_enabled()) {
    if (!warned_) log_warning("navigation: set_destination on the disabled agent on " + object().path());
    warned_ = true;
    return false;
  }
  // The same destination again keeps the path as it is (soldiers set theirs every frame).
  if (has_path_ && (target - destination_).sqr_length() < 1e-10f &&
      (transform().position() - written_).sqr_length() <= 1e-8f)
    return true;
  destination_ = target;
  if (!system_->mesh()) {
    clear_path();
    // Set after clear_path, which would erase it. The true result means the request was accepted,
    // not that a path exists.
    pending_ = true;
    return true;
  }
  // Not placed yet, or moved by hand since the last frame: plan from where it stands.
  if ((!placed_ || (transform().position() - written_).sqr_length() > 1e-8f) &&
      !place(transform().position() - Vec3(0, base_offset, 0)))
    return false;
  return plan();
}

Vec3 NavMeshAgent::destination() const {
  if (has_path_ || pending_) return destination_;
  return placed_ ? position_ : transform().position();
}

float NavMeshAgent::remaining_distance() const {
  if (!has_path_ || arrived_ || corner_ + 1 >= corners_.size()) return 0;
  // The distance to the next corner is measured afresh, and the rest comes from the precomputed
  // sums.
  return distance(corners_[corner_], corners_[corner_ + 1]) + rest_[corner_ + 1];
}

std::vector<Vec3> NavMeshAgent::path_corners() const {
  std::vector<Vec3> out;
  if (!has_path_) return out;
  out.push_back(position_);
  for (size_t i = corner_ + 1; i < corners_.size(); ++i) out.push_back(corners_[i]);
  return out;
}

Vec3 NavMeshAgent::steering_target() const {
  if (!has_path_ || arrived_ || corner_ + 1 >= corners_.size()) return position_;
  return corners_[corner_ + 1];
}

// `p` is a point on the ground, so base_offset is not subtracted. The old path is dropped even
// when `p` is too far from the mesh and the agent stays where it was.
bool NavMeshAgent::warp(Vec3 p) {
  if (!system_ || !is_active_and_enabled()) return false;
  reset_path();
  return place(p);
}

void NavMeshAgent::step(float dt) {
  if (!system_ || !system_->mesh()) return;
  if (!placed_) {
    if (!place(transform().position() - Vec3(0, base_offset, 0))) return;
    if (pending_) plan();
  } else if ((transform().position() - written_).sqr_length() > 1e-8f) {
    // Moved by hand: carry on from there.
    const bool had = has_path_;
    if (!place(transform().position() - Vec3(0, base_offset, 0))) return;
    if (had) plan();
  }
  if (pending_) plan();
  // The path is kept while stopped, so clearing is_stopped resumes it, with speed building up
  // again from zero.
  if (!has_path_ || arrived_ || is_stopped || speed <= 0) {
    velocity_ = {};
    current_speed_ = 0;
    return;
  }

  const float to_go = remaining_distance() - stopping_distance;
  if (to_go <= kArriveEpsilon) {
    arrived_ = true;
    velocity_ = {};
    current_speed_ = 0;
    return;
  }
  float desired = speed;
  // The highest speed from which braking at `acceleration` still stops in to_go: with 8 and 1 unit
  // left, sqrt(16) = 4.
  if (auto_braking && acceleration > 0) desired = std::min(desired, std::sqrt(2.0f * acceleration * to_go));
  // Only speeding up is gradual; a lower desired speed, or an acceleration of zero, applies at
  // once.
  if (acceleration > 0 && current_speed_ < desired)
    current_speed_ = std::min(desired, current_speed_ + acceleration * dt);
  else
    current_speed_ = desired;

  float travel = current_speed_ * dt;
  bool arriving = false;
  if (travel >= to_go - kArriveEpsilon) {
    travel = to_go;
    arriving = true;
  }

  const Vec3 start = position_;
  dtNavMeshQuery* q = mesh_->query();
  bool strayed = false;
  // corners_[corner_] is kept at the point the agent has reached along its planned path.
  Vec3 along = corners_[corner_];
  float left = travel;
  // One step may pass several corners. With travel 5 over segments of 3 and 4, the first pass
  // reaches the corner with 2 left, and the second goes 2/4 of the way along the next segment. The
  // division is safe because seg is then greater than left, which is above zero.
  while (left > 0 && corner_ + 1 < corners_.size()) {
    const Vec3 next = corners_[corner_ + 1];
    const float seg = distance(along, next);
    Vec3 target;
    if (seg <= left) {
      target = next;
      left -= seg;
      ++corner_;
    } else {
      target = along + (next - along) * (left / seg);
      left = 0;
    }
    along = target;
    const float ft[3] = {target.x, target.y, target.z};
    corridor_->movePosition(ft, q, &mesh_->filter());
    const float* cp = corridor_->getPos();
    position_ = {cp[0], cp[1], cp[2]};
    // Height is ignored because the corridor follows the surface while the planned segment runs
    // straight. A sideways gap means the mesh boundary held the agent back, so the planned corners
    // no longer fit.
    if ((flat(position_) - flat(target)).length() > 0.05f) {
      strayed = true;
      break;
    }
  }
  // The corner behind the agent slides along with it, so remaining_distance and the next step
  // measure from the point reached.
  if (corner_ < corners_.size()) corners_[corner_] = along;
  if (corner_ + 1 < corners_.size())
    rest_[corner_] = distance(along, corners_[corner_ + 1]) + rest_[corner_ + 1];

  velocity_ = (position_ - start) / dt;
  if (angular_speed > 0) {
    // On the final step the steering target may coincide with the position and give no direction,
    // so the direction just travelled is used.
    const Vec3 heading = flat(arriving ? velocity_ : steering_target() - position_);
    if (heading.sqr_length() > 1e-8f) {
      const Quat want = Quat::look_rotation(heading.normalized());
      transform().set_rotation(rotate_towards(transform().rotation(), want, angular_speed * dt));
    }
  }
  write_transform();
  // Straying wins over arriving: the agent did not reach the intended point, so it plans again
  // from where it ended up.
  if (strayed) {
    plan();
  } else if (arriving) {
    arrived_ = true;
    velocity_ = {};
    current_speed_ = 0;
  }
}

// step reads the tuning fields on each call, so changing them in mid-walk needs no new plan. An
// agent that has arrived stays so until it plans again.
KX_COMPONENT(NavMeshAgent) {
  t.field("speed", &NavMeshAgent::speed);
  t.field("acceleration", &NavMeshAgent::acceleration);
  t.field("angularSpeed", &NavMeshAgent::angular_speed);
  t.field("stoppingDistance", &NavMeshAgent::stopping_distance);
  t.field("autoBraking", &NavMeshAgent::auto_braking);
  t.field("isStopped", &NavMeshAgent::is_stopped);
  t.field("baseOffset", &NavMeshAgent::base_offset);
  t.property("destination", &NavMeshAgent::destination, &NavMeshAgent::set_destination_value);
  t.property("remainingDistance", &NavMeshAgent::remaining_distance);
  t.property("velocity", &NavMeshAgent::velocity);
  t.property("hasPath", &NavMeshAgent::has_path);
  t.property("pathPending", &NavMeshAgent::path_pending);
  t.op("SetDestination", &NavMeshAgent::set_destination);
  t.op("Warp", &NavMeshAgent::warp);
  t.op("ResetPath", &NavMeshAgent::reset_path);
}

}  // namespace kx
