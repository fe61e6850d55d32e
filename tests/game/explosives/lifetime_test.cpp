// The lifetime components that the scene puts on effect objects.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// The tests describe their objects as JSON, load them as a scene, let frames and seconds pass, and
// then look at which objects remain or are active.
class LifetimeTest : public EngineTest {
 protected:
  void load(const std::string& objects) {
    std::string path = temp_file("effects.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(path) << "{\"objects\": [" << objects << "]}";
    eng().load_scene_file(path, "Effects");
  }
};

TEST_F(LifetimeTest, EffectsAreRemovedTheirLifetimeAfterTheirFirstFrame) {
  struct Case {
    const char* component;
    double gone_after;
  };
  // The last two rows leave the field out and so check the default lifetimes, 5 and 1.
  for (Case c : {Case{R"({"type": "DestroyExplosion", "lifetime": 2})", 2},
                 Case{R"({"type": "SelfDestroy", "m_time": 0.5})", 0.5},
                 Case{R"({"type": "DestroyExplosion"})", 5}, Case{R"({"type": "SelfDestroy"})", 1}}) {
    SCOPED_TRACE(c.component);
    TearDown();
    SetUp();
    load(std::string(R"({"name": "Effect", "components": [)") + c.component + "]}");
    frames(1);
    // The two looks bracket the removal: for a lifetime of 2, the object is still there after 1.9
    // s and gone after 2.05 s.
    seconds(c.gone_after - 0.1);
    EXPECT_NE(eng().find("Effect"), nullptr);
    seconds(0.15);
    EXPECT_EQ(eng().find("Effect"), nullptr);
  }
}

TEST_F(LifetimeTest, DestroyAfterSwitchesItsObjectOffEachTimeItIsSwitchedOn) {
  load(R"({"name": "Flash", "components": [{"type": "DestroyAfter", "destroyAfter": 0.2}]})");
  Object* flash = eng().find("Flash");
  // The second round shows that switching the object on again restarts its timer.
  for (int round = 0; round < 2; ++round) {
    frames(1);
    EXPECT_TRUE(flash->active_self());
    seconds(0.25);
    EXPECT_FALSE(flash->active_self()) << round;
    flash->set_active(true);
  }
}

TEST_F(LifetimeTest, DestroyObjectListRemovesItsObjectsWhenSwitchedOn) {
  // The trigger starts inactive, so the first frame must leave A and B alone; C is not listed and
  // must outlive them.
  load(R"({"name": "Trigger", "active": false, "components": [{"type": "DestroyObjectList",
            "DelObj": [{"ref": "A"}, {"ref": "B"}]}]},
          {"name": "A"}, {"name": "B"}, {"name": "C"})");
  frames(1);
  EXPECT_NE(eng().find("A"), nullptr);
  eng().find_path("Trigger")->set_active(true);
  frames(1);
  EXPECT_EQ(eng().find("A"), nullptr);
  EXPECT_EQ(eng().find("B"), nullptr);
  EXPECT_NE(eng().find("C"), nullptr);
}

}  // namespace
}  // namespace kx::testing
