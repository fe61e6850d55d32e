/*
 * Turns a trigger pull into a shot. Firing checks the magazine and passes on to Call_Fire, which
 * limits the rate, and Firenow casts the ray, deals the damage and starts the effects. FiringTrue
 * ends the cycle by marking the gun ready and hiding the flash, and MagazineFill starts a new
 * magazine. The third-person player, sounds, help and game manager are reached by name through
 * Peers, and each step is skipped when its peer is absent, so the same gun works in both kinds of
 * mission.
 */
#include "game/mission/WeaponManger.h"

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/physics/queries.h"
#include "engine/physics/rigidbody.h"
#include "game/mission/Hitbox.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIChopper.h"
#include "game/progress/Counters.h"
#include "game/shared/Peers.h"

namespace {
using State = WeaponManger::TpsState;
// A PlayerState that is not a number gives -1, which matches no TpsState, so the player then
// counts as neither firing nor reloading.
State tps_state(kx::Component* tps) {
  kx::Value v = Peers::get(tps, "PlayerState");
  return static_cast<State>(v.kind == kx::Value::Kind::Number ? static_cast<int>(v.number) : -1);
}
}  // namespace

void WeaponManger::on_create() {
  myScript = this;
}

void WeaponManger::on_start() {
  _Poolmanagerobj = Poolmanager::Obj;
  if (Playercontrol* p = Playercontrol::Obj.get()) {
    // The player gets the gun's kind and zoom first, and only then is SetPlayeranim called.
    p->Issnipergun = Is_Sniper;
    p->Zoomfieldofviewvalue = Fieldofviewvalue;
    p->SetPlayeranim();
    if (Is_Sniper) {
      if (UIcontrol* ui = UIcontrol::Obj.get()) {
        if (ui->Zoombutton) ui->Zoombutton->set_active(true);
        // A scope index outside the list leaves the scope image with the sprite it already has.
        if (ui->Sniperscope && Scopeindexvalue >= 0 &&
            Scopeindexvalue < static_cast<int>(ui->Allsniperscopes.size()))
          ui->Sniperscope->sprite = ui->Allsniperscopes[static_cast<size_t>(Scopeindexvalue)];
      }
    }
  }
  if (Muzzleflareobj) Muzzleflareobj->set_active(false);
}

void WeaponManger::ask_third_person_reload(bool skip_when_firing) {
  kx::Component* tps = Peers::instance("TPS_Controls", "Obj");
  if (!tps) return;
  State s = tps_state(tps);
  if (s == State::Reloading || s == State::CrouchReloading) return;
  if (skip_when_firing && (s == State::CrouchFiring || s == State::Firing)) return;
  // The argument is 2 for the two crouched states that get this far and 1 for every other state.
  Peers::call(tps, "ReloadCall_In",
              {kx::Value::of((s == State::CrouchFiring || s == State::Crouch) ? 2 : 1)});
}

void WeaponManger::Firing() {
  // Is_ReadyToFire stays false until FiringTrue runs. Neither Firing nor Call_Fire tests it, so a
  // caller that wants to wait for the gun has to look at it.
  Is_ReadyToFire = false;
  if (kx::Component* sounds = Peers::instance("SoundsManager", "myScript")) {
    kx::Value bullet = Peers::get(sounds, "Sound_Bullet");
    if (bullet.object)
      if (auto* src = bullet.object->get_component<kx::AudioSource>())
        kx::play_clip_at_point(src->clip, transform().position(), 1);
  }
  if (kx::Component* help = Peers::instance("HelpManager", "myScript")) {
    kx::Value showing = Peers::get(help, "Is_FireHelp");
    if (showing.kind == kx::Value::Kind::Bool && showing.boolean) Peers::call(help, "HideHelp_Fire");
  }
  if (FiredBullets < MagazineSize) {
    kx::Component* tps = Peers::instance("TPS_Controls", "Obj");
    // The delayed shot still goes through Call_Fire, so the rate limit is tested when the shot
    // leaves, not when the trigger is pulled.
    if (tps && tps_state(tps) == State::CrouchFiring)
      invoke("Call_Fire", kCrouchFireDelay);
    else
      Call_Fire();
  } else {
    ask_third_person_reload(true);
  }
}

void WeaponManger::Call_Fire() {
  double now = kx::game_time();
  if (!kx::time_reached(nextTime)) return;
  Firenow();
  // Adding to the old due time keeps small delays from piling up: with sendRate 0.1 and a shot due
  // at 5.00 but fired at 5.03, the next is due at 5.10. After a long pause, say a shot at 9.00,
  // 5.10 is already past, so the next is due at 9.10.
  nextTime += sendRate;
  if (kx::time_reached(nextTime)) nextTime = now + sendRate;
}

// With a null rotation the effect keeps the rotation it already has.
void WeaponManger::place_pool_effect(int entry, kx::Vec3 at, const kx::Quat* rotation) {
  Poolmanager* pool = _Poolmanagerobj.get();
  if (!pool) return;
  kx::Object* effect = pool->GetPoolobject(entry).get();
  if (!effect) return;  // the entry is used up
  effect->transform().set_position(at);
  if (rotation) effect->transform().set_rotation(*rotation);
}

