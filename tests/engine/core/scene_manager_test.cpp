#include <gtest/gtest.h>

#include "engine/core/asset.h"
#include "tests/engine/core/probe.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class SceneManager : public EngineTest {
 protected:
  void SetUp() override {
    saved_ = content_dir();
    set_content_dir(std::string(KX_SOURCE_DIR) + "/tests/engine/core/data/content");
    SceneLoader::clear_cache();
    EngineTest::SetUp();
    journal().clear();
  }
  void TearDown() override {
    EngineTest::TearDown();
    set_content_dir(saved_);
    SceneLoader::clear_cache();
  }
  std::string saved_;
};

TEST_F(SceneManager, LoadByNameOrIndexReplacesTheSceneAtFrameEndAndKeepsKeptObjects) {
  std::vector<std::string> loaded;
  eng().on_scene_loaded([&](Scene& s) { loaded.push_back(s.name); });
  eng().load_scene("First");
  EXPECT_EQ(eng().active_scene_name(), "");  // not before the frame ends
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "First");
  Object* keeper = eng().find("Keeper");
  keeper->keep_across_loads();
  Handle<Object> one(eng().find("One"));
  eng().load_scene(1);
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "Second");
  EXPECT_FALSE(one);
  EXPECT_EQ(eng().find("Keeper"), keeper);
  EXPECT_EQ(loaded, (std::vector<std::string>{"First", "Second"}));
  EXPECT_NE(std::find(journal().begin(), journal().end(), "one.destroy"), journal().end());
  EXPECT_EQ(std::find(journal().begin(), journal().end(), "keeper.destroy"), journal().end());
}

TEST_F(SceneManager, TemplateInstancesTakeOverridesAndRemapTheirOwnReferences) {
  eng().load_scene("Second");
  frames(1);
  Object* t = eng().find("FromTemplate");
  ASSERT_NE(t, nullptr);
  auto* p = t->get_component<Probe>();
  EXPECT_EQ(p->value, 9);
  EXPECT_EQ(p->peer->label, "inner2");
  EXPECT_EQ(p->peer->other.get(), t);
  Object* copy = eng().instantiate_template("Pair", Vec3{1, 2, 3}, Quat{});
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(copy->get_component<Probe>()->peer->other.get(), copy);
}

TEST_F(SceneManager, BackgroundLoadSpreadsProgressOverFrames) {
  eng().load_scene("First");
  frames(1);
  auto op = eng().load_scene_async("Second");
  std::vector<float> progress;
  for (int i = 0; i < 30 && !op->done; ++i) {
    frames(1);
    progress.push_back(op->progress);
  }
  ASSERT_TRUE(op->done);
  EXPECT_FALSE(op->failed);
  EXPECT_GE(progress.size(), 4u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.front(), 0.5f);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(eng().active_scene_name(), "Second");
}

TEST_F(SceneManager, ABrokenSceneIsReportedAndTheCurrentOneStays) {
  eng().load_scene("First");
  frames(1);
  eng().load_scene("Broken");
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "First");
  EXPECT_NE(eng().find("One"), nullptr);
  EXPECT_EQ(eng().log().count("Nowhere"), 1u);
  eng().load_scene("NoSuchScene");
  EXPECT_EQ(eng().log().count("no scene named \"NoSuchScene\""), 1u);
}

}  // namespace
}  // namespace kx::testing
