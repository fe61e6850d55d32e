#include "game/autopilot/autopilot_soldier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/queries.h"
#include "engine/scene/camera.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/autopilot_aircraft.h"
#include "game/autopilot/autopilot_eyes.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/WeaponManger.h"
#include "game/progress/MyGamePrefs.h"
#include "game/progress/Upgradepage.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/FreeCameraLook.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/HelpManager.h"
#include "game/thirdperson/HelpZone.h"
#include "game/thirdperson/LevelDetailsManager.h"
#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/PlayAreaManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "game/thirdperson/Tween_VideoPopUp.h"

namespace {

using autopilot::angles_of;
using autopilot::control_center;
using autopilot::earlier_in_scene;

// Where the look finger lands, and how far it may wander before landing again: the middle
// of the screen above the controls, clear of every button.
constexpr float kLookLeft = 0.3f, kLookRight = 0.7f, kLookLow = 0.4f, kLookHigh = 0.85f;
// Touchpad units per pixel of finger travel at sensitivity 1, on the 1280 x 720 canvas.
constexpr float kPadPerPixel = kx::Touchpad::kUnitsPerCanvasUnit;
constexpr float kMaxDragPixels = 120;
// The view settles over about this many frames for each drag (the rig smooths its input).
constexpr float kSettleFrames = 9;

TPS_Controls* controller() {
  return TPS_Controls::Obj.get();
}

FreeCameraLook* rig() {
  TPS_Controls* tps = controller();
  if (tps && tps->PlayerCamera)
    if (FreeCameraLook* r = tps->PlayerCamera->object().get_component_in_parent<FreeCameraLook>()) return r;
  return FreeCameraLook::instance.get();
}

kx::Vec3 body_of(const TPS_Controls& tps) {
  return (tps.Character ? tps.Character->transform() : tps.transform()).position();
}

// The zones of an enemy a shot should meet, the best first: its head, else its body (or an
// aircraft's part).
constexpr std::string_view kZoneTags[] = {"Neckhead", "Hitbox", autopilot_aircraft::kPartTag};

constexpr size_t kZoneKinds = std::size(kZoneTags);

// The first object in `enemy`'s hierarchy (itself, then depth first in child order) with
// each zone tag, in one walk.
void find_zones(kx::Object& o, std::array<kx::Object*, kZoneKinds>& out, size_t& missing) {
  for (size_t k = 0; k < kZoneKinds; ++k)
    if (!out[k] && o.compare_tag(kZoneTags[k])) {
      out[k] = &o;
      --missing;
    }
  for (kx::Transform* t : o.transform().children()) {
    if (missing == 0) return;
    find_zones(t->object(), out, missing);
  }
}

bool below(const kx::Object* o, const kx::Object* root) {
  for (; o; o = o->parent_object())
    if (o == root) return true;
  return false;
}

}  // namespace

void AutopilotSoldier::on_create() {
  current = this;
}

void AutopilotSoldier::on_disable() {
  lift_look();
  push(0);
  hold_fire(false);
}

void AutopilotSoldier::lift_look() {
  if (!looking_) return;
  kx::input().feed_touch_up(kLookFinger);
  looking_ = false;
}

void AutopilotSoldier::look(float yaw_degrees, float tilt_degrees) {
  FreeCameraLook* r = rig();
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (!r || !area || !area->TouchPad) return;
  kx::Input& in = kx::input();
  kx::Vec2 screen = in.screen_size();
  // A drag fed last frame moves the view from this frame on; wait for it.
  if (kx::frame_count() == look_frame_) return;
  float per_pixel = kPadPerPixel * area->TouchPad->sensitivity * r->turnSpeed * 1280.0f / screen.x;
  if (per_pixel <= 0) return;
  kx::Vec2 d{yaw_degrees / (per_pixel * kSettleFrames), tilt_degrees / (per_pixel * kSettleFrames)};
  d.x = kx::clamp(d.x, -kMaxDragPixels, kMaxDragPixels);
  d.y = kx::clamp(d.y, -kMaxDragPixels, kMaxDragPixels);
  kx::Vec2 home{screen.x * 0.5f, screen.y * 0.62f};
  if (!looking_) {
    look_at_ = home;
    in.feed_touch_down(kLookFinger, look_at_);
    looking_ = true;
    look_frame_ = kx::frame_count();
    return;
  }
  // Dragging up tilts the view up: the tilt falls with the finger's upward travel.
  kx::Vec2 next = look_at_ + kx::Vec2{d.x, -d.y};
  if (next.x < kLookLeft * screen.x || next.x > kLookRight * screen.x || next.y < kLookLow * screen.y ||
      next.y > kLookHigh * screen.y) {
    lift_look();  // off the free area: lift and land again in its middle
    return;
  }
  look_at_ = next;
  in.feed_touch_move(kLookFinger, look_at_);
  look_frame_ = kx::frame_count();
}

