/*
 * Carries out the bullet's one contact: hit retires the bullet first, then uses the tag of the
 * object it met to set off a barrel or mine, or to take health from the player.
 */
#include "game/vehicles/VehicleAmmoBullet.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "game/explosives/BarrelManager.h"
#include "game/explosives/LandMineManager.h"
#include "game/thirdperson/PlayerManager.h"

void VehicleAmmoBullet::on_create() {
  myScript = this;
}

void VehicleAmmoBullet::hit(kx::Collider& other) {
  // After this the code touches only the other object and global services, not the bullet's own
  // members.
  Disable_Bullet();
  kx::Object& o = other.object();
  const std::string& tag = o.tag();
  // A substring match, so a longer tag that contains "Barrel_Exp" counts too; the player's tag
  // below must match exactly.
  if (tag.find("Barrel_Exp") != std::string::npos) {
    if (BarrelManager* barrel = o.get_component<BarrelManager>())
      barrel->Explosion_Call();
    else
      kx::log_error(o.path() + " is tagged \"" + tag + "\" but has no BarrelManager");
  }
  if (tag.find("LandMine_Exp") != std::string::npos) {
    if (LandMineManager* mine = o.get_component<LandMineManager>())
      mine->Explosion_Call();
    else
      kx::log_error(o.path() + " is tagged \"" + tag + "\" but has no LandMineManager");
  }
  // The handle may yield null, which the condition below tests before it reads the health.
  PlayerManager* player = PlayerManager::myScript.get();
  if (tag == "Player" && player && player->PlayerHealth > 0) {
    kx::log_info("----GunTruck Shooting Player");
    player->PlayerDamage(kx::engine().random().range(0, 1));
  }
}

KX_COMPONENT(VehicleAmmoBullet) {
  t.static_field("myScript", &VehicleAmmoBullet::myScript);
  t.field("BulletSpeed", &VehicleAmmoBullet::BulletSpeed);
  t.field("BulletRange", &VehicleAmmoBullet::BulletRange);
  t.op("Disable_Bullet", &VehicleAmmoBullet::Disable_Bullet);
}
