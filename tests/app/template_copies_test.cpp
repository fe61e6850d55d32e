// Templates are built once and later copies cloned from that first build: every template
// and level of the game must come out of a clone exactly as out of its description.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/scene_loader.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

std::string hex(double d) {
  char b[40];
  std::snprintf(b, sizeof b, "%a", d);
  return b;
}

const Object& root_of(const Object& o) {
  const Transform* t = &o.transform();
  while (t->parent()) t = t->parent();
  return t->object();
}

// A reference as the path inside the tree it belongs to, marked when that is another tree
// than the one being shown (a clone pointing back into what it was cloned from).
std::string where(const Object& o, const Object& tree) {
  return (&root_of(o) == &tree ? "" : "ELSEWHERE:") + o.path();
}

std::string show(const Value& v, const Object& tree) {
  switch (v.kind) {
    case Value::Kind::None:
      return "none";
    case Value::Kind::Bool:
      return v.boolean ? "true" : "false";
    case Value::Kind::Number:
      return hex(v.number);
    case Value::Kind::String:
      return "\"" + v.text + "\"";
    case Value::Kind::Vector: {
      const float c[] = {v.vec.x, v.vec.y, v.vec.z, v.vec.w};
      std::string s = "(";
      for (int i = 0; i < v.dims; ++i) s += hex(c[i]) + (i + 1 < v.dims ? " " : "");
      return s + ")";
    }
    case Value::Kind::List: {
      std::string s = "[";
      for (const Value& e : v.list) s += show(e, tree) + " ";
      return s + "]";
    }
    case Value::Kind::Object:
      return v.object ? where(*v.object, tree) : "none";
    case Value::Kind::Component:
      return v.component ? where(v.component->object(), tree) + ":" + v.component->type()->name : "none";
  }
  return "?";
}

// Everything a build makes, bit for bit: each object's members and local pose, its
// components in order with their switch and every field, and below it its children.
void describe(const Object& o, const Object& tree, const std::string& indent, std::string& out) {
  const Transform& t = o.transform();
  Vec3 p = t.local_position(), s = t.local_scale();
  Quat q = t.local_rotation();
  out += indent + o.name() + " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) +
         " active=" + std::to_string(o.active_self()) + " pos=" + hex(p.x) + "," + hex(p.y) + "," + hex(p.z) +
         " rot=" + hex(q.x) + "," + hex(q.y) + "," + hex(q.z) + "," + hex(q.w) + " scale=" + hex(s.x) + "," +
         hex(s.y) + "," + hex(s.z) + "\n";
  for (auto& c : o.components()) {
    out += indent + "  [" + c->type()->name + "] enabled=" + std::to_string(c->enabled()) + "\n";
    for_each_field(*c->type(), [&](const FieldInfo& f) {
      out += indent + "    " + f.name + " = " + show(f.read(c.get()), tree) + "\n";
    });
  }
  for (Transform* ch : t.children()) describe(ch->object(), tree, indent + "  ", out);
}

std::string describe(const std::vector<Object*>& roots) {
  std::string out;
  for (Object* r : roots) describe(*r, *r, "", out);
  return out;
}

class TemplateCopies : public EngineTest {
 protected:
  void TearDown() override {
    SceneLoader::use_prototypes(true);
    EngineTest::TearDown();
  }
  // A template built with or without its prototype, three times (the first build of a
  // prototype and the clones after it), each described.
  std::vector<std::string> builds(const std::string& name, bool prototypes) {
    SceneLoader::use_prototypes(prototypes);
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) {
      std::vector<Object*> roots = {SceneLoader::build_template(name)};
      out.push_back(describe(roots));
      SceneLoader::discard(roots);
    }
    return out;
  }
  std::vector<std::string> scene(const std::string& name, bool prototypes) {
    SceneLoader::use_prototypes(prototypes);
    std::string path = content_dir() + "/scenes/" + name + ".json";
    nlohmann::json doc = read_json_file(path);
    LoadContext ctx(path);
    std::vector<Object*> roots = SceneLoader::build_scene(doc, ctx);
    std::string d = describe(roots);
    SceneLoader::discard(roots);
    return {d};
  }
};

TEST_F(TemplateCopies, EveryTemplateClonesAsItIsBuiltFromItsDescription) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(content_dir() + "/templates"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  ASSERT_GT(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> plain = builds(name, false), cloned = builds(name, true);
    ASSERT_FALSE(plain[0].empty());
    EXPECT_EQ(plain[0], plain[2]);
    for (const std::string& c : cloned) EXPECT_EQ(c, plain[0]);
    EXPECT_EQ(cloned[2].find("ELSEWHERE"), std::string::npos);
  }
}

TEST_F(TemplateCopies, LevelsWithManyInstancesBuildAlikeEitherWay) {
  for (const char* name : {"1_AbandonedCity", "2_RuinedHarbour"}) {
    SCOPED_TRACE(name);
    std::string plain = scene(name, false)[0];
    std::string cloned = scene(name, true)[0];
    ASSERT_NE(plain.find("[Rigidbody]"), std::string::npos);
    EXPECT_EQ(cloned, plain);
  }
}

}  // namespace
}  // namespace kx::testing
