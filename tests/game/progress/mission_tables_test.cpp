// The menu's mission tables read from a scene description's text, and the menu scene's
// answer when the text leaves it to the built scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/scene.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine/store/temp_dir.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// Each row pairs a scene text with what read_mission_tables must make of it: both tables, or no
// result, which hands the question on to the built scene. The parameterised suite feeds the rows
// straight to that static reader, with no engine or files. The MenuScene tests go one step further
// out: they write a Menu.json into a content folder of their own and ask menu_mission_scene, so
// the turn from text to built scene is covered too. The content directory is shared state, so that
// fixture puts the old one back after each test.
struct TablesCase {
  // Also becomes the test's name at the instantiation below, and googletest demands distinct
  // names, so two rows must not share a description.
  const char* what;
  std::string text;
  bool read;  // the text tells the tables
  // Compared, like levels, only when read is true; rows that expect no result leave both empty.
  std::vector<int> themes;
  std::vector<std::string> levels;
};

// Gives the JSON of one page component. The comma is added only when fields follow, so page("") is
// a valid object holding just its type. The type comes first here, so the row that needs it last
// writes its object out by hand.
std::string page(const std::string& fields) {
  return R"({"type": "Upgradepage")" + (fields.empty() ? "" : ", " + fields) + "}";
}

// An empty table is a good answer, not a refusal: a page with no fields reads as two empty lists.
// A number counts by its value, so -2e0 is -2 while 1.5 is refused. Numbers must not be narrowed:
// 3000000000 exceeds the 32-bit limit of 2147483647, and 9223372036854775809 is 2^63 + 1, whose
// low 32 bits alone would pass for theme 1. Faults count even after the page was found, so a
// reader cannot stop at the first match. The row of 20000 nested arrays rules out recursion that
// uses up the stack.
const std::vector<TablesCase> kTablesCases = {
    {"a page of a root object",
     R"({"objects": [{"name": "Menu", "components": [)" +
         page(R"("Themenumbers": [1, 2], "ground_levels": ["", "L/1"])") + "]}]}",
     true,
     {1, 2},
     {"", "L/1"}},
    {"a page deep among children, other components and values around it",
     R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": "x", "Themenumbers": "no"}]},
                     {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Image"}, )" +
         page(
             R"("ground_levels": ["", "", "L/2"], "Bikescosts": [5, 6], "Setanim": {"ref": "A"}, "Themenumbers": [3, 4, 5])") +
         "]}]}]}",
     true,
     {3, 4, 5},
     {"", "", "L/2"}},
    {"no tables: the page's empty defaults",
     R"({"objects": [{"components": [)" + page("") + "]}]}",
     true,
     {},
     {}},
    {"the type written after the tables",
     R"({"objects": [{"components": [{"Themenumbers": [7], "type": "Upgradepage"}]}]})",
     true,
     {7},
     {}},
    {"whole numbers written with a point",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1.0, -2e0])") + "]}]}",
     true,
     {1, -2},
     {}},
    // A find over the built scene meets an object's own components before its children's,
    // and earlier roots before later ones, however the keys are ordered in the text.
    {"the parent's page, its children written first",
     R"({"objects": [{"children": [{"components": [)" + page(R"("Themenumbers": [2])") +
         R"(]}], "components": [)" + page(R"("Themenumbers": [1])") + "]}]}",
     true,
     {1},
     {}},
    {"the first root's page",
     R"({"objects": [{"children": [{"children": [{"components": [)" + page(R"("Themenumbers": [1])") +
         R"(]}]}]}, {"components": [)" + page(R"("Themenumbers": [2])") + "]}]}",
     true,
     {1},
     {}},
    {"the first page of one object",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1])") + ", " +
         page(R"("Themenumbers": [2])") + "]}]}",
     true,
     {1},
     {}},
    // Left to the built scene:
    {"no page", R"({"objects": [{"components": [{"type": "Text"}]}]})", false, {}, {}},
    {"a template instance",
     R"({"objects": [{"template": "Pages"}, {"components": [)" + page("") + "]}]}",
     false,
     {},
     {}},
    {"overrides", R"({"objects": [{"overrides": {}, "components": [)" + page("") + "]}]}", false, {}, {}},
    {"variants", R"({"objects": [{"components": [)" + page("") + R"(]}], "variants": {}})", false, {}, {}},
    {"a key twice",
     R"({"objects": [{"name": "a", "name": "b", "components": [)" + page("") + "]}]}",
     false,
     {},
     {}},
    {"a key twice in the page",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1], "Themenumbers": [2])") + "]}]}",
     false,
     {},
     {}},
    {"a theme written as text",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": ["1"])") + "]}]}",
     false,
     {},
     {}},
    {"a theme with a fraction",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1.5])") + "]}]}",
     false,
     {},
     {}},
    {"a theme beyond 32 bits",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [3000000000])") + "]}]}",
     false,
     {},
     {}},
    {"a level written as a number",
     R"({"objects": [{"components": [)" + page(R"("ground_levels": [5])") + "]}]}",
     false,
     {},
     {}},
    {"a table that is not an array",
     R"({"objects": [{"components": [)" + page(R"("ground_levels": "L/1")") + "]}]}",
     false,
     {},
     {}},
    {"a table of tables",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [[1]])") + "]}]}",
     false,
     {},
     {}},
    {"a type that is not text",
     R"({"objects": [{"components": [{"type": 3}, )" + page("") + "]}]}",
     false,
     {},
     {}},
    {"components that are not an array", R"({"objects": [{"components": {}}]})", false, {}, {}},
    {"a scene that is not an object", R"([{"components": []}])", false, {}, {}},
    {"not JSON", R"({"objects": [{"components": [)" + page("") + "]}", false, {}, {}},
    {"text after the scene", R"({"objects": [{"components": [)" + page("") + "]}]} x", false, {}, {}},
    {"a NUL inside",
     std::string(R"({"objects": [{"components": [)") + page("") + "]}]}" + std::string(1, '\0'),
     false,
     {},
     {}},
    {"a byte order mark before the scene",
     "\xEF\xBB\xBF"
     R"({"objects": [{"components": [)" +
         page(R"("Themenumbers": [4])") + "]}]}",
     true,
     {4},
     {}},
    {"a key twice in an object off the page's way",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1])") +
         R"(]}, {"name": "Z", "components": [{"type": "Text", "style": {"size": 1, "size": 2}}]}]})",
     false,
     {},
     {}},
    {"a string that is not UTF-8 off the page's way",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [1])") + "]}, {\"name\": \"\xC3\x28\"}]}",
     false,
     {},
     {}},
    {"a theme beyond 63 bits",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [9223372036854775809])") + "]}]}",
     false,
     {},
     {}},
    {"a theme beyond 64 bits",
     R"({"objects": [{"components": [)" + page(R"("Themenumbers": [-99999999999999999999])") + "]}]}",
     false,
     {},
     {}},
    {"deep nesting beside the page",
     R"({"objects": [{"components": [)" +
         page(R"("Themenumbers": [2], "deep": )" + std::string(20000, '[') + std::string(20000, ']')) +
         "]}]}",
     true,
     {2},
     {}},
};

