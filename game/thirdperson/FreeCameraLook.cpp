/*
 * Turns touchpad movement into the heading and tilt of a camera rig. on_update runs the chain each
 * frame: read_input fills x and y, smoothing gives smoothX and smoothY, and these add to lookAngle
 * and tiltAngle, from which the rotations are rebuilt. Position is handled apart from that, by
 * Follow in the physics step. The angles are the lasting state, so a rotation set on the rig from
 * elsewhere is overwritten at the next turn.
 */
#include "game/thirdperson/FreeCameraLook.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/touch_controls.h"
#include "engine/math/scalar.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/HelpManager.h"
#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/PlayAreaManager.h"
#include "game/thirdperson/TPS_Controls.h"

namespace {
// An unassigned pad, or an object without a touch control, reads as untouched.
kx::Vec2 pad_of(const kx::Handle<kx::Object>& o) {
  if (o)
    if (auto* pad = o->get_component<kx::TouchControl>()) return {pad->x, pad->y};
  return {};
}
}  // namespace

void FreeCameraLook::on_create() {
  // The base finds cam and pivot; without it pivot stays empty and a Player rig cannot tilt.
  Pivot::on_create();
  instance = this;
}

void FreeCameraLook::on_start() {
  FollowTarget::on_start();
  if (lockCursor) kx::log_info("FreeCameraLook: the cursor stays free in this build");
}

void FreeCameraLook::Follow(float deltaTime) {
  if (!target) return;
  // The share of the remaining gap covered in this step: moveSpeed 5 and a step of 0.02 s give
  // 0.1. The upper limit keeps a long step from overshooting the target.
  float k = std::clamp(moveSpeed * deltaTime, 0.0f, 1.0f);
  transform().set_position(kx::lerp(transform().position(), target->transform().position(), k));
}

void FreeCameraLook::WiggleCrosshairAndCamera(float kickback) {
  offsetY = kickback;
}

void FreeCameraLook::read_input() {
  TPS_Controls* tps = TPS_Controls::Obj.get();
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  bool firing = area && area->Is_OnFireButton;
  kx::Vec2 v;
  // With Mobile controls, a fire stick at exactly (0, 0) hands over to the swipe pad, so the view
  // can still be turned while firing. With other control types the resting stick is used as it is.
  if (tps && tps->Controls == TPS_Controls::ControlsType::Mobile) {
    kx::Vec2 fire = pad_of(Swipe_JoyStick2);
    v = firing && (fire.x != 0 || fire.y != 0) ? fire : pad_of(Swipe_JoyStick);
  } else {
    v = firing ? pad_of(Swipe_JoyStick2) : pad_of(Swipe_JoyStick);
  }
  x = v.x;
  y = v.y;
}

