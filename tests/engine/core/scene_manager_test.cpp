/*
 * Runs the engine's scene changes against a small content directory of its own: loads by name,
 * index and variant, template instances, placed copies, background progress and failures. The
 * fixture swaps the content directory and empties the loader's cache around each test, because
 * both outlive a single test. Loads requested with load_scene take effect when a frame ends, so
 * tests run a frame before looking at the result. The probes' journal, recorded poses and handles
 * then show what happened to the objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/asset.h"
#include "engine/core/scene_loader.h"
#include "tests/engine/core/probe.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// The directory is switched and the cache emptied before the base SetUp, so whatever that reads
// comes from the test content.
class SceneManager : public EngineTest {
 protected:
  void SetUp() override {
    saved_ = content_dir();
    set_content_dir(std::string(KX_SOURCE_DIR) + "/tests/engine/core/data/content");
    SceneLoader::clear_cache();
    EngineTest::SetUp();
    // The journal is shared by all tests in the process; entries left by an earlier one could
    // satisfy or spoil the searches for "one.destroy" and "keeper.destroy".
    journal().clear();
  }
  void TearDown() override {
    // The base is torn down first, while the test content is still in place. The cache is emptied
    // last, so no description read from this directory is served to a later test.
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
  // A handle turns empty when its object is destroyed, which can be tested afterwards; a raw
  // pointer would dangle.
  Handle<Object> one(eng().find("One"));
  eng().load_scene(1);
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "Second");
  EXPECT_FALSE(one);
  // Comparing addresses shows that the very same object survived, not one of the same name made
  // anew.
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
  // The inner Probe refers back to the root of its own instance, so references inside a template
  // must be remapped for each instance.
  EXPECT_EQ(p->peer->other.get(), t);
  Object* copy = eng().instantiate_template("Pair", Vec3{1, 2, 3}, Quat{});
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
  // The second instance must lead back to itself; a reference shared between instances would lead
  // to `t`.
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
  // The original's pose differs from both the origin and the requested one, so a creation hook
  // that ran before placement would record a visibly wrong value.
  Object* original = Object::create("Posed");
  original->transform().set_position({7, 0, 0});
  original->transform().set_euler_angles({0, 45, 0});
  original->add_component<PoseProbe>();
  Object* muzzle = Object::create("Muzzle", &original->transform());
  muzzle->transform().set_local_position({0, 0, 1});
  muzzle->add_component<PoseProbe>();
  // The holder is moved and turned to prove that the requested pose is in world space. Taken as
  // local to the holder, (1, 2, 3) would end up at (3, 7, -1).
  Object* holder = Object::create("Holder");
  holder->transform().set_position({0, 5, 0});
  holder->transform().set_euler_angles({0, 90, 0});

  const Vec3 at{1, 2, 3};
  const Quat turn = Quat::euler(0, 180, 0);
  struct Case {
    const char* what;
    std::function<Object*()> make;
  };
  // All four ways go through the same checks, so the template "Posed" must match the original
  // built above: a PoseProbe on its root and on a child "Muzzle" one unit ahead.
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
    // The half turn sends the child's offset (0, 0, 1) to (0, 0, -1), so its hook should have seen
    // (1, 2, 2).
    auto* tip = copy->transform().find("Muzzle")->object().get_component<PoseProbe>();
    expect_near(copy->transform().position(), at, c.what);
    expect_near(root->created_position, at, c.what);
    // Compares directions because q and -q are the same rotation with different components.
    expect_near(root->created_rotation * Vec3::forward(), turn * Vec3::forward(), c.what);
    // The child stands one unit ahead of the copy, turned with it.
    expect_near(tip->created_position, at + turn * Vec3{0, 0, 1}, std::string(c.what) + ", child");
  }
}

// Each expansion of the template asks for the template again, so only the nesting bound ends the
// recursion.
TEST_F(SceneManager, ATemplateThatHoldsItselfStopsAtTheNestingBound) {
  size_t roots = eng().roots().size();
  try {
    eng().instantiate_template("Itself");
    FAIL() << "a template inside itself was made";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.file, content_dir() + "/templates/Itself.json");
    // The pointer is counted from the top of the template file, not along the chain of instances,
    // so it stays short however deep the nesting got.
    EXPECT_EQ(e.pointer, "/object");
    EXPECT_NE(e.expected.find("at most " + std::to_string(SceneLoader::kMaxDepth) + " levels"),
              std::string::npos)
        << e.what();
  }
  // The levels built before the bound was reached must not remain as live roots.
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
  // A load done within a single frame would leave just one sample, 1.0, and fail both this check
  // and the one on the first sample. Equal neighbours are allowed, since is_sorted only rejects a
  // fall.
  EXPECT_GE(progress.size(), 4u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.front(), 0.5f);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(eng().active_scene_name(), "Second");
}

TEST_F(SceneManager, ABrokenSceneIsReportedAndTheCurrentOneStays) {
  eng().load_scene("First");
  frames(1);
  // load_scene does not throw for a broken file: the failure goes to the log, and the current
  // scene stays.
  eng().load_scene("Broken");
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "First");
  EXPECT_NE(eng().find("One"), nullptr);
  EXPECT_EQ(eng().log().count("Nowhere"), 1u);
  eng().load_scene("NoSuchScene");
  // An unknown name is reported during the call itself, so no frame is run before the check.
  EXPECT_EQ(eng().log().count("no scene named \"NoSuchScene\""), 1u);
}

// One description, several scenes: a variant changes members and fields of the objects it
// names, references included, and the scene keeps the description's name.
TEST_F(SceneManager, AVariantOfADescriptionLoadsWithItsChangesUnderTheSceneName) {
  struct Case {
    std::string load_name;
    bool background;
    bool one_active, two_active;
    int value;
    std::string peer;
  };
  // The variant is loaded both ways with the same expected values, so the background path must
  // apply the changes exactly as the direct one does.
  for (const Case& c :
       {Case{"Map", false, true, false, 1, "one"}, Case{"Map/2", false, false, true, 2, "two"},
        Case{"Map/2", true, false, true, 2, "two"}}) {
    if (c.background) {
      auto op = eng().load_scene_async(c.load_name);
      for (int i = 0; i < 30 && !op->done; ++i) frames(1);
      ASSERT_TRUE(op->done && !op->failed) << c.load_name;
    } else {
      eng().load_scene(c.load_name);
      frames(1);
    }
    ASSERT_NE(eng().active_scene(), nullptr);
    EXPECT_EQ(eng().active_scene_name(), "Map") << c.load_name;
    // The load name keeps the "/2" that the scene name drops, so the two variants can still be
    // told apart. The build index belongs to the description and is 3 for either.
    EXPECT_EQ(eng().active_scene()->load_name(), c.load_name);
    EXPECT_EQ(eng().active_scene()->build_index, 3);
    Object* two = eng().find_path("Levels/Two");
    // One of the two levels is inactive in each case, so find_path has to reach inactive objects
    // as well.
    EXPECT_EQ(eng().find_path("Levels/One")->active_self(), c.one_active) << c.load_name;
    EXPECT_EQ(two->active_self(), c.two_active) << c.load_name;
    EXPECT_FLOAT_EQ(two->transform().position().z, c.two_active ? 50.0f : 0.0f) << c.load_name;
    auto* state = eng().find_path("State")->get_component<Probe>();
    EXPECT_EQ(state->value, c.value) << c.load_name;
    // Stops here if the reference was left empty, as the next line reads through it.
    ASSERT_TRUE(state->peer);
    EXPECT_EQ(state->peer->label, c.peer) << c.load_name;
    // A list of references replaced whole by the variant.
    ASSERT_EQ(state->list.size(), c.two_active ? 1u : 2u) << c.load_name;
    EXPECT_EQ(state->list[0].get(), eng().find_path(c.two_active ? "Levels/Two" : "Levels/One"));
  }
}

TEST_F(SceneManager, AVariantThatChangesNothingThereFailsNamingWhere) {
  struct Case {
    std::string variant, pointer, says;
  };
  // In a JSON pointer "~1" stands for a slash inside a key, so Levels~1One:PoseProbe is the single
  // key "Levels/One:PoseProbe": an object path, then a colon and a component type.
  for (const Case& c :
       {Case{"9", "/variants", "a variant \"9\" of the scene (it has 2, nocomponent, nomember"},
        Case{"nowhere", "/variants/nowhere/Levels~1Three", "found nothing at \"Levels/Three\""},
        Case{"nocomponent", "/variants/nocomponent/Levels~1One:PoseProbe", "a PoseProbe component"},
        Case{"nomember", "/variants/nomember/Levels~1One", "children"},
        Case{"noreference", "/variants/noreference/State:Probe/peer", "Levels/Three"}}) {
    eng().load_scene("First");
    frames(1);
    try {
      // Unlike load_scene, this call throws the error to the caller, which lets the test inspect
      // its parts.
      eng().load_scene_now("Map/" + c.variant);
      ADD_FAILURE() << c.variant << " loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(e.file.find("Map.json"), std::string::npos) << c.variant;
      if (!c.pointer.empty()) {
        // Only the beginning is compared, so the error may point deeper than the row says. substr
        // shortens the count when the pointer has fewer characters.
        EXPECT_EQ(e.pointer.substr(0, c.pointer.size()), c.pointer) << c.variant << ": " << e.what();
      }
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.variant << ": " << e.what();
    }
    EXPECT_EQ(eng().active_scene_name(), "First") << c.variant;
    // "Levels" is a root of the Map scene; finding none shows that nothing built for the failed
    // variant went live.
    EXPECT_EQ(eng().find_path("Levels"), nullptr) << c.variant;
  }
}

}  // namespace
}  // namespace kx::testing