bool AutopilotSoldier::turn_to(float heading, float tilt) {
  FreeCameraLook* r = rig();
  if (!r) return false;
  float dyaw = kx::delta_angle(r->lookAngle, heading);
  float dtilt = tilt - r->tiltAngle;
  if (std::fabs(dyaw) < 1.5f && std::fabs(dtilt) < 3) return true;
  look(dyaw, dtilt);
  return false;
}

bool AutopilotSoldier::aim_at(kx::Vec3 point) {
  FreeCameraLook* r = rig();
  kx::Camera* cam = kx::Camera::main();
  if (!r || !cam || !r->pivot) return false;
  // The camera sits off the pivot; find the view whose centre ray passes through the point.
  kx::Transform& pivot = r->pivot->transform();
  kx::Vec3 offset = kx::Quat::euler(r->tiltAngle, r->lookAngle, 0).inverse() *
                    (cam->transform().position() - pivot.position());
  kx::Vec2 want = angles_of(point - pivot.position());
  for (int i = 0; i < 4; ++i) {
    kx::Vec3 from = pivot.position() + kx::Quat::euler(want.x, want.y, 0) * offset;
    want = angles_of(point - from);
  }
  want.x = kx::clamp(want.x, -r->tiltMin, r->tiltMax);
  float dyaw = kx::delta_angle(r->lookAngle, want.y);
  float dtilt = want.x - r->tiltAngle;
  bool aligned = std::fabs(dyaw) < kAimDegrees && std::fabs(dtilt) < kAimDegrees;
  // Close enough to try a shot, but the view keeps closing in on the point.
  if (std::fabs(dyaw) > 0.01f || std::fabs(dtilt) > 0.01f) look(dyaw, dtilt);
  return aligned;
}

void AutopilotSoldier::push(float forward) {
  TPS_Controls* tps = controller();
  kx::Input& in = kx::input();
  if (tps && tps->Controls == TPS_Controls::ControlsType::Mobile) {
    if (forward == 0) {
      if (moving_finger_) in.feed_touch_up(kMoveFinger);
      moving_finger_ = false;
    } else if (tps->Move_JoyStick && tps->Move_JoyStick->is_active_and_enabled()) {
      std::optional<kx::Vec2> at = kx::ui_screen_center(tps->Move_JoyStick->object());
      if (!at) return;
      if (!moving_finger_) {
        move_origin_ = *at;
        in.feed_touch_down(kMoveFinger, move_origin_);
        moving_finger_ = true;
      } else {
        float radius = tps->Move_JoyStick->radius > 0 ? tps->Move_JoyStick->radius : 100;
        in.feed_touch_move(kMoveFinger, move_origin_ + kx::Vec2{0, forward * radius});
      }
    }
  } else if (forward != pushed_) {
    in.feed_axis("Vertical", forward);
  }
  pushed_ = forward;
}

void AutopilotSoldier::hold_fire(bool on) {
  if (on == firing_) return;
  kx::Input& in = kx::input();
  if (on) {
    std::optional<kx::Vec2> at = control_center("PlayAreaManager", "FireCheck", true);
    if (!at) return;
    in.feed_touch_down(kFireFinger, *at);
  } else {
    in.feed_touch_up(kFireFinger);
  }
  firing_ = on;
}

bool AutopilotSoldier::scoped_level() const {
  return Peers::instance("SniperManager", "myScript") != nullptr;
}