void FreeCameraLook::on_update() {
  // The angles and smoothing state are kept, so turning resumes from where it stopped.
  if (!Enablecamnow) return;
  float dt = kx::delta_time();
  // Both offsets shrink by one unit per second: a kickback of 0.5 is gone after half a second.
  offsetX = kx::move_towards(offsetX, 0, dt);
  offsetY = kx::move_towards(offsetY, 0, dt);
  read_input();
  if (turnsmoothing > 0) {
    smoothX = kx::smooth_damp(smoothX, x, smoothXvelocity, turnsmoothing, dt);
    smoothY = kx::smooth_damp(smoothY, y, smoothYvelocity, turnsmoothing, dt);
  } else {
    smoothX = x;
    smoothY = y;
  }
  if (PlayerType == PlayerTypes::Player) {
    lookAngle += smoothX * turnSpeed;
    // The minus sign makes upward input lower the angle. With the default limits the tilt stays
    // within -45 to 75.
    tiltAngle = std::clamp(tiltAngle - smoothY * turnSpeed, -tiltMin, tiltMax);
    kx::Quat turn = kx::Quat::euler(0, lookAngle, 0);
    // Soldier and rig take only the heading; the tilt goes to the pivot, so the soldier stays
    // upright.
    if (target) target->transform().set_rotation(turn);
    transform().set_rotation(turn);
    if (pivot) pivot->transform().set_local_rotation(kx::Quat::euler(tiltAngle, 0, 0));
    HelpManager* help = HelpManager::myScript.get();
    LevelManager* levels = LevelManager::myScript.get();
    // For a level heading of 90 the hint ends once lookAngle reaches 105.
    if (help && help->Is_SwipeToRotHelp && levels && levels->CurrentLevelPos &&
        lookAngle >= levels->CurrentLevelPos->transform().euler_angles().y + kSwipeHintDegrees)
      help->HideHelp_SwipeRotate();
  } else {
    kx::Object* parent = object().parent_object();
    kx::Component* gun = parent ? parent->get_component("VulcanManager") : nullptr;
    // With no parent or no gun component, gun is null and the read yields none, so the rig holds
    // still.
    kx::Value manned = Peers::get(gun, "Is_VulcanActive");
    if (manned.kind == kx::Value::Kind::Bool && manned.boolean) {
      lookAngle = std::clamp(lookAngle + smoothX * turnSpeed, -lookMin, lookMax);
      tiltAngle = std::clamp(tiltAngle - smoothY * turnSpeed, -tiltMin, tiltMax);
      // Here one rotation carries both angles, and the pivot is left alone.
      kx::Quat turn = kx::Quat::euler(tiltAngle, lookAngle, 0);
      if (target) target->transform().set_rotation(turn);
      transform().set_rotation(turn);
    }
  }
  // Tests the raw input, not the smoothed one: with the default 0.2, an x of 0.3 drops the recoil
  // at once.
  if (x < -crosshairOffsetWiggle || x > crosshairOffsetWiggle || y < -crosshairOffsetWiggle ||
      y > crosshairOffsetWiggle)
    offsetY = 0;
}

KX_ENUM(FreeCameraLook::PlayerTypes, "Player", "VulcanGun");

KX_COMPONENT(FreeCameraLook) {
  t.static_field("instance", &FreeCameraLook::instance);
  // The fields inherited from FollowTarget and Pivot are listed by hand, as no base is registered;
  // a new one there needs a line here.
  t.field("target", &FreeCameraLook::target);
  t.field("autoTargetPlayer", &FreeCameraLook::autoTargetPlayer);
  t.field("cam", &FreeCameraLook::cam);
  t.field("pivot", &FreeCameraLook::pivot);
  t.field("lastTargetPosition", &FreeCameraLook::lastTargetPosition);
  t.field("PlayerType", &FreeCameraLook::PlayerType);
  t.field("moveSpeed", &FreeCameraLook::moveSpeed);
  t.field("turnSpeed", &FreeCameraLook::turnSpeed);
  t.field("turnsmoothing", &FreeCameraLook::turnsmoothing);
  t.field("tiltMax", &FreeCameraLook::tiltMax);
  t.field("tiltMin", &FreeCameraLook::tiltMin);
  t.field("lookMin", &FreeCameraLook::lookMin);
  t.field("lookMax", &FreeCameraLook::lookMax);
  t.field("lockCursor", &FreeCameraLook::lockCursor);
  t.field("lookAngle", &FreeCameraLook::lookAngle);
  t.field("tiltAngle", &FreeCameraLook::tiltAngle);
  t.field("smoothX", &FreeCameraLook::smoothX);
  t.field("smoothY", &FreeCameraLook::smoothY);
  t.field("smoothXvelocity", &FreeCameraLook::smoothXvelocity);
  t.field("smoothYvelocity", &FreeCameraLook::smoothYvelocity);
  t.field("crosshairOffsetWiggle", &FreeCameraLook::crosshairOffsetWiggle);
  t.field("Swipe_JoyStick", &FreeCameraLook::Swipe_JoyStick);
  t.field("Swipe_JoyStick2", &FreeCameraLook::Swipe_JoyStick2);
  t.field("x", &FreeCameraLook::x);
  t.field("y", &FreeCameraLook::y);
  t.field("Enablecamnow", &FreeCameraLook::Enablecamnow);
  t.field("offsetX", &FreeCameraLook::offsetX);
  t.field("offsetY", &FreeCameraLook::offsetY);
  t.op("Follow", &FreeCameraLook::Follow);
  t.op("WiggleCrosshairAndCamera", &FreeCameraLook::WiggleCrosshairAndCamera);
}
