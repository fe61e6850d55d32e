// The player's gunfire in a third-person level: a zone without the sniper soldiers' Hitbox
// belongs to an enemy that takes the gun's damage through ApplyDamage(amount, ValueFrom),
// 0 on the body and 1 on the head, so head-shots count.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/WeaponManger.h"
#include "game/thirdperson/TargetDummy.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

TEST_F(LevelTest, AShotOnAnEnemysBodyOrHeadZoneDamagesItThroughItsOwnerAndCountsTheHeadShot) {
  struct Case {
    const char* zone;
    float health;
    int damage;
    float left;
    int kills, head_shots;
  };
  for (Case c : {Case{"Hitbox", 100, 30, 70, 0, 0}, Case{"Hitbox", 20, 30, -10, 1, 0},
                 Case{"Neckhead", 20, 30, -10, 1, 1}, Case{"Untagged", 20, 30, 20, 0, 0}}) {
    TearDown();
    SetUp();
    load(controller(1) + R"(,
      {"name": "Eye"},
      {"name": "Gun", "components": [{"type": "WeaponManger", "MagazineSize": 10, "Is_ReadyToFire": true,
                                      "Camerobj": {"ref": "Eye"}}]},
      {"name": "Enemy", "position": [0, 0, 10], "components": [{"type": "TargetDummy", "fire_interval": 0}],
       "children": [{"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 1]}]}]})");
    Object* zone = eng().find_path("Enemy/Zone");
    zone->set_tag(c.zone);
    auto* enemy = eng().find("Enemy")->get_component<TargetDummy>();
    enemy->health = c.health;
    auto* gun = eng().find("Gun")->get_component<WeaponManger>();
    gun->Applydamagevalue = c.damage;
    frames(1);
    gun->Firenow();
    EXPECT_FLOAT_EQ(enemy->health, c.left) << c.zone;
    EXPECT_EQ(gm().TotalKills, c.kills) << c.zone;
    EXPECT_EQ(gm().HeadShotCount, c.head_shots) << c.zone;
    EXPECT_EQ(UIcontrol::Noofheadshots, c.zone == std::string("Neckhead") ? 1 : 0) << c.zone;
    EXPECT_EQ(gm().ShootedBulletCount, 1);
  }
}

}  // namespace
}  // namespace kx::testing
