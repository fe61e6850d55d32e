// What the helicopter and the drone do differently with the same flight: a hit's cost and
// log line, the tracers, turning while approaching, the second step of the approach at the
// edges of the 0.3 to 0.4 band (the helicopter's band holds 0.3, the drone's does not),
// and the drone's roll.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/aircraft/DroneManager.h"
#include "game/aircraft/HelicopterManager.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

struct Kind {
  const char* type;
  int damage;
  const char* line;
  bool turns;
  // The second step of the approach after progress 0.3, 0.35, 0.4 and 0.45, and the roll
  // there in degrees per second (+ right).
  float step[4];
  float roll[4];
};

const Kind kKinds[] = {
    {"HelicopterManager",
     50,
     "----Helicapter Shooting Player",
     true,
     {0.0009f, 0.0009f, 0.0009f, 0.001f},
     {0, 0, 0, 0}},
    {"DroneManager",
     15,
     "----DRONEEE Shooting Player",
     false,
     {0.001f, 0.0009f, 0.0009f, 0.001f},
     {20, -20, -20, 20}},
};

class RotorcraftKinds : public LevelTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // The aircraft 10 above and 10 before the player, its two muzzles below it, and 11
  // children as a drone has.
  Rotorcraft& load_yard() {
    const Kind& k = GetParam();
    std::string children;
    for (int i = 0; i < 11; ++i)
      children += std::string(i ? "," : "") + R"({"name": "Part)" + std::to_string(i) + R"("})";
    const std::string body_field = std::string(k.type) == "HelicopterManager" ? "Helicopter" : "Drone";
    load(controller(1) + R"(,
      {"name": "Player", "tag": "Player", "children": [
        {"name": "Body", "tag": "Player", "components": [
          {"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]}]},
      {"name": "Craft", "id": "craft", "position": [0, 10, 10], "components": [
        {"type": ")" +
         std::string(k.type) + R"(", ")" + body_field + R"(": {"ref": "craft"},
         "Bullet_Pos1": {"ref": "Craft/Part0"}, "Bullet_Pos2": {"ref": "Craft/Part3"},
         "Player_Offset": 0, "OffsetDistance": 0}], "children": [)" +
         children + "]}");
    return *eng().find("Craft")->get_component<Rotorcraft>();
  }
};

TEST_P(RotorcraftKinds, AHitOnThePlayerCostsNothingOrTheKindsDamage) {
  const Kind& k = GetParam();
  Rotorcraft& craft = load_yard();
  frames(1);
  craft.transform().look_at({0, 0, 0});
  for (int n : {1, 0}) {
    SCOPED_TRACE(n);
    const int before = PlayerManager::myScript->PlayerHealth;
    eng().random().queue(0);
    eng().random().queue(n);
    craft.DroneShooting();
    EXPECT_EQ(PlayerManager::myScript->PlayerHealth, before - n * k.damage);
    ASSERT_TRUE(craft.hit.object);
    EXPECT_EQ(craft.hit.object->name(), "Body");
  }
  EXPECT_EQ(eng().log().count(k.line), 2u);
}

TEST_P(RotorcraftKinds, TheApproachStepsAndTurnsByTheKind) {
  const Kind& k = GetParam();
  const float at[] = {0.3f, 0.35f, 0.4f, 0.45f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(at[i]);
    Rotorcraft& craft = load_yard();
    craft.Speed = 0;
    frames(1);
    craft.mfTime = at[i];
    craft.DroneFly();
    EXPECT_FLOAT_EQ(craft.mfTime, at[i] + k.step[i]);
    EXPECT_TRUE(craft.IsShooting);
    const Vec3 e = craft.transform().euler_angles();
    if (k.turns) {
      EXPECT_NEAR(e.y, 180, 0.01);  // looking back at the player
    } else {
      EXPECT_NEAR(e.y, 0, 0.01);
      const float z = e.z > 180 ? e.z - 360 : e.z;
      EXPECT_NEAR(z, k.roll[i] * eng().clock().delta, 1e-3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RotorcraftKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.type); });

}  // namespace
}  // namespace kx::testing