// Fires without any rate or magazine check, so calling it directly bypasses both. The bullet is
// counted even when the ray meets nothing or there is no camera object.
void WeaponManger::Firenow() {
  ++FiredBullets;
  if (kx::Component* gm = Peers::instance("GameManager", "myScript")) {
    kx::Value n = Peers::get(gm, "ShootedBulletCount");
    if (n.kind == kx::Value::Kind::Number)
      Peers::set(gm, "ShootedBulletCount", kx::Value::of(n.as_int() + 1));
  }

  kx::RaycastHit hit;
  bool hit_something = false;
  if (Camerobj) {
    const kx::Transform& eye = Camerobj->transform();
    hit_something = kx::physics::raycast(eye.position(), eye.forward(), hit, kRange, kx::kAllLayers);
  }
  if (hit_something && hit.object) {
    kx::Object& o = *hit.object;
    if (o.compare_tag("Hitbox") || o.compare_tag("Neckhead")) {
      Hitbox* zone = o.get_component<Hitbox>();
      // The head of a soldier already down counts no head-shot (it would count every shot
      // into the fallen body); a head zone of no soldier still counts.
      bool living = !(zone && zone->is_on_dead_soldier());
      // The living test above has to come before the damage, so that a head shot that kills still
      // counts. The direction passed on is the gun's own forward, not the camera's.
      if (zone)
        zone->Applydamage(Applydamagevalue, transform().forward(), hit.rigidbody);
      else if (kx::Component* enemy = Peers::find_upwards(&o, "ApplyDamage", 2))
        Peers::call(enemy, "ApplyDamage",
                    {kx::Value::of(Applydamagevalue), kx::Value::of(o.compare_tag("Neckhead") ? 1 : 0)});
      if (o.compare_tag("Neckhead") && living)
        UIcontrol::Noofheadshots = Counters::add(UIcontrol::Noofheadshots, 1, "UIcontrol.Noofheadshots");
      place_pool_effect(0, hit.point, nullptr);
    }
    if (o.compare_tag("Helicopter")) {
      // CheckHealth takes no amount: the helicopter subtracts its own Reducehealth, and
      // Applydamagevalue plays no part.
      if (AIChopper* chopper = AIChopper::Obj.get())
        chopper->CheckHealth();
      else if (kx::Component* aircraft = Peers::find_upwards(&o, "ApplyDamage", 1))
        Peers::call(aircraft, "ApplyDamage", {kx::Value::of(Applydamagevalue)});
    }
    if (o.compare_tag("Untagged")) {
      kx::Quat up_along_normal = kx::Quat::from_to(kx::Vec3::up(), hit.normal);
      place_pool_effect(1, hit.point, &up_along_normal);
    }
  }

  // With MagazineSize 5 the fifth shot brings FiredBullets to 5 and asks for the reload at once,
  // without waiting for another trigger pull. The false lets the request through although the
  // third-person player may still be in a firing state.
  bool used_up = FiredBullets >= MagazineSize;
  if (used_up) {
    ask_third_person_reload(false);
    if (Playercontrol* p = Playercontrol::Obj.get()) p->Reloadnow();
  }
  if (hit_something || !used_up) invoke("FiringTrue", BulletDelay);

  if (fireAudioSource) {
    fireAudioSource->clip = fireSound;
    fireAudioSource->pitch = 0.98f + 0.1f * kx::random().value();
    fireAudioSource->play();
  }
  if (!Ismuzzleflareshown && Muzzleflareobj) {
    Muzzleflareobj->set_active(true);
    Ismuzzleflareshown = true;
  }
  if (Playercontrol* p = Playercontrol::Obj.get()) p->SetCamShootanimnow();
}

void WeaponManger::FiringTrue() {
  Is_ReadyToFire = true;
  if (Ismuzzleflareshown) {
    if (Muzzleflareobj) Muzzleflareobj->set_active(false);
    Ismuzzleflareshown = false;
  }
}

// The count is cleared at once, but the gun is marked ready only kRefillReady seconds later.
void WeaponManger::MagazineFill() {
  FiredBullets = 0;
  invoke("FiringTrue", kRefillReady);
}

KX_COMPONENT(WeaponManger) {
  t.static_field("myScript", &WeaponManger::myScript);
  t.field("MagazineSize", &WeaponManger::MagazineSize);
  t.field("BulletDelay", &WeaponManger::BulletDelay);
  t.field("sendRate", &WeaponManger::sendRate);
  t.field("Applydamagevalue", &WeaponManger::Applydamagevalue);
  t.field("Is_Sniper", &WeaponManger::Is_Sniper);
  t.field("Fieldofviewvalue", &WeaponManger::Fieldofviewvalue);
  t.field("Scopeindexvalue", &WeaponManger::Scopeindexvalue);
  t.field("WeaponType", &WeaponManger::WeaponType);
  t.field("Camerobj", &WeaponManger::Camerobj);
  t.field("Muzzleflareobj", &WeaponManger::Muzzleflareobj);
  t.field("fireSound", &WeaponManger::fireSound);
  t.field("fireAudioSource", &WeaponManger::fireAudioSource);
  t.field("BulletLine", &WeaponManger::BulletLine);
  t.field("Is_ReadyToFire", &WeaponManger::Is_ReadyToFire);
  t.field("FiredBullets", &WeaponManger::FiredBullets);
  t.field("nextTime", &WeaponManger::nextTime);
  t.field("Ismuzzleflareshown", &WeaponManger::Ismuzzleflareshown);
  t.field("_Poolmanagerobj", &WeaponManger::_Poolmanagerobj);
  t.op("Firing", &WeaponManger::Firing);
  t.op("Call_Fire", &WeaponManger::Call_Fire);
  t.op("Firenow", &WeaponManger::Firenow);
  t.op("FiringTrue", &WeaponManger::FiringTrue);
  t.op("MagazineFill", &WeaponManger::MagazineFill);
}