bool AutopilotSoldier::scope(bool on) {
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (!area || !scoped_level() || area->Is_AtSniperMode == on) return false;
  return tap("PlayAreaManager", "Btn_SniperCall");
}

bool AutopilotSoldier::can_tap(const char* component, const char* op) const {
  return !kx::input().finger_down(kTapFinger) && control_center(component, op, false).has_value();
}

bool AutopilotSoldier::tap(const char* component, const char* op) {
  kx::Input& in = kx::input();
  if (in.finger_down(kTapFinger)) return false;  // the last tap is still being taken
  std::optional<kx::Vec2> at = control_center(component, op, false);
  if (!at) return false;
  in.feed_touch_down(kTapFinger, *at);
  in.feed_touch_up(kTapFinger);
  return true;
}

bool AutopilotSoldier::visible(kx::Vec3 point, const kx::Object* zone) const {
  kx::Camera* cam = kx::Camera::main();
  if (!cam || !zone) return false;
  kx::Vec3 from = cam->transform().position();
  kx::Vec3 d = point - from;
  kx::RaycastHit hit;
  if (!kx::physics::raycast(from, d, hit, d.length() + 1, kx::kAllLayers, kx::QueryTriggers::Ignore))
    return false;
  return hit.object == zone;
}

const AutopilotSoldier::Zones& AutopilotSoldier::zones_of(kx::Object& enemy) const {
  static_assert(std::tuple_size_v<Zones> == kZoneKinds);
  // Kept for the enemies of a few waves; those gone are dropped now and then.
  if (zones_.size() > 256) zones_.clear();
  KeptZones& kept = zones_[&enemy];
  if (const uint64_t epoch = enemy.hierarchy_epoch(); kept.epoch != epoch) {
    kept.epoch = epoch;
    kept.zones.fill(nullptr);
    size_t missing = kZoneKinds;
    find_zones(enemy, kept.zones, missing);
  }
  return kept.zones;
}

bool AutopilotSoldier::choose_target(Target& out) const {
  Level_Info* waves = Level_Info::myScript.get();
  TPS_Controls* tps = controller();
  if (!waves || !tps) return false;
  kx::Vec3 me = body_of(*tps);
  bool found = false;
  float best = 0;
  struct Seen {
    kx::Object* zone;
    kx::Vec3 point;
    float distance;
  };
  std::array<Seen, kZoneKinds> seen{};
  for (const auto& h : waves->Enemies_in_Wave) {
    kx::Object* enemy = h.get();
    if (!enemy || !enemy->active_in_hierarchy()) continue;
    // The zones in reach, the best first.
    const Zones& zones = zones_of(*enemy);
    size_t n = 0;
    for (size_t k = 0; k < kZoneKinds; ++k) {
      kx::Object* zone = zones[k];
      if (!zone) continue;
      kx::Vec3 p = zone->transform().position();
      float d = kx::distance(me, p);
      if (d > autopilot_aircraft::reach(kZoneTags[k], kFightRange)) continue;
      seen[n++] = {zone, p, d};
    }
    // The head when it shows, else the body. A zone that shows takes the place of the best
    // so far only when nearer; the rays (the costly part) are cast only while this one or
    // one after it could.
    for (size_t i = 0; i < n; ++i) {
      const Seen& z = seen[i];
      const bool wins = !found || z.distance < best;
      if (!wins && std::none_of(seen.begin() + static_cast<long>(i) + 1, seen.begin() + static_cast<long>(n),
                                [&](const Seen& later) { return later.distance < best; }))
        break;
      if (!visible(z.point, z.zone)) continue;
      if (wins) {
        out = {z.zone, enemy, z.point};
        best = z.distance;
        found = true;
      }
      break;
    }
  }
  return found;
}

bool AutopilotSoldier::in_cover() const {
  TPS_Controls* tps = controller();
  if (!tps) return false;
  using S = TPS_Controls::PlayerStates;
  return tps->PlayerState == S::Crouch || tps->PlayerState == S::CrouchFiring ||
         tps->PlayerState == S::CrouchReloading;
}

