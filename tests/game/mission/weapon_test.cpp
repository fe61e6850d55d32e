// WeaponManger: the rate limit, the magazine and what a shot's ray meets.
#include <gtest/gtest.h>

#include "game/mission/Hitbox.h"
#include "game/mission_ai/AIbehaviour.h"
#include "tests/game/mission/mission_fixture.h"

namespace kx::testing {
namespace {

class Weapon : public MissionTest {
 protected:
  // Holds the trigger for `n` frames: one firing attempt per frame, as the soldier makes.
  void hold(int n) {
    for (int i = 0; i < n; ++i) {
      gun->Call_Fire();
      frames(1);
    }
  }
};

TEST_F(Weapon, HeldFireAtSixtyFramesASecondGivesTenShotsASecond) {
  make_gun(1000);
  hold(60);
  EXPECT_EQ(gun->FiredBullets, 10);
  hold(120);
  EXPECT_EQ(gun->FiredBullets, 30);
}

TEST_F(Weapon, AfterAPauseTheNextShotIsImmediateAndTheFollowingAreSpacedAgain) {
  make_gun(1000);
  hold(30);
  ASSERT_EQ(gun->FiredBullets, 5);
  seconds(2);
  gun->Call_Fire();
  EXPECT_EQ(gun->FiredBullets, 6);  // no waiting after the pause
  hold(1);
  // No burst to catch up on the missed time: the next shot waits its 0.1 s.
  hold(5);
  EXPECT_EQ(gun->FiredBullets, 6);
  hold(1);
  EXPECT_EQ(gun->FiredBullets, 7);
}

TEST_F(Weapon, TheLastRoundOfTheMagazineAsksTheSoldierToReloadHitOrMiss) {
  for (bool hits : {true, false}) {
    SCOPED_TRACE(hits ? "hit" : "miss");
    TearDown();
    SetUp();
    make_player();
    make_gun(5);
    if (hits) target("Untagged");
    frames(1);
    for (int i = 0; i < 4; ++i) {
      gun->Firenow();
      frames(10);
    }
    EXPECT_FALSE(player->IsReloading);
    EXPECT_FALSE(gun->is_invoking("FiringTrue"));
    gun->Firenow();
    EXPECT_TRUE(player->IsReloading);
    // A miss that empties the magazine leaves the re-arming to the refill.
    EXPECT_EQ(gun->is_invoking("FiringTrue"), hits);
    seconds(2.6);
    EXPECT_FALSE(player->IsReloading);
    EXPECT_EQ(gun->FiredBullets, 0);
  }
}

TEST_F(Weapon, AHeadZoneCountsAHeadShotEvenWithoutAHitbox) {
  make_gun();
  struct Case {
    const char* tag;
    int headshots;
  };
  for (Case c : {Case{"Neckhead", 1}, Case{"Hitbox", 0}, Case{"Untagged", 0}, Case{"Enemy", 0}}) {
    UIcontrol::Noofheadshots = 0;
    Object* o = target(c.tag);
    frames(1);
    gun->Firenow();
    EXPECT_EQ(UIcontrol::Noofheadshots, c.headshots) << c.tag;
    eng().destroy(o);
    frames(1);
  }
}

TEST_F(Weapon, OnlyALivingSoldiersHeadCountsAHeadShot) {
  make_gun();
  gun->Applydamagevalue = 40;
  // A soldier of 100 health whose head zone (multiplier 1) straddles the shot line.
  Object* head = target("Neckhead");
  auto* soldier = Object::create("Soldier")->add_component<AIbehaviour>();
  auto* zone = head->add_component<Hitbox>();
  zone->_CurrentAIbehaviour = soldier;
  frames(1);
  struct Shot {
    bool dead_before;
    int headshots_after;
  };
  // Three shots kill (40, 80, 120 damage); the two into the fallen head count nothing.
  for (Shot s : {Shot{false, 1}, Shot{false, 2}, Shot{false, 3}, Shot{true, 3}, Shot{true, 3}}) {
    ASSERT_EQ(soldier->IsDead, s.dead_before);
    gun->Firenow();
    EXPECT_EQ(UIcontrol::Noofheadshots, s.headshots_after);
  }
  EXPECT_EQ(UIcontrol::Noofenemieskilled, 1);
  // A head zone of no soldier still counts.
  zone->_CurrentAIbehaviour = nullptr;
  gun->Firenow();
  EXPECT_EQ(UIcontrol::Noofheadshots, 4);
}

TEST_F(Weapon, EachShotPlaysItsSoundAtARandomPitchBetween098And108) {
  make_gun();
  auto* src = gun->object().add_component<AudioSource>();
  gun->fireAudioSource = src;
  float last = -1;
  for (int i = 0; i < 5; ++i) {
    gun->Firenow();
    EXPECT_GE(src->pitch, 0.98f);
    EXPECT_LE(src->pitch, 1.08f + 1e-6f);
    EXPECT_NE(src->pitch, last);
    last = src->pitch;
  }
  eng().random().queue(0.5);
  gun->Firenow();
  EXPECT_FLOAT_EQ(src->pitch, 1.03f);
}

TEST_F(Weapon, TheMuzzleFlashShowsFromTheShotUntilTheGunIsReady) {
  make_gun();
  Object* flash = Object::create("Flash");
  gun->Muzzleflareobj = flash;
  frames(1);
  EXPECT_FALSE(flash->active_self());
  gun->Firenow();
  EXPECT_TRUE(flash->active_self());
  seconds(0.1);
  EXPECT_FALSE(flash->active_self());
  EXPECT_TRUE(gun->Is_ReadyToFire);
}

TEST_F(Weapon, TheThirdPersonEntryCoolsTheGunUntilItIsReadyAgain) {
  make_gun(2);
  frames(1);
  gun->Firing();
  EXPECT_FALSE(gun->Is_ReadyToFire);
  EXPECT_EQ(gun->FiredBullets, 1);
  seconds(0.1);
  EXPECT_TRUE(gun->Is_ReadyToFire);
  gun->Firing();
  seconds(0.2);
  gun->Firing();  // the magazine is used up: no shot without a refill
  EXPECT_EQ(gun->FiredBullets, 2);
  gun->MagazineFill();
  EXPECT_EQ(gun->FiredBullets, 0);
  EXPECT_FALSE(gun->Is_ReadyToFire);
  seconds(1.05);
  EXPECT_TRUE(gun->Is_ReadyToFire);
}

TEST_F(Weapon, ASniperGunGivesTheSoldierItsScopeAndFieldOfView) {
  make_controller();
  ui->Allsniperscopes = {Sprite::add("Scope test 0", {8, 8}), Sprite::add("Scope test 1", {8, 8})};
  ui->Zoombutton = Object::create("Zoom");
  ui->Zoombutton->set_active(false);
  make_player();
  make_gun();
  gun->Is_Sniper = true;
  gun->Fieldofviewvalue = 18;
  gun->Scopeindexvalue = 1;
  frames(1);
  EXPECT_TRUE(player->Issnipergun);
  EXPECT_EQ(player->Zoomfieldofviewvalue, 18);
  EXPECT_TRUE(ui->Zoombutton->active_self());
  EXPECT_EQ(ui->Sniperscope->sprite, ui->Allsniperscopes[1]);
}

}  // namespace
}  // namespace kx::testing
