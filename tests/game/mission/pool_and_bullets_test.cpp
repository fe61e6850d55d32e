// The pool, enemy bullets, hit zones and grenades, on small levels built in code with the
// game's own templates.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/physics/physics.h"
#include "game/mission/Bulletscript.h"
#include "game/mission/Grenade.h"
#include "game/mission/Hitbox.h"
#include "game/mission/Levelshandler.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission_ai/AIbehaviour.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class Enemies : public EngineTest {
 protected:
  Poolmanager* make_pool(int entry, const std::string& tmpl, int maximum) {
    pool = Object::create("Pool")->add_component<Poolmanager>();
    pool->Allbulletobjects.resize(16, TypeofBullets{"", 0, {}});
    pool->Allbulletobjects[static_cast<size_t>(entry)] = TypeofBullets{tmpl, maximum, {}};
    return pool;
  }
  // The sniper player: a capsule tagged "Player" standing at the origin.
  Playercontrol* make_player() {
    Object* o = Object::create("Player");
    o->set_tag("Player");
    auto* c = o->add_component<CapsuleCollider>();
    c->set_center({0, 1, 0});
    c->set_radius(0.4f);
    c->set_height(2);
    player = o->add_component<Playercontrol>();
    return player;
  }
  // A bullet from the pool, `ahead` units before the player's collider, flying at it.
  Object* bullet_at(float ahead) {
    Object* b = pool->GetPoolobject(Poolmanager::kEnemyBullet).get();
    b->transform().set_position({0, 1, -0.4f - ahead});
    b->transform().set_rotation(Quat::identity());
    return b;
  }
  Poolmanager* pool = nullptr;
  Playercontrol* player = nullptr;
};

TEST_F(Enemies, AnEntryOfThreeCreatesThreeThenHandsOutOnlyRetiredCopies) {
  make_pool(2, "Enemybullet", 3);
  std::vector<Object*> made;
  for (int i = 0; i < 3; ++i) made.push_back(pool->GetPoolobject(2).get());
  for (Object* o : made) ASSERT_NE(o, nullptr);
  EXPECT_NE(made[0], made[1]);
  EXPECT_NE(made[1], made[2]);
  EXPECT_EQ(pool->GetPoolobject(2).get(), nullptr);
  EXPECT_EQ(pool->Allbulletobjects[2].Objectpool.size(), 3u);
  made[1]->set_active(false);
  EXPECT_EQ(pool->GetPoolobject(2).get(), made[1]);
  EXPECT_TRUE(made[1]->active_self());
  EXPECT_EQ(pool->GetPoolobject(2).get(), nullptr);
  EXPECT_EQ(pool->Allbulletobjects[2].Objectpool.size(), 3u);
}

TEST_F(Enemies, AMissingEntryOrTemplateHandsOutNothing) {
  make_pool(2, "No such template", 3);
  EXPECT_EQ(pool->GetPoolobject(2).get(), nullptr);
  EXPECT_EQ(pool->GetPoolobject(7).get(), nullptr);
  EXPECT_EQ(pool->GetPoolobject(99).get(), nullptr);
  EXPECT_EQ(pool->GetPoolobject(-1).get(), nullptr);
}

TEST_F(Enemies, ABulletFourUnitsOutHurtsOnItsFirstStepOneTwentyOutNeedsSeveral) {
  struct Case {
    float ahead;
    int steps;  // physics steps until the hit: 2 units each, then a 5-unit look ahead
  };
  for (Case c : {Case{4, 1}, Case{6.9f, 1}, Case{7.1f, 2}, Case{20, 8}}) {
    TearDown();
    SetUp();
    make_pool(Poolmanager::kEnemyBullet, "Enemybullet", 5);
    make_player();
    Object* b = bullet_at(c.ahead);
    frames(1);  // starts the components; the bullet steps from the next physics step on
    float z0 = b->transform().position().z;
    int steps = 0;
    while (b->active_self() && steps < 20) {
      float before = b->transform().position().z;
      eng().frame(fixed_delta_time());
      ++steps;
      if (b->active_self()) {
        EXPECT_NEAR(b->transform().position().z - before, Bulletscript::kStep, 1e-4);
      }
    }
    EXPECT_EQ(steps, c.steps) << c.ahead;
    EXPECT_FLOAT_EQ(player->Health, 99) << c.ahead;
    EXPECT_GT(b->transform().position().z, z0);
  }
}

TEST_F(Enemies, ABulletThatMeetsAWallLeavesAnImpactMarkAndRetires) {
  make_pool(Poolmanager::kEnemyBullet, "Enemybullet", 5);
  pool->Allbulletobjects[Poolmanager::kImpact] = TypeofBullets{"Impacteffect", 2, {}};
  make_player();
  Object* wall = Object::create("Wall");
  wall->transform().set_position({0, 1, -5});
  wall->add_component<BoxCollider>()->set_size({4, 4, 1});
  Object* b = bullet_at(10);
  frames(10);
  EXPECT_FALSE(b->active_self());
  EXPECT_FLOAT_EQ(player->Health, 100);
  ASSERT_EQ(pool->Allbulletobjects[Poolmanager::kImpact].Objectpool.size(), 1u);
  Object* mark = pool->Allbulletobjects[Poolmanager::kImpact].Objectpool[0].get();
  EXPECT_NEAR(mark->transform().position().z, -5.5f, 1e-3);
  EXPECT_NEAR(angle_between(mark->transform().forward(), {0, 0, -1}), 0, 0.5f);
}

