#include <gtest/gtest.h>

#include <functional>

#include "engine/core/asset.h"
#include "engine/core/scene_loader.h"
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

void expect_near(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// A copy is built, placed and only then made live: its creation hooks, and those of the
// objects below it, see the pose it was asked for, never the original's or the origin.
TEST_F(SceneManager, APlacedCopySeesItsPoseInItsCreationHook) {
  Object* original = Object::create("Posed");
  original->transform().set_position({7, 0, 0});
  original->transform().set_euler_angles({0, 45, 0});
  original->add_component<PoseProbe>();
  Object* muzzle = Object::create("Muzzle", &original->transform());
  muzzle->transform().set_local_position({0, 0, 1});
  muzzle->add_component<PoseProbe>();
  Object* holder = Object::create("Holder");
  holder->transform().set_position({0, 5, 0});
  holder->transform().set_euler_angles({0, 90, 0});

  const Vec3 at{1, 2, 3};
  const Quat turn = Quat::euler(0, 180, 0);
  struct Case {
    const char* what;
    std::function<Object*()> make;
  };
  const Case cases[] = {
      {"copy", [&] { return eng().instantiate(*original, at, turn); }},
      {"copy under a parent", [&] { return eng().instantiate(*original, at, turn, &holder->transform()); }},
      {"template", [&] { return eng().instantiate_template("Posed", at, turn); }},
      {"template under a parent",
       [&] { return eng().instantiate_template("Posed", at, turn, &holder->transform()); }},
  };
  for (const Case& c : cases) {
    Object* copy = c.make();
    auto* root = copy->get_component<PoseProbe>();
    auto* tip = copy->transform().find("Muzzle")->object().get_component<PoseProbe>();
    expect_near(copy->transform().position(), at, c.what);
    expect_near(root->created_position, at, c.what);
    expect_near(root->created_rotation * Vec3::forward(), turn * Vec3::forward(), c.what);
    // The child stands one unit ahead of the copy, turned with it.
    expect_near(tip->created_position, at + turn * Vec3{0, 0, 1}, std::string(c.what) + ", child");
  }
}

TEST_F(SceneManager, ATemplateThatHoldsItselfStopsAtTheNestingBound) {
  size_t roots = eng().roots().size();
  try {
    eng().instantiate_template("Itself");
    FAIL() << "a template inside itself was made";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.file, content_dir() + "/templates/Itself.json");
    EXPECT_EQ(e.pointer, "/object");
    EXPECT_NE(e.expected.find("at most " + std::to_string(SceneLoader::kMaxDepth) + " levels"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(eng().roots().size(), roots);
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