void AutopilotSoldier::refresh_scene_lists() {
  if (lists_epoch_ == kx::Object::structure_epoch()) return;
  lists_epoch_ = kx::Object::structure_epoch();
  crouch_points_.clear();
  for (kx::Object* p : kx::engine().find_all_with_tag("CrouchPoint")) crouch_points_.emplace_back(p);
}

std::optional<kx::Vec3> AutopilotSoldier::cover_near(const Target& t) const {
  TPS_Controls* tps = controller();
  if (!tps) return std::nullopt;
  kx::Vec3 me = body_of(*tps);
  std::optional<kx::Vec3> best;
  float best_d = 0;
  for (const auto& h : crouch_points_) {
    kx::Object* p = h.get();
    if (!p || !p->active_in_hierarchy()) continue;
    kx::Vec3 at = p->transform().position();
    if (std::any_of(spent_covers_.begin(), spent_covers_.end(),
                    [&](kx::Vec3 s) { return kx::distance(s, at) < 0.5f; }))
      continue;
    float d = kx::distance(me, at);
    // Worth it when near, and not farther from the enemy than where the soldier stands.
    if (d > kCoverReach || kx::distance(at, t.point) > kx::distance(me, t.point) + 1) continue;
    if (!best || d < best_d) {
      best = at;
      best_d = d;
    }
  }
  return best;
}

bool AutopilotSoldier::walk_to(kx::Vec3 goal, float near, float speed) {
  TPS_Controls* tps = controller();
  auto* nav = kx::system<kx::NavigationSystem>();
  if (!tps || !nav || !nav->mesh()) return false;
  kx::Vec3 me = body_of(*tps);
  kx::Vec3 flat_gap = goal - me;
  flat_gap.y = 0;
  if (flat_gap.length() <= near) {
    push(0);
    return true;
  }
  double now = kx::game_time();
  // Stuck (against something the ground does not show): back off a moment.
  if (now >= moved_check_) {
    bool stuck = pushed_ > 0 && kx::distance(me, moved_from_) < 0.5f;
    moved_from_ = me;
    moved_check_ = now + kStuckSeconds;
    if (stuck) unstick_until_ = now + 0.6;
  }
  if (now < unstick_until_) {
    push(-1);
    return false;
  }
  if (now >= path_until_ || kx::distance(goal, path_goal_) > 0.5f) {
    path_ = nav->mesh()->find_path(me, goal).corners;
    path_goal_ = goal;
    path_until_ = now + kReplanSeconds;
    path_next_ = 1;  // corner 0 is where the soldier stood
  }
  auto flat_distance = [&](kx::Vec3 c) {
    kx::Vec3 g = c - me;
    g.y = 0;
    return g.length();
  };
  // A corner counts as passed only close to it: the way round a cover wall turns 0.8 from
  // where the soldier crouched, and cutting it would walk into the wall.
  while (path_next_ < path_.size() && flat_distance(path_[path_next_]) < 0.4f) ++path_next_;
  kx::Vec3 next = path_next_ < path_.size() ? path_[path_next_] : goal;
  kx::Vec3 d = next - me;
  float heading = std::atan2(d.x, d.z) * kx::kRad2Deg;
  FreeCameraLook* r = rig();
  bool facing = r && std::fabs(kx::delta_angle(r->lookAngle, heading)) < 25;
  turn_to(heading, 8);
  push(facing ? speed : 0);
  return false;
}

bool AutopilotSoldier::accept_offers() {
  Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get();
  if (offers && offers->Is_OnlyOnce) {
    hold_fire(false);
    push(0);
    lift_look();
    activity = "accepting";
    auto shown = [](const kx::Handle<kx::Object>& p) { return p && p->transform().local_scale().x > 0.9f; };
    if (shown(offers->Panel_TimePopUp))
      tap("TimerScript", "ResetTimerFromVideo");
    else if (shown(offers->Panel_LifePopUp))
      tap("PlayerManager", "ResetGameFromVideo");
    return true;
  }
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (area && area->mg_Revive && area->mg_Revive->active_in_hierarchy() &&
      area->mg_Revive->transform().local_scale().y > 0.5f) {
    hold_fire(false);
    push(0);
    activity = "accepting";
    tap("PlayAreaManager", "Call_ResumeGamePlay");
    return true;
  }
  return false;
}