// Needs nothing from EngineTest, since the reader gets all its input as a string. It is a fixture,
// not the result type of the same name inside Upgradepage.
class MissionTables : public ::testing::TestWithParam<TablesCase> {};

TEST_P(MissionTables, ReadFromTheText) {
  const TablesCase& c = GetParam();
  std::optional<Upgradepage::MissionTables> t = Upgradepage::read_mission_tables(c.text);
  ASSERT_EQ(t.has_value(), c.read);
  // An expected refusal ends here: there are no tables to compare, and reading through an empty
  // optional is undefined.
  if (!t) return;
  EXPECT_EQ(t->Themenumbers, c.themes);
  EXPECT_EQ(t->ground_levels, c.levels);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, MissionTables, ::testing::ValuesIn(kTablesCases),
                         [](const ::testing::TestParamInfo<TablesCase>& p) {
                           // googletest takes only letters, digits and underscores in these names,
                           // and the descriptions hold spaces and punctuation, so they go through
                           // case_name first.
                           return case_name(p.param.what);
                         });

// A menu scene of a test's own content folder.
class MenuScene : public EngineTest {
 protected:
  // The base runs first, so the directory saved is the one it leaves in force. The scenes folder
  // is made before the switch because write_menu only opens a file, and an ofstream creates no
  // folders.
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = content_dir();
    std::filesystem::create_directories(content_.path() + "/scenes");
    set_content_dir(content_.path());
  }
  // Members are destroyed after TearDown, so the old directory is back in force before content_
  // goes away.
  void TearDown() override {
    set_content_dir(saved_);
    EngineTest::TearDown();
  }
  // Binary mode keeps the bytes as given. A second call replaces the first text, and the temporary
  // stream is closed at the end of the statement, so the file is complete before the next lookup.
  void write_menu(const std::string& text) {
    std::ofstream(content_.path() + "/scenes/Menu.json", std::ios::binary) << text;
  }
  TempDir content_;
  std::string saved_;
};

// Separates two outcomes: a mission the tables simply lack gives an empty scene name, while a page
// that cannot be loaded or found is a LoadError.
TEST_F(MenuScene, AMissionWithoutASceneAndTablesTheTextCannotTellAreLeftToTheBuiltPage) {
  // Three missions; the third has neither a level nor a theme.
  write_menu(R"({"objects": [{"name": "Menu", "components": [)" +
             page(R"("Themenumbers": [4], "ground_levels": ["", "L/2", ""])") + "]}]}");
  struct Row {
    int mission;
    std::string scene;
    // True only when the scene comes from ground_levels; a mission without a scene expects false
    // too.
    bool ground;
  };
  // Missions count from 1 and the tables from 0. Mission 1 finds "" in ground_levels[0] and falls
  // to Themenumbers[0], which is 4, hence THEME4; mission 2 finds "L/2" in ground_levels[1].
  // Missions 0 and 4 lie outside the range 1 to 3, yet the count of 3 is still reported.
  for (const Row& r : {Row{1, "THEME4", false}, Row{2, "L/2", true}, Row{3, "", false}, Row{4, "", false},
                       Row{0, "", false}}) {
    // Starts as the opposite of the expected value, so a call that leaves it unset fails.
    bool ground = !r.ground;
    int missions = 0;
    EXPECT_EQ(Upgradepage::menu_mission_scene(r.mission, &ground, &missions), r.scene) << r.mission;
    EXPECT_EQ(ground, r.ground) << r.mission;
    EXPECT_EQ(missions, 3) << r.mission;
  }

  // A theme the page's field refuses: the built scene says where.
  write_menu(R"({"objects": [{"name": "Menu", "components": [)" + page(R"("Themenumbers": ["4"])") + "]}]}");
  // Caught by hand rather than with EXPECT_THROW because the message matters as well: it must name
  // the field at fault.
  try {
    Upgradepage::menu_mission_scene(1);
    FAIL() << "a theme written as text was taken";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Themenumbers"), std::string::npos) << e.what();
  }

  // No page at all.
  write_menu(R"({"objects": [{"name": "Menu"}]})");
  // The text reader gives no result for a scene without a page, and the built scene has none to
  // offer either, so the lookup ends in an error and not in an empty name.
  EXPECT_THROW(Upgradepage::menu_mission_scene(1), LoadError);
}

}  // namespace
}  // namespace kx::testing
