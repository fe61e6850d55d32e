// The built-in player against tanks and gun trucks, which only blasts hurt: it throws fire
// bottles at them (which it keeps for them), and grenades once the bottles are gone.
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/physics/queries.h"
#include "engine/scene/camera.h"
#include "engine/store/store.h"
#include "game/autopilot/autopilot_soldier.h"
#include "game/progress/MyGamePrefs.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/TPS_Controls.h"

namespace {

// Units: a vehicle this near is thrown at; the levels' bottles reach 25 and grenades 35, and
// nearer than the nearest the thrower would be inside the blast.
constexpr float kBottleFarthest = 22;
constexpr float kGrenadeFarthest = 30;
constexpr float kThrowNearest = 7;
constexpr float kVehicleHeight = 0.8f;  // aim this far above the vehicle's origin, at its side

bool is_vehicle(const kx::Object& o) {
  return o.compare_tag("Panzer") || o.compare_tag("GunTruck_Ammo");
}

bool part_of(const kx::Object* o, const kx::Object* root) {
  for (; o; o = o->parent_object())
    if (o == root) return true;
  return false;
}

// A throwable of the store that its manager has ready: its manager, else null.
kx::Component* ready(const char* manager, const char* flag, const std::string& count_key) {
  kx::Component* m = Peers::instance(manager, "myScript");
  if (!m || kx::prefs().get_int(count_key) <= 0) return nullptr;
  kx::Value v = Peers::get(m, flag);
  return v.kind == kx::Value::Kind::Bool && v.boolean ? m : nullptr;
}

bool in_flight(const char* manager, const char* flag) {
  kx::Value v = Peers::get(Peers::instance(manager, "myScript"), flag);
  return v.kind == kx::Value::Kind::Bool && !v.boolean;
}

}  // namespace

bool AutopilotSoldier::fight_vehicle() {
  Level_Info* waves = Level_Info::myScript.get();
  TPS_Controls* tps = TPS_Controls::Obj.get();
  kx::Camera* cam = kx::Camera::main();
  if (!waves || !tps || !cam) return false;
  if (bottles_thrown > 0 && in_flight("FireBottleManager", "Is_FireBottleReady")) {
    push(0);
    hold_fire(false);
    aim_at(throw_at_);
    activity = "throwing";
    return true;
  }
  const kx::Vec3 me = (tps->Character ? tps->Character->transform() : tps->transform()).position();
  kx::Object* target = nullptr;
  float best = 0;
  for (const auto& h : waves->Enemies_in_Wave) {
    kx::Object* e = h.get();
    if (!e || !e->active_in_hierarchy() || !is_vehicle(*e)) continue;
    const float d = kx::distance(me, e->transform().position());
    if (d < kThrowNearest || d > kGrenadeFarthest || (target && d >= best)) continue;
    target = e;
    best = d;
  }
  if (!target) return false;
  const kx::Vec3 point = target->transform().position() + kx::Vec3{0, kVehicleHeight, 0};
  const kx::Vec3 from = cam->transform().position();
  kx::RaycastHit hit;
  const kx::Vec3 d = point - from;
  if (!kx::physics::raycast(from, d, hit, d.length() + 2, kx::kAllLayers, kx::QueryTriggers::Ignore) ||
      !part_of(hit.object, target))
    return false;  // out of sight: on as against any enemy
  const bool bottle = best <= kBottleFarthest &&
                      ready("FireBottleManager", "Is_FireBottleReady", MyGamePrefs::TotalFireBottles);
  const bool grenade = !bottle && ready("GrenadeManager", "Is_GrenadeReady", MyGamePrefs::TotalGrenades);
  if (!bottle && !grenade) return false;
  push(0);
  hold_fire(false);
  activity = "aiming";
  if (!aim_at(point)) return true;
  if (!tap("PlayAreaManager", bottle ? "Btn_FireBotttleCall" : "Btn_GrenadeCall")) return false;
  ++(bottle ? bottles_thrown : grenades_thrown);
  throw_until_ = kx::game_time() + kThrowAimSeconds;
  throw_at_ = point;
  activity = "throwing";
  return true;
}
