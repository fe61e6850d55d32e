// The developer test keys of the mission enemies: T sends a soldier running to its second
// cover point, H makes the helicopter and the gunman fire. They act only while the input's
// test keys are on (scenarios, `play --test-keys`, tests that switch them on); in normal
// play, and on a new engine, the same keys do nothing to the enemies.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/mission_ai/AIChopper.h"
#include "game/mission_ai/AIbehaviour.h"
#include "game/mission_ai/AIshoot.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Soldierstate = AIbehaviour::AIplayerstatus;
using Chopperstate = AIChopper::Chopperstatus;
using Gunmanstate = AIshoot::Enemystate;

class TestKeys : public EngineTest {
 protected:
  // A press seen by the frame after it, then released.
  void press(const char* key) {
    input().feed_key_down(key);
    frames(1);
    input().feed_key_up(key);
    frames(1);
  }
};

TEST_F(TestKeys, TheEnemiesAnswerTheirKeysOnlyWhileTestKeysAreOn) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "test keys on" : "test keys off");
    TearDown();
    SetUp();
    input().test_keys = on;

    auto* soldier = Object::create("Soldier")->add_component<AIbehaviour>();
    soldier->Nextpoint = Object::create("Second cover");
    soldier->Nextpoint->transform().set_position({0, 0, 30});
    auto* chopper = Object::create("Chopper")->add_component<AIChopper>();
    chopper->Shoottimer = 0.2f;
    chopper->Reloadtime = 100;
    auto* gunman = Object::create("Gunman")->add_component<AIshoot>();
    frames(1);
    seconds(0.3);
    ASSERT_EQ(chopper->_state, Chopperstate::Refillmode);
    ASSERT_EQ(soldier->CurrentAIplayerStatus, Soldierstate::Idle);

    // The movement keys are never test keys: walking back does not make anything fire.
    for (const char* k : {"w", "a", "s", "d"}) {
      input().feed_key_down(k);
      frames(1);
      gunman->UpdateMe();
      EXPECT_NE(gunman->_enemystate, Gunmanstate::Shoot) << k;
      input().feed_key_up(k);
      frames(1);
    }
    EXPECT_EQ(chopper->_state, Chopperstate::Refillmode);

    press("t");
    EXPECT_EQ(soldier->CurrentAIplayerStatus == Soldierstate::Run, on);
    EXPECT_EQ(soldier->Targetpoint == soldier->Nextpoint, on);

    press("h");
    EXPECT_EQ(chopper->_state == Chopperstate::Shoot, on);

    input().feed_key_down("h");
    frames(1);
    gunman->UpdateMe();
    EXPECT_EQ(gunman->_enemystate == Gunmanstate::Shoot, on);
    input().feed_key_up("h");
    frames(1);
  }
}

}  // namespace
}  // namespace kx::testing
