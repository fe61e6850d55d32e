// What the explosives show to scenes, scenarios and copies: the fields in their order with
// the values a fresh component starts with, and the operations callable by name. Scene files
// and the other components reach them only by these names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using MembersTest = EngineTest;

// Each type is looked up by name, and its fields and operations are turned into lists of strings.
// Whole lists are compared, so a missing, extra, renamed or reordered member fails as surely as a
// changed starting value.
TEST_F(MembersTest, EachExplosiveShowsItsFieldsInTheGamesOrderWithTheirStartingValuesAndItsOperations) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;  // "name=starting value"
    std::vector<std::string> ops;
  };
  // Both throwing components end with these eight fields, so they are written once.
  const std::vector<std::string> aim_and_flight = {"TargetObj=none", "Target=(0, 0, 0)", "myTransform=none",
                                                   "firingAngle=45", "gravity=9.8",      "RangeValue=30",
                                                   "DistNew=0",      "Throws=0"};
  // The list is taken by value and the shared fields go after the component's own, giving five own
  // and eight shared for each thrower. The order counts in the comparison.
  auto throw_fields = [&](std::vector<std::string> own) {
    own.insert(own.end(), aim_and_flight.begin(), aim_and_flight.end());
    return own;
  };
  // The values are written as the field's text form gives them: an empty string as two quotes, an
  // unset reference as none, a whole float without decimals.
  const std::vector<Case> cases = {
      {"GrenadeManager",
       throw_fields({"Is_GrenadeReady=true", "GrenadeObj=\"\"", "GrenadePos=none", "GrenadeParent=none",
                     "CloneGrenadeObj=none"}),
       {"GrenadeActivate", "CheckGrenadeDestination", "SimulateProjectile"}},
      {"FireBottleManager",
       throw_fields({"Is_FireBottleReady=true", "FireBottleObj=\"\"", "FireBottlePos=none",
                     "FireBottleParent=none", "CloneFireBottleObj=none"}),
       {"FireBottleActivate", "CheckFireBottleDestination", "SimulateProjectile"}},
      {"BarrelManager",
       {"BarrelExp_Radius=5", "BarrelExp_Effect=600", "BarrelExp_Lift=1", "BarrelExpParticle=\"\"",
        "Barrel_Health=100", "DistanceFromPlayer=0", "Is_Exploded=false"},
       {"Explosion_Call"}},
      {"LandMineManager",
       {"LandMineExp_Radius=4", "LandMineExp_Effect=500", "LandMineExp_Lift=1", "LandMineExpParticle=\"\"",
        "LandMine_Health=100", "DistanceFromPlayer=0", "Is_Exploded=false"},
       {"Explosion_Call", "ExlosionActivate"}},
      {"GrenadeExposion",
       {"GrenadeExp_Radius=5", "GrenadeExp_Effect=700", "GrenadeExp_Lift=1", "GrenadeExp_Delay=0",
        "GrenadeExpParticle=\"\"", "DistanceFromPlayer=0", "Is_Exploded=false"},
       {"Explosion_Call"}},
      {"Enemy_GranadeExplosion",
       {"GrenadeExp_Radius=4", "GrenadeExp_Effect=500", "GrenadeExp_Lift=1", "GrenadeExp_Delay=0",
        "GrenadeExpParticle=\"\"", "PetrolBombExpPartice=\"\"", "EnemyG_Script=none",
        "EnemyStatus_Script=none", "DistanceFromPlayer=0", "Is_Exploded=false"},
       {"Explosion_Call"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const ComponentType* type = Registry::get().component(c.type);
    // An unregistered name must stop the test here, since the type is dereferenced next.
    ASSERT_NE(type, nullptr);
    // The component is not added to an object or loaded from a scene, so the values read are the
    // ones it is constructed with.
    std::unique_ptr<Component> fresh = type->create();
    std::vector<std::string> fields, ops;
    // Fields are collected in the order they are visited, without sorting, so that the order is
    // tested too.
    for_each_field(
        *type, [&](const FieldInfo& f) { fields.push_back(f.name + "=" + f.read(fresh.get()).to_string()); });
    for (const OpInfo& op : type->ops) ops.push_back(op.name);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(ops, c.ops);
  }
}

}  // namespace
}  // namespace kx::testing