bool AutopilotSoldier::tutorial() {
  HelpManager* help = HelpManager::myScript.get();
  if (!help || !help->Is_HelpNeed) return false;
  FreeCameraLook* r = rig();
  if (help->Is_SwipeToRotHelp && r) {
    activity = "tutorial";
    push(0);
    // Look to the right, past the hint's 15 degrees, as the hint asks.
    if (swipe_turned_ == 0) swipe_turned_ = r->lookAngle + 25;
    turn_to(static_cast<float>(swipe_turned_), r->tiltAngle);
    return true;
  }
  // The move and cover hints end at the tutorial's own zones: the first open one in scene
  // order is walked to.
  HelpZone* first = nullptr;
  for (const auto& h : HelpZone::enabled()) {
    HelpZone* zone = h.get();
    if (!zone || !zone->is_active_and_enabled()) continue;
    bool open = (zone->while_flag == "Is_MoveJoyStickHelp" && help->Is_MoveJoyStickHelp &&
                 !help->Is_SwipeToRotHelp) ||
                (zone->while_flag == "Is_CrocuhHelp" && help->Is_CrocuhHelp);
    if (open && (!first || earlier_in_scene(*zone, *first))) first = zone;
  }
  if (first) {
    activity = "tutorial";
    if (first->in_cover) {
      if (walk_to(first->transform().position(), 0.3f, 0.5f)) push(0);
    } else {
      walk_to(first->transform().position(), 1.5f);
    }
    return true;
  }
  return false;
}

void AutopilotSoldier::on_update() {
  TPS_Controls* tps = controller();
  GameManager* gm = GameManager::myScript.get();
  if (!tps || !gm) {
    lift_look();
    push(0);
    hold_fire(false);
    activity = "waiting";
    return;
  }
  if (gm->CurrentGameState != GameManager::GameStates::At_InGame) {
    lift_look();
    push(0);
    hold_fire(false);
    activity = "done";
    return;
  }
  if (kx::time_scale() == 0) return;  // paused: hands off
  refresh_scene_lists();
  if (in_cover() && !was_in_cover_) ++covers_taken;
  was_in_cover_ = in_cover();
  if (accept_offers()) return;
  if (tutorial()) return;
  if (kx::game_time() < throw_until_ || grenade_in_flight()) {
    // A grenade in the hand: the aim holds until it has left; then the soldier holds fire
    // and waits for the blast, which is meant for the enemies it would shoot.
    push(0);
    hold_fire(false);
    aim_at(throw_at_);
    activity = "throwing";
    return;
  }
  if (fight_vehicle()) return;

  Target t;
  if (!choose_target(t)) {
    hold_fire(false);
    if (scope(false)) return;  // out of the scope view to look for the next enemy
    // On to the cover chosen a moment ago even when turning toward it hid the enemy (the
    // camera swings round behind the soldier), or it would turn back and forth for ever.
    if (cover_ && !in_cover() && kx::game_time() < cover_until_) {
      activity = "covering";
      if (walk_to(*cover_, 0.25f, 0.5f)) {
        push(0);
        cover_.reset();
      }
      return;
    }
    cover_.reset();
    // Nobody in sight: on toward the nearest enemy of the wave.
    Level_Info* waves = Level_Info::myScript.get();
    kx::Vec3 me = body_of(*tps);
    kx::Object* nearest = nullptr;
    if (waves)
      for (const auto& h : waves->Enemies_in_Wave)
        if (kx::Object* e = h.get(); e && e->active_in_hierarchy())
          if (!nearest ||
              kx::distance(me, e->transform().position()) < kx::distance(me, nearest->transform().position()))
            nearest = e;
    if (!nearest) {
      push(0);
      lift_look();
      activity = "waiting";
      return;
    }
    if (in_cover() && tps->PlayerState != TPS_Controls::PlayerStates::Crouch) {
      push(0);  // a reload or a shot in cover ends first
      return;
    }
    if (in_cover()) {
      // Nobody shows from this cover: leave it for good, until the next kill.
      if (waves->Enemies_in_Wave.size() != spent_for_enemies_) spent_covers_.clear();
      spent_for_enemies_ = waves->Enemies_in_Wave.size();
      kx::Object* here = nullptr;
      for (const auto& h : crouch_points_)
        if (kx::Object* p = h.get(); p && (!here || kx::distance(me, p->transform().position()) <
                                                        kx::distance(me, here->transform().position())))
          here = p;
      if (here) spent_covers_.push_back(here->transform().position());
    }
    activity = "moving";
    walk_to(nearest->transform().position(), 2.5f, in_cover() ? 0.6f : 1.0f);
    return;
  }

  // An enemy in sight: into cover near by first, when there is one.
  if (!in_cover()) {
    if (!cover_ || cover_target_.get() != t.enemy) {
      cover_ = cover_near(t);
      cover_target_ = t.enemy;
      cover_until_ = kx::game_time() + kCoverCommitSeconds;
    }
    if (cover_) {
      hold_fire(false);
      activity = "covering";
      if (walk_to(*cover_, 0.25f, 0.5f)) {
        push(0);
        cover_.reset();  // taken, or not there: fight from here
      }
      return;
    }
  }
  push(0);
  WeaponManger* gun = tps->carried_weapon();
  using S = TPS_Controls::PlayerStates;
  if (tps->PlayerState == S::Reloading || tps->PlayerState == S::CrouchReloading) {
    activity = "aiming";
    aim_at(t.point);
    return;
  }
  bool aligned = aim_at(t.point);
  bool on_target = false;
  if (aligned) {
    if (kx::Camera* cam = kx::Camera::main()) {
      kx::RaycastHit hit;
      if (kx::physics::raycast(cam->transform().position(), cam->transform().forward(), hit,
                               WeaponManger::kRange, kx::kAllLayers))
        on_target = hit.object && below(hit.object, t.enemy);
    }
  }
  if (on_target && throw_grenade(t)) return;
  // A level with a scoped gun fires only that gun, and only from its scope view.
  if (on_target && scope(true)) {
    hold_fire(false);
    activity = "aiming";
    return;
  }
  hold_fire(on_target && (gun || scoped_level()));
  activity = on_target ? "firing" : "aiming";
}

