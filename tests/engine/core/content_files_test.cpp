// The content files the core reads (the build list, the project settings, scenes and
// templates) go through the one strict reader: a fault names the file, the JSON pointer of
// the value at fault and what was expected there. The readers of the other modules have
// rows of their own in their tests (tests/content_faults.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/asset.h"
#include "engine/core/layers.h"
#include "engine/core/scene_loader.h"
#include "tests/content_faults.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// How each kind of file is read, given the content folder it was written into.
enum class Kind { BuildList, Project, Scene, Template };

// The kind decides both the name the broken file gets and the call that reads it, so a new kind
// needs a branch in file_name and in read.
struct Case {
  Kind kind;
  ContentFault fault;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.fault.what;
}

// The label of a row also becomes its test name, so labels must stay distinct. An empty pointer
// stands for the document as a whole, as with malformed JSON, where there is no value to point to.
const Case kCases[] = {
    {Kind::BuildList,
     {"build list: key twice", R"({"scenes": [], "scenes": []})", "/scenes", "a second \"scenes\""}},
    {Kind::BuildList,
     {"build list: a scene that is not a name", R"({"scenes": ["Menu", 3]})", "/scenes/1", "a scene name"}},
    {Kind::BuildList,
     {"build list: a scene listed twice", R"({"scenes": ["Menu", "Menu"]})", "/scenes/1",
      "a second \"Menu\""}},
    {Kind::BuildList,
     {"build list: unknown key", R"({"scenes": [], "scene": []})", "/scene", "only the key \"scenes\""}},
    {Kind::Project,
     {"project: key twice", R"({"layers": [], "layers": []})", "/layers", "a second \"layers\""}},
    {Kind::Project,
     {"project: a layer that is not a name", R"({"layers": ["Default", 5]})", "/layers/1", "a layer name"}},
    {Kind::Project,
     {"project: more than 32 layers",
      R"({"layers": ["","","","","","","","","","","","","","","","","","","","","","","","","","","","","","","","",""]})",
      "/layers", "at most 32"}},
    {Kind::Project,
     {"project: an empty tag", R"({"layers": [], "tags": ["Player", ""]})", "/tags/1", "a tag name"}},
    {Kind::Scene,
     {"scene: key twice", R"({"objects": [{"components": [], "components": []}]})", "/objects/0/components",
      "a second \"components\""}},
    {Kind::Scene,
     {"scene: key twice in a large object",
      R"({"objects": [{"k0": 0, "k1": 0, "k2": 0, "k3": 0, "k4": 0, "k5": 0, "k6": 0, "k7": 0, "k8": 0, "k9": 0,
                       "k10": 0, "k11": 0, "k12": 0, "k13": 0, "k14": 0, "k15": 0, "k16": 0, "k17": 0, "k3": 1}]})",
      "/objects/0/k3", "a second \"k3\""}},
    {Kind::Scene, {"scene: malformed JSON", R"({"objects": [}})", "", "valid JSON"}},
    {Kind::Template,
     {"template: key twice", R"({"object": {"tag": "A", "tag": "B"}})", "/object/tag", "a second \"tag\""}},
    {Kind::Template,
     {"template: more than one object", R"({"object": {}, "other": {}})", "/other",
      "only the key \"object\""}},
    {Kind::Template,
     {"template: an unknown object key", R"({"object": {"children": [{"colour": 1}]}})",
      "/object/children/0/colour", "one of the keys"}},
};

// The paths are relative to the content folder. The stem Broken has to match the name that read
// passes on, because a template is asked for by name alone.
const char* file_name(Kind k) {
  switch (k) {
    case Kind::BuildList:
      return "build.json";
    case Kind::Project:
      return "project.json";
    case Kind::Scene:
      return "scenes/Broken.json";
    case Kind::Template:
      return "templates/Broken.json";
  }
  return "";
}

// Points the engine at a content folder of the test's own while one row runs, then puts the former
// folder back.
class ContentFiles : public EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = content_dir();
    content_ = temp_file("content");
    for (const char* d : {"scenes", "templates"}) std::filesystem::create_directories(content_ + "/" + d);
    set_content_dir(content_);
    // The rows reuse the name Broken, so anything remembered from an earlier row or from the
    // former folder has to go before the read.
    SceneLoader::clear_cache();
  }
  void TearDown() override {
    set_content_dir(saved_);
    // Cleared again once the folder is restored, so that later tests in this process do not get
    // content remembered from the temporary one.
    SceneLoader::clear_cache();
    EngineTest::TearDown();
  }
  // The build list and the template are found through the content folder and ignore the path,
  // which is why SetUp has to redirect that folder. The other two kinds are read from the path
  // itself.
  void read(Kind k, const std::string& path) {
    switch (k) {
      case Kind::BuildList:
        eng().build_list();
        break;
      case Kind::Project:
        read_project_settings(path);
        break;
      case Kind::Scene:
        eng().load_scene_file(path, "Broken");
        break;
      case Kind::Template:
        eng().instantiate_template("Broken");
        break;
    }
  }
  std::string saved_, content_;
};

TEST_P(ContentFiles, AFaultNamesTheFileThePointerAndTheExpectation) {
  const Case& c = GetParam();
  // Counted before the read, so that the check at the end catches a scene or template which fails
  // halfway and leaves objects behind.
  size_t roots = eng().roots().size();
  std::string path = content_ + "/" + file_name(c.kind);
  expect_content_fault(c.fault, path, [&] { read(c.kind, path); });
  EXPECT_EQ(eng().roots().size(), roots) << c.fault.what;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ContentFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and the labels hold spaces and colons.
                           return case_name(info.param.fault.what);
                         });

TEST(ProjectSettings, TheGamesFileNamesItsLayersAndTags) {
  ProjectSettings s = read_project_settings(content_dir() + "/project.json");
  EXPECT_EQ(s.layers[0], "Default");
  EXPECT_EQ(s.layers[8], "Guns");
  // A layer's number is its place in the list, so an unnamed layer stays as an empty string;
  // dropping it would shift the numbers of those after it.
  EXPECT_EQ(s.layers[3], "");
  EXPECT_NE(std::find(s.tags.begin(), s.tags.end(), "Neckhead"), s.tags.end());
  EXPECT_EQ(layer_index("Enemy"), 9);
}

}  // namespace
}  // namespace kx::testing
