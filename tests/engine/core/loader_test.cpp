/*
 * Feeds scene files to the engine and checks both outcomes: a malformed one is refused with an
 * exact file, JSON pointer and expectation, a valid one ends up as live objects. A table of broken
 * texts drives one parameterised test, which loads each text first at once and then in the
 * background and compares the two errors. Two further tests cover the accepted side: nesting
 * exactly at the depth bound, and fields of many kinds with references and a nested pose.
 * Background loads advance only as the tests run frames, so each one is polled within a limited
 * number of frames.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "engine/core/scene_loader.h"

#include "tests/engine/core/probe.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// One row of the table. `what` labels failures and also becomes the test's name; `pointer` is
// compared whole, while `expected` need only occur somewhere in the error's message.
struct Broken {
  const char* what;
  std::string json;
  std::string pointer;   // where the error must point
  const char* expected;  // a piece of the expectation text
};

// gtest finds this function by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Broken& b, std::ostream* os) {
  *os << b.what;
}

// A scene whose first object has `levels` levels of objects (itself included), each the
// only child of the one above, and the pointer of the deepest one.
std::string nested_scene(int levels) {
  // For levels = 3, `open` becomes {"children": [{"children": [ and `close` becomes ]}]}, with the
  // innermost {} between them as the third object. With 1 the loop does not run and a single empty
  // object remains.
  std::string open, close;
  for (int i = 1; i < levels; ++i) {
    open += "{\"children\": [";
    close += "]}";
  }
  return "{\"objects\": [" + open + "{}" + close + "]}";
}
std::string nested_pointer(int levels) {
  // Must take the same number of steps as nested_scene: levels = 3 gives
  // /objects/0/children/0/children/0.
  std::string p = "/objects/0";
  for (int i = 1; i < levels; ++i) p += "/children/0";
  return p;
}

// A pointer of "/" stands for the whole document. The last two rows both expect the first object
// past the bound, even for 21000 levels, so the loader has to stop there and not walk on to the
// deepest object. Their text spells out 64, so a change of kMaxDepth needs a change here too.
const Broken kBroken[] = {
    {"not json", "{\"objects\": [", "/", "valid JSON"},
    {"key twice", "{\"objects\": [{\"name\": \"A\", \"name\": \"B\"}]}", "/objects/0/name",
     "a second \"name\""},
    {"not a scene", "[]", "/", "a scene"},
    {"no objects", "{}", "/", "a \"objects\" member"},
    {"other top key", "{\"things\": []}", "/things", "one of the keys \"objects\", \"variants\""},
    {"unknown top key", "{\"objects\": [], \"x\": 1}", "/x", "one of the keys \"objects\", \"variants\""},
    {"objects not a list", "{\"objects\": {}}", "/objects", "an array"},
    {"id written twice", "{\"objects\": [{\"id\": \"a\"}, {\"children\": [{\"id\": \"a\"}]}]}",
     "/objects/1/children/0/id", "an id used once in the file, found a second \"a\""},
    {"unknown object key", "{\"objects\": [{\"nam\": \"A\"}]}", "/objects/0/nam",
     "one of the keys \"id\", \"name\""},
    {"overrides without template", "{\"objects\": [{\"overrides\": {}}]}", "/objects/0/overrides",
     "only on a template instance"},
    {"unknown component", "{\"objects\": [{\"components\": [{\"type\": \"Nope\"}]}]}",
     "/objects/0/components/0/type", "registered component type"},
    {"unknown field", "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"valu\": 1}]}]}",
     "/objects/0/components/0/valu", "a field of Probe"},
    {"wrong kind", "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"value\": \"x\"}]}]}",
     "/objects/0/components/0/value", "a whole number"},
    {"fraction for int", "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"value\": 1.5}]}]}",
     "/objects/0/components/0/value", "a whole number"},
    {"reference to nothing",
     "{\"objects\": [{\"name\": \"A\"}, {\"components\": [{\"type\": \"Probe\", \"other\": {\"ref\": "
     "\"Z\"}}]}]}",
     "/objects/1/components/0/other", "found nothing at \"Z\""},
    {"reference to the wrong component",
     "{\"objects\": [{\"name\": \"A\"}, {\"components\": [{\"type\": \"Probe\", \"peer\": {\"ref\": "
     "\"A\"}}]}]}",
     "/objects/1/components/0/peer", "a Probe component"},
    {"bad reference form", "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"other\": \"A\"}]}]}",
     "/objects/0/components/0/other", "a reference"},
    {"bad list element", "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"list\": [null, 3]}]}]}",
     "/objects/0/components/0/list/1", "a reference"},
    {"bad vector", "{\"objects\": [{\"position\": [1, 2]}]}", "/objects/0/position", "3 numbers"},
    {"unknown layer", "{\"objects\": [{\"layer\": \"Nowhere\"}]}", "/objects/0/layer", "layer"},
    {"unknown template", "{\"objects\": [{\"template\": \"NoSuchTemplate\"}]}", "/objects/0/template",
     "template"},
    {"deep child", "{\"objects\": [{\"children\": [{\"children\": [{\"active\": 1}]}]}]}",
     "/objects/0/children/0/children/0/active", "true or false"},
    {"a late object", "{\"objects\": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {\"tag\": 3}]}",
     "/objects/10/tag", "a string"},
    {"one level too deep", nested_scene(SceneLoader::kMaxDepth + 1),
     nested_pointer(SceneLoader::kMaxDepth + 1), "at most 64 levels deep"},
    {"nested far beyond the stack", nested_scene(21000), nested_pointer(SceneLoader::kMaxDepth + 1),
     "at most 64 levels deep"},
};

class Loader : public EngineTest, public ::testing::WithParamInterface<Broken> {};

// The scene is refused at once and in the background alike: the same file, pointer and
// expectation, and the scene that is live stays untouched.
TEST_P(Loader, BrokenSceneFailsNamingFilePointerAndExpectationAtOnceAndInTheBackground) {
  const Broken& b = GetParam();
  std::string path = temp_file("broken.json");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(path) << b.json;
  // Gives the live scene something to lose: a load that replaced it or left objects behind would
  // change the root count or make "Keep" unfindable.
  Object::create("Keep");
  size_t roots = eng().roots().size();
  // Kept outside the try block so that the background error can be compared with it below.
  std::optional<LoadError> now;
  try {
    eng().load_scene_file(path, "broken");
  } catch (const LoadError& e) {
    now = e;
  }
  ASSERT_TRUE(now) << b.what << ": loaded";
  EXPECT_EQ(now->file, path) << b.what;
  // The loader may name the whole document with an empty pointer, as JSON Pointer does; it is
  // turned into the table's "/" before comparing.
  EXPECT_EQ(now->pointer == "" ? std::string("/") : now->pointer, b.pointer) << b.what << ": " << now->what();
  EXPECT_NE(std::string(now->what()).find(b.expected), std::string::npos) << b.what << ": " << now->what();
  EXPECT_EQ(eng().roots().size(), roots) << b.what;

  auto op = eng().load_scene_file_async(path, "broken");
  // The limit of 20 frames makes a load that never finishes fail the next assertion instead of
  // hanging the run.
  for (int i = 0; i < 20 && !op->done; ++i) frames(1);
  ASSERT_TRUE(op->done) << b.what;
  EXPECT_TRUE(op->failed) << b.what;
  ASSERT_TRUE(op->error) << b.what;
  EXPECT_EQ(op->error->file, now->file) << b.what;
  // Both pointers come straight from the loader, so they must agree without the "/" replacement
  // made above.
  EXPECT_EQ(op->error->pointer, now->pointer) << b.what;
  EXPECT_EQ(op->error->expected, now->expected) << b.what;
  EXPECT_EQ(eng().roots().size(), roots) << b.what;
  EXPECT_NE(eng().find("Keep"), nullptr);
}

// gtest requires test names to be unique within the suite, so the names that case_name makes from
// the rows must differ.
INSTANTIATE_TEST_SUITE_P(Table, Loader, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                           return case_name(info.param.what);
                         });

// The bound is inclusive: kMaxDepth levels load here, while the table refuses one level more.
TEST_F(EngineTest, ObjectsNestedToTheBoundLoadAtOnceAndInTheBackground) {
  std::string path = temp_file("deep.json");
  std::ofstream(path) << nested_scene(SceneLoader::kMaxDepth);
  eng().load_scene_file(path, "deep");
  // All the deeper objects hang below the first, so only one of them counts as a root.
  EXPECT_EQ(eng().roots().size(), 1u);
  auto op = eng().load_scene_file_async(path, "deep again");
  for (int i = 0; i < 20 && !op->done; ++i) frames(1);
  EXPECT_FALSE(op->failed);
  // Both loads read the same file, so only the new scene name tells that the second one took over.
  // The single root below then shows that the first tree was removed and not added to.
  EXPECT_EQ(eng().active_scene_name(), "deep again");
  EXPECT_EQ(eng().roots().size(), 1u);
}

TEST_F(EngineTest, SceneFieldsOfEveryKindLoad) {
  std::string path = temp_file("kinds.json");
  // The list names A/B ahead of the member that describes B, so resolving a reference must not
  // depend on the order of the text.
  std::ofstream(path) << R"({"objects": [
    {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "layer": 5,
     "components": [{"type": "Probe", "enabled": false, "value": 4, "list": [{"ref": "A/B"}, null]}],
     "children": [{"name": "B", "position": [0, 0, 1]}]}]})";
  eng().load_scene_file(path, "kinds");
  Object* a = eng().find("A");
  ASSERT_NE(a, nullptr);
  auto* p = a->get_component<Probe>();
  EXPECT_FALSE(p->enabled());
  EXPECT_EQ(p->value, 4);
  ASSERT_EQ(p->list.size(), 2u);
  EXPECT_EQ(p->list[0]->name(), "B");
  // A null entry keeps its place as an empty handle; dropping it would shift later elements and
  // make the size 1.
  EXPECT_FALSE(p->list[1]);
  EXPECT_EQ(a->layer(), 5);
  // The child sits 1 forward in A's frame: A faces +X and is scaled by 2.
  Vec3 b = eng().find("A/B")->transform().position();
  // B's local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about Y to (2, 0, 0), then
  // moved by A's (1, 2, 3) to (3, 2, 3). The tolerance absorbs rounding in the rotation.
  EXPECT_NEAR(b.x, 3, 1e-4);
  EXPECT_NEAR(b.y, 2, 1e-4);
  EXPECT_NEAR(b.z, 3, 1e-4);
}

}  // namespace
}  // namespace kx::testing