TEST_F(Enemies, AHeadZoneMultipliesTheShotAndItsOwnBodyWins) {
  Object* s = Object::create("Soldier");
  auto* soldier = s->add_component<AIbehaviour>();
  soldier->Healthvalue = 100;
  Object* head = Object::create("Head", &s->transform());
  auto* rb = head->add_component<Rigidbody>();
  rb->set_kinematic(true);
  head->add_component<SphereCollider>();
  auto* zone = head->add_component<Hitbox>();
  zone->_CurrentAIbehaviour = soldier;
  zone->Multiplier = 3;
  frames(1);
  zone->Applydamage(10, {0, 0, 1}, nullptr);
  EXPECT_FLOAT_EQ(soldier->Healthvalue, 70);
  // The killing hit pushes the zone's own body along the shot, one frame later.
  soldier->Ragdollobjects = {rb};
  zone->Applydamage(30, {0, 0, 1}, nullptr);
  EXPECT_TRUE(soldier->IsDead);
  EXPECT_FALSE(rb->is_kinematic());
  EXPECT_NEAR(rb->velocity().z, 0, 1e-4);
  frames(1);
  EXPECT_GT(rb->velocity().z, 1);
}

TEST_F(Enemies, AGrenadeGoesOffInTheFirstFrameAtOrAfterItsFuseExactlyOnce) {
  make_pool(Poolmanager::kGrenadeExplosion, "Grenadeexplosion", 2);
  Object* crate = Object::create("Crate");
  crate->transform().set_position({2, 0.5f, 0});
  crate->add_component<BoxCollider>();
  auto* crate_body = crate->add_component<Rigidbody>();
  crate_body->set_use_gravity(false);
  Object* g = Object::create("Grenade");
  g->transform().set_position({0, 0.5f, 0});
  auto* grenade = g->add_component<Grenade>();
  double thrown = game_time();
  int frames_run = 0;
  while (g->active_self() && frames_run < 400) {
    frames(1);
    ++frames_run;
  }
  EXPECT_TRUE(grenade->hasExploded);
  // 3 s is 180 frames of 1/60 s: the fuse ends on the 180th, not a frame later.
  EXPECT_EQ(frames_run, 180);
  EXPECT_GE(game_time() - thrown, 3.0 - 1e-6);
  EXPECT_LT(game_time() - thrown, 3.0 + 1e-6);
  auto& copies = pool->Allbulletobjects[Poolmanager::kGrenadeExplosion].Objectpool;
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(distance(copies[0]->transform().position(), {0, 0.5f, 0}), 0, 1e-4);
  frames(2);
  EXPECT_GT(crate_body->velocity().x, 0);
  // Switched on again, the fuse restarts but the grenade has already gone off.
  g->set_active(true);
  frames(200);
  EXPECT_EQ(copies.size(), 1u);
}

TEST(Levelshandlernames, TheMissionNumberFollowsTheFirstFiveCharacters) {
  struct Case {
    const char* name;
    std::optional<int> number;
  };
  for (Case c : {Case{"Level4", 4}, Case{"Level12", 12}, Case{"Stage0", 0}, Case{"Level", std::nullopt},
                 Case{"Level4b", std::nullopt}, Case{"Lvl4", std::nullopt}, Case{"Level-3", -3},
                 Case{"Level 4", std::nullopt}})
    EXPECT_EQ(Levelshandler::mission_number(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace kx::testing

namespace kx::testing {
namespace {

// The explosion's reach differs by target: 8 units for the sniper player, 11 for the
// third-person player, 10 for soldiers. The third-person player is made through the
// registry, so this runs once that player is linked into this test (tests/CMakeLists.txt).
TEST_F(Enemies, AnExplosionReachesEachKindOfTargetToItsOwnRange) {
  const ComponentType* tps = Registry::get().component("PlayerManager");
  if (!tps) GTEST_SKIP() << "no third-person player (PlayerManager) linked into this test";
  struct Case {
    float away;
    bool hurt;
  };
  for (Case c : {Case{10.9f, true}, Case{11.1f, false}}) {
    TearDown();
    SetUp();
    make_pool(Poolmanager::kGrenadeExplosion, "Grenadeexplosion", 2);
    Object* o = Object::create("Third person");
    Component* manager = o->add_component(*tps);
    const FieldInfo* health = tps->find_any_field("PlayerHealth");
    ASSERT_NE(health, nullptr);
    health->write(manager, Value::of(100));
    frames(1);
    Object* boom = pool->GetPoolobject(Poolmanager::kGrenadeExplosion).get();
    boom->transform().set_position({c.away, 0, 0});
    frames(2);
    EXPECT_EQ(health->read(manager).as_int(), c.hurt ? 70 : 100) << c.away;
  }
}

}  // namespace
}  // namespace kx::testing