bool AutopilotSoldier::grenade_in_flight() const {
  if (grenades_thrown == 0) return false;
  kx::Value ready = Peers::get(Peers::instance("GrenadeManager", "myScript"), "Is_GrenadeReady");
  return ready.kind == kx::Value::Kind::Bool && !ready.boolean;
}

bool AutopilotSoldier::throw_grenade(const Target& t) {
  kx::Component* grenades = Peers::instance("GrenadeManager", "myScript");
  Level_Info* waves = Level_Info::myScript.get();
  TPS_Controls* tps = controller();
  if (!grenades || !waves || !tps || !t.enemy) return false;
  const double now = kx::game_time();
  kx::Value ready = Peers::get(grenades, "Is_GrenadeReady");
  if (!ready.boolean || kx::prefs().get_int(MyGamePrefs::TotalGrenades) <= 0) return false;
  const float far = kx::distance(body_of(*tps), t.point);
  const kx::Vec3 at = t.enemy->transform().position();
  if (far < kThrowNearest || far > kThrowFarthest) return false;
  // No grenade button to tap: fire on (looked for first, before the world is searched for
  // barrels; nothing on the way changes what the tap below finds).
  if (!can_tap("PlayAreaManager", "Btn_GrenadeCall")) return false;
  int group = 0;
  for (const auto& h : waves->Enemies_in_Wave)
    if (kx::Object* e = h.get();
        e && e->active_in_hierarchy() && kx::distance(e->transform().position(), at) <= kGroupReach)
      ++group;
  if (group < 2) {  // alone: worth a grenade only by a barrel
    bool barrel = false;
    for (kx::Object* b : kx::engine().find_all_with_tag("Barrel_Exp"))
      barrel = barrel || kx::distance(b->transform().position(), at) <= kBarrelReach;
    if (!barrel) return false;
  }
  if (!tap("PlayAreaManager", "Btn_GrenadeCall")) return false;
  hold_fire(false);
  ++grenades_thrown;
  throw_until_ = now + kThrowAimSeconds;
  throw_at_ = t.point;
  activity = "throwing";
  return true;
}

