#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/engine/core/probe.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

struct Broken {
  const char* what;
  const char* json;
  const char* pointer;   // where the error must point
  const char* expected;  // a piece of the expectation text
};

const Broken kBroken[] = {
    {"not json", "{\"objects\": [", "/", "valid JSON"},
    {"no objects", "{\"things\": []}", "/", "a scene"},
    {"unknown top key", "{\"objects\": [], \"x\": 1}", "/x", "only \"objects\""},
    {"unknown object key", "{\"objects\": [{\"nam\": \"A\"}]}", "/objects/0/nam", "one of id, name"},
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
};

class Loader : public EngineTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(Loader, BrokenSceneFailsNamingFilePointerAndExpectation) {
  const Broken& b = GetParam();
  std::string path = temp_file("broken.json");
  std::ofstream(path) << b.json;
  Object::create("Keep");  // the scene that is live stays untouched
  size_t roots = eng().roots().size();
  try {
    eng().load_scene_file(path, "broken");
    FAIL() << b.what << ": loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.file, path) << b.what;
    EXPECT_EQ(e.pointer == "" ? std::string("/") : e.pointer, b.pointer) << b.what << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(b.expected), std::string::npos) << b.what << ": " << e.what();
  }
  EXPECT_EQ(eng().roots().size(), roots) << b.what;
  EXPECT_NE(eng().find("Keep"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, Loader, ::testing::ValuesIn(kBroken));

TEST_F(EngineTest, SceneFieldsOfEveryKindLoad) {
  std::string path = temp_file("kinds.json");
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
  EXPECT_FALSE(p->list[1]);
  EXPECT_EQ(a->layer(), 5);
  // The child sits 1 forward in A's frame: A faces +X and is scaled by 2.
  Vec3 b = eng().find("A/B")->transform().position();
  EXPECT_NEAR(b.x, 3, 1e-4);
  EXPECT_NEAR(b.y, 2, 1e-4);
  EXPECT_NEAR(b.z, 3, 1e-4);
}

}  // namespace
}  // namespace kx::testing
