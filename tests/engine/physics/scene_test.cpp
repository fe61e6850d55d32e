/*
 * Checks how physics components come out of scene files and out of copies. The loading tests write
 * JSON to a temporary file, load it through the engine and look at the objects that result,
 * through typed getters and through reflection, before letting physics run on them. A table of
 * faulty values then goes through the same path, one component per scene, and each must stop the
 * load with an error that points at the exact field. Layer names used here, such as Enemy and
 * Barrier, come from the project file, so these tests depend on its contents.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

class PhysicsScenes : public PhysicsTest {
 protected:
  std::string write(const char* name, const std::string& json) {
    std::string path = temp_file(name);
    // The stream is a temporary that closes at the end of this statement, so the text is fully
    // written before the path is handed to a load.
    std::ofstream(path) << json;
    return path;
  }
};

TEST_F(PhysicsScenes, LayersAreNamedInTheProjectFile) {
  EXPECT_EQ(layer_index("Default"), 0);
  EXPECT_EQ(layer_index("Ignore Raycast"), kIgnoreRaycastLayer);
  EXPECT_EQ(layer_index("Guns"), 8);
  EXPECT_EQ(layer_name(9), "Enemy");
  EXPECT_EQ(layer_from_name("Barrier"), 10);
  // An unknown name gives -1, which must not be used as a shift count when building a mask.
  EXPECT_EQ(layer_from_name("Nowhere"), -1);
  EXPECT_EQ(layer_mask({"Guns", "Enemy"}), (1 << 8) | (1 << 9));
}

TEST_F(PhysicsScenes, CollidersAndBodiesLoadFromAScene) {
  std::string path = write("physics_scene.json", R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "layer": "Ground",
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Soldier", "position": [0, 3, 0], "layer": "Enemy",
     "components": [
       {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2, "direction": 1},
       {"type": "Rigidbody", "mass": 70, "drag": 0.5, "angularDrag": 1, "useGravity": true,
        "isKinematic": false, "velocity": [0, 0, 0], "constraints": 112}],
     "children": [{"name": "Head", "position": [0, 2.2, 0],
                   "components": [{"type": "SphereCollider", "radius": 0.2, "isTrigger": true}]}]},
    {"name": "Off", "components": [{"type": "SphereCollider", "enabled": false}]}
  ]})");
  eng().load_scene_file(path, "physics_scene");
  Object* soldier = eng().find("Soldier");
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(soldier->layer(), layer_index("Enemy"));
  auto* rb = soldier->get_component<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 70);
  // The file gives this as the number 112. It is also what keeps the capsule from tipping over in
  // the steps at the end.
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
  auto* cap = soldier->get_component<CapsuleCollider>();
  EXPECT_EQ(cap->center(), (Vec3{0, 1, 0}));
  EXPECT_EQ(cap->attached_rigidbody(), rb);
  auto* head = eng().find("Soldier/Head")->get_component<SphereCollider>();
  EXPECT_TRUE(head->is_trigger());
  // Head has no Rigidbody of its own, so its collider belongs to the body on its parent, Soldier.
  EXPECT_EQ(head->attached_rigidbody(), rb);
  // A collider loaded as disabled exists as a component but is not put into the physics world.
  EXPECT_FALSE(eng().find("Off")->get_component<SphereCollider>()->in_world());

  // Found by the common type, by name too.
  EXPECT_EQ(soldier->get_component<Collider>(), cap);
  EXPECT_EQ(soldier->get_component("Collider"), cap);
  // The four are Floor's box, Soldier's capsule, Head's sphere and Off's sphere.
  EXPECT_EQ(eng().find_components<Collider>().size(), 4u);  // the switched-off one too

  // The scenario-visible values read through reflection.
  const ComponentType* t = rb->type();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->find_any_field("mass")->read(rb).as_number(), 70);
  EXPECT_FALSE(t->find_any_field("isKinematic")->read(rb).as_bool());
  t->find_any_field("isKinematic")->write(rb, Value::of(true));
  EXPECT_TRUE(rb->is_kinematic());
  // Has to go back to false, because a kinematic body would not fall in the steps below.
  t->find_any_field("isKinematic")->write(rb, Value::of(false));

  RaycastHit hit;
  // Head's trigger spans y = 5.0 to 5.4, right above the capsule, so ignoring triggers keeps it
  // out of the answer whatever its layer.
  ASSERT_TRUE(physics::raycast({0, 10, 0}, {0, -1, 0}, hit, physics::kInfinity, layer_mask({"Enemy"}),
                               QueryTriggers::Ignore));
  EXPECT_EQ(hit.object, soldier);
  EXPECT_NEAR(hit.point.y, 5, 1e-4f);  // the capsule's top: 3 + 1 + 1

  // It falls and stands on the floor, kept upright by its constraints.
  steps(150);
  // The capsule's centre is 1 above the object's origin and half its height is 1, so its lowest
  // point is the origin itself. Standing on the floor's top at y = 0 therefore means a position of
  // 0.
  EXPECT_NEAR(soldier->transform().position().y, 0, 0.05f);
  EXPECT_NEAR(angle_between(soldier->transform().rotation(), Quat::identity()), 0, 0.01f);
}

TEST_F(PhysicsScenes, ACopiedBodyIsABodyOfItsOwn) {
  ground();
  Object* crate = make("Crate", {0, 3, 0});
  box(crate, {1, 1, 1});
  crate->add_component<Rigidbody>()->set_mass(3);
  Object* copy = eng().instantiate(*crate, Vec3{5, 3, 0}, Quat::identity());
  auto* rb = copy->get_component<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 3);
  // The copied collider must be tied to the copy's body; a link to the original's would make the
  // two crates move as one.
  EXPECT_EQ(copy->get_component<BoxCollider>()->attached_rigidbody(), rb);
  steps(100);
  // A crate of height 1 resting on the ground has its centre at 0.5. The check on x shows that it
  // fell where it was placed, not beside the original at 0.
  EXPECT_NEAR(copy->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(copy->transform().position().x, 5, 0.05f);
}

// One faulty component as JSON, the JSON pointer the error must carry, and a piece of text its
// message must contain.
struct BadValue {
  const char* what;
  const char* component;
  const char* pointer;
  const char* expected;
};

// Each component is placed alone in a scene with one object, hence the shared start
// /objects/0/components/0. When two fields contradict each other, as minAngle 50 and maxAngle 40
// do, the error is expected on minAngle.
const BadValue kBadValues[] = {
    {"zero box size", R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/objects/0/components/0/size",
     "greater than 0"},
    {"negative box size", R"({"type": "BoxCollider", "size": [-1, 1, 1]})", "/objects/0/components/0/size",
     "greater than 0"},
    {"zero radius", R"({"type": "SphereCollider", "radius": 0})", "/objects/0/components/0/radius",
     "greater than 0"},
    {"negative capsule height", R"({"type": "CapsuleCollider", "height": -1})",
     "/objects/0/components/0/height", "greater than 0"},
    {"capsule direction", R"({"type": "CapsuleCollider", "direction": 3})",
     "/objects/0/components/0/direction", "0 (X), 1 (Y) or 2 (Z)"},
    {"zero mass", R"({"type": "Rigidbody", "mass": 0})", "/objects/0/components/0/mass", "greater than 0"},
    {"negative drag", R"({"type": "Rigidbody", "drag": -0.1})", "/objects/0/components/0/drag", "0 or more"},
    {"trigger flag of the wrong kind", R"({"type": "BoxCollider", "isTrigger": 1})",
     "/objects/0/components/0/isTrigger", "true or false"},
    {"sleep delay past 2 s", R"({"type": "Rigidbody", "sleepDelay": 3})",
     "/objects/0/components/0/sleepDelay", "at most 2"},
    {"negative sleep speed", R"({"type": "Rigidbody", "sleepSpeed": -1})",
     "/objects/0/components/0/sleepSpeed", "0 or more"},
    {"zero joint axis", R"({"type": "ConeTwistJoint", "axis": [0, 0, 0]})", "/objects/0/components/0/axis",
     "not zero"},
    {"hinge limits crossed", R"({"type": "HingeJoint", "minAngle": 50, "maxAngle": 40})",
     "/objects/0/components/0/minAngle", "must not be above maxAngle"},
    {"hinge limit past a half turn", R"({"type": "HingeJoint", "maxAngle": 200})",
     "/objects/0/components/0/maxAngle", "between -180 and 180"},
    {"negative swing limit", R"({"type": "ConeTwistJoint", "swingLimit2": -5})",
     "/objects/0/components/0/swingLimit2", "between 0 and 180"},
    {"connected body that is not a body", R"({"type": "HingeJoint", "connectedBody": {"ref": "X"}})",
     "/objects/0/components/0/connectedBody", "Rigidbody"},
};

class BadValues : public PhysicsScenes, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValues, FailTheLoadNamingTheField) {
  const BadValue& b = GetParam();
  std::string path = write("bad_physics.json", std::string(R"({"objects": [{"name": "X", "components": [)") +
                                                   b.component + "]}]}");
  try {
    eng().load_scene_file(path, "bad_physics");
    // FAIL returns from the test, so the checks after the catch block run only once a LoadError
    // was caught.
    FAIL() << b.what << ": loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.file, path);
    EXPECT_EQ(e.pointer, b.pointer) << e.what();
    // Looks for a fragment only, so the rest of the message can be reworded without touching the
    // table.
    EXPECT_NE(std::string(e.what()).find(b.expected), std::string::npos) << e.what();
  }
  // A failed load must leave nothing behind, neither the object nor a collider. Zero is the right
  // count because this fixture adds no ground of its own.
  EXPECT_EQ(eng().find("X"), nullptr);
  EXPECT_EQ(world().collider_count(), 0u);
}

// Turns "zero box size" into "zero_box_size"; rows need texts that still differ after that.
INSTANTIATE_TEST_SUITE_P(Table, BadValues, ::testing::ValuesIn(kBadValues), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace kx::testing