KX_COMPONENT(AutopilotSoldier) {
  t.static_field("current", &AutopilotSoldier::current);
  t.field("activity", &AutopilotSoldier::activity);
  t.field("covers_taken", &AutopilotSoldier::covers_taken);
  t.field("grenades_thrown", &AutopilotSoldier::grenades_thrown);
  t.field("bottles_thrown", &AutopilotSoldier::bottles_thrown);
}

int run_autopilot_ground_mission(int mission, const std::string& scene, uint64_t seed) {
  std::unique_ptr<kx::Engine> own;
  if (!kx::Engine::exists()) own = std::make_unique<kx::Engine>();
  kx::Engine& e = kx::engine();
  e.random().seed(seed);
  Upgradepage::Initializedata();
  UIcontrol::Levelselected = mission;
  try {
    e.load_scene_now(scene);
  } catch (const std::exception& err) {
    std::cerr << "korvantix: cannot load the level scene " << scene << ": " << err.what() << "\n";
    return 2;
  }
  LevelManager* levels = LevelManager::myScript.get();
  if (!levels || !GameManager::myScript) {
    std::cerr << "korvantix: " << scene << " is not a third-person level (no LevelManager or GameManager)\n";
    return 2;
  }
  const int level = levels->SelectedLevel;
  install_autopilot();
  kx::Autopilot::set(true);
  double start = kx::game_time();
  constexpr double kLongest = 3600;  // game seconds: a level ends long before, won or lost
  kx::Handle<GameManager> gm(GameManager::myScript.get());
  // The level ends when its complete or fail panel shows.
  auto shown = [](const kx::Handle<kx::Object>& o) { return o && o->active_in_hierarchy(); };
  while (gm && !shown(gm->LevelComplete_Obj) && !shown(gm->LevelFail_Obj)) {
    e.step();
    if (kx::game_time() - start > kLongest) {
      std::cerr << "korvantix: mission " << mission << " did not end within " << kLongest
                << " s of game time\n";
      kx::Autopilot::set(false);
      return 2;
    }
  }
  if (!gm) {
    std::cerr << "korvantix: the level scene went away before the level ended\n";
    kx::Autopilot::set(false);
    return 2;
  }
  double took = kx::game_time() - start;
  bool won = gm->CurrentGameState == GameManager::GameStates::At_LC;
  kx::Autopilot::set(false);
  kx::Store& store = kx::prefs();
  int slot = LevelManager::level_slot(e.active_scene_name(), level);
  kx::Vec2 reward =
      LevelDetailsManager::myScript ? LevelDetailsManager::myScript->reward_of(slot) : kx::Vec2{};
  std::string stars = slot >= 0 && slot < static_cast<int>(MyGamePrefs::StarCount.size())
                          ? store.get_string(MyGamePrefs::StarCount[static_cast<size_t>(slot)])
                          : std::string();
  std::printf(
      "mission %d (%s, level %d): %s, kills %d, head-shots %d, accuracy %.0f%%, medals %d, coins %d, "
      "level time %.1f s\n",
      mission, scene.c_str(), level, won ? "won" : "failed", gm->TotalKills, gm->HeadShotCount, gm->Accuracy,
      won ? static_cast<int>(reward.x) : 0,
      won ? static_cast<int>(reward.y +
                             static_cast<float>(GameManager::kCoinsPerHeadShot * gm->HeadShotCount))
          : 0,
      took);
  std::printf(
      "store: missions unlocked %d, third-person levels unlocked %d, medals %d, coins %d, stars %d \"%s\"\n",
      store.get_int(Upgradepage::Totalmissionsunlocked), store.get_int(MyGamePrefs::UnlockedLevels),
      store.get_int(MyGamePrefs::TotalBadge), store.get_int(MyGamePrefs::TotalCash), slot + 1, stars.c_str());
  std::fflush(stdout);
  return won ? 0 : 1;
}
