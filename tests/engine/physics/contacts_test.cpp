#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

class Contacts : public PhysicsTest {
 protected:
  // Runs steps until `pred` holds (at most n), returning how many ran.
  template <class F>
  int steps_until(F pred, int n = 300) {
    for (int i = 1; i <= n; ++i) {
      steps(1);
      if (pred()) return i;
    }
    return -1;
  }
  static size_t count(const std::string& line) {
    return static_cast<size_t>(std::count(contact_log().begin(), contact_log().end(), line));
  }
  static std::vector<std::string> without_stays() {
    std::vector<std::string> out;
    for (auto& l : contact_log())
      if (l.find("_stay") == std::string::npos) out.push_back(l);
    return out;
  }
};

TEST_F(Contacts, ABallLandingReportsEnterThenStayToBothSidesInPairOrder) {
  Object* g = ground();
  g->add_component<ContactRecorder>();
  Object* b = make("Ball", {0, 1, 0});
  sphere(b, 0.5f);
  b->add_component<Rigidbody>();
  auto* rec = b->add_component<ContactRecorder>();

  ASSERT_GT(steps_until([] { return !contact_log().empty(); }), 0);
  // The ground was made first, so it hears first; each side hears about the other.
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Ground.collision_enter(Ball)", "Ball.collision_enter(Ground)"}));
  ASSERT_EQ(rec->collisions.size(), 1u);
  const Collision& hit = rec->collisions[0];
  EXPECT_EQ(hit.object, g);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.collider, g->get_component<BoxCollider>());
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);  // from the ground towards the ball
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.02f);
  EXPECT_EQ(hit.contacts[0].this_collider, b->get_component<SphereCollider>());
  EXPECT_GT(hit.relative_velocity.y, 1);  // the ground came up at the falling ball

  contact_log().clear();
  steps(3);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Ground.collision_stay(Ball)", "Ball.collision_stay(Ground)",
                                      "Ground.collision_stay(Ball)", "Ball.collision_stay(Ground)",
                                      "Ground.collision_stay(Ball)", "Ball.collision_stay(Ground)"}));
  // The ground's view of the same contact points the other way.
  auto* grec = g->get_component<ContactRecorder>();
  EXPECT_NEAR(grec->collisions.back().contacts[0].normal.y, -1, 1e-3f);
  EXPECT_EQ(grec->collisions.back().rigidbody, b->get_component<Rigidbody>());

  contact_log().clear();
  b->transform().set_position({0, 5, 0});
  steps(1);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Ground.collision_exit(Ball)", "Ball.collision_exit(Ground)"}));
  EXPECT_TRUE(rec->collisions.back().contacts.empty());
}

TEST_F(Contacts, PairsAreDeliveredInCreationOrder) {
  ground();
  // Made in this order; the last is lowest and lands first, but every step's events go
  // by creation order of the pair's colliders.
  const char* names[] = {"C", "A", "B"};
  for (int i = 0; i < 3; ++i) {
    Object* o = make(names[i], {static_cast<float>(i) * 3, 0.6f, 0});
    sphere(o, 0.5f);
    o->add_component<Rigidbody>();
    o->add_component<ContactRecorder>();
  }
  steps(30);
  auto log = without_stays();
  EXPECT_EQ(log, (std::vector<std::string>{"C.collision_enter(Ground)", "A.collision_enter(Ground)",
                                           "B.collision_enter(Ground)"}));
  contact_log().clear();
  steps(1);
  EXPECT_EQ(contact_log(), (std::vector<std::string>{"C.collision_stay(Ground)", "A.collision_stay(Ground)",
                                                     "B.collision_stay(Ground)"}));
}

TEST_F(Contacts, ABodyObjectHearsTheContactsOfItsChildColliders) {
  ground();
  Object* cart = make("Cart", {0, 1, 0});
  cart->add_component<Rigidbody>();
  cart->add_component<ContactRecorder>();
  Object* wheel = make("Wheel", {0, -0.3f, 0}, 0, &cart->transform());
  sphere(wheel, 0.3f);
  wheel->add_component<ContactRecorder>();
  ASSERT_GT(steps_until([] { return !contact_log().empty(); }), 0);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Wheel.collision_enter(Ground)", "Cart.collision_enter(Ground)"}));
  auto* rec = cart->get_component<ContactRecorder>();
  EXPECT_EQ(rec->collisions[0].contacts[0].this_collider, wheel->get_component<SphereCollider>());
}

TEST_F(Contacts, TwoChildCollidersTouchingOneThingAreTwoPairs) {
  ground();
  Object* bar = make("Bar", {0, 1, 0});
  bar->add_component<Rigidbody>();
  bar->add_component<ContactRecorder>();
  sphere(make("L", {-1, 0, 0}, 0, &bar->transform()), 0.5f);
  sphere(make("R", {1, 0, 0}, 0, &bar->transform()), 0.5f);
  steps(60);
  EXPECT_EQ(without_stays(),
            (std::vector<std::string>{"Bar.collision_enter(Ground)", "Bar.collision_enter(Ground)"}));
}

TEST_F(Contacts, KinematicBodyMovedByItsTransformEntersAndLeavesAStaticTrigger) {
  Object* zone = make("Zone", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  zone->add_component<ContactRecorder>();
  Object* mover = make("Mover", {-5, 0, 0});
  sphere(mover, 0.5f);
  auto* rb = mover->add_component<Rigidbody>();
  rb->set_kinematic(true);
  mover->add_component<ContactRecorder>();

  steps(2);
  EXPECT_TRUE(contact_log().empty());
  mover->transform().set_position({-1.2f, 0, 0});  // 0.3 into the zone
  steps(1);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Zone.trigger_enter(Mover)", "Mover.trigger_enter(Zone)"}));
  contact_log().clear();
  mover->transform().set_position({0, 0, 0});
  steps(1);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Zone.trigger_stay(Mover)", "Mover.trigger_stay(Zone)"}));
  contact_log().clear();
  mover->transform().set_position({5, 0, 0});
  steps(1);
  EXPECT_EQ(contact_log(),
            (std::vector<std::string>{"Zone.trigger_exit(Mover)", "Mover.trigger_exit(Zone)"}));
  contact_log().clear();
  steps(3);
  EXPECT_TRUE(contact_log().empty());
}

// A kinematic body creeping through a trigger: the pair's broadphase boxes overlap a
// while before the shapes meet and after they part, and the events must follow the
// shapes, within a step (so that wider broadphase boxes cannot delay an exit).
TEST_F(Contacts, AKinematicBodyCreepingThroughATriggerEntersAndLeavesWhenTheShapesMeetAndPart) {
  Object* zone = make("Zone", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  zone->add_component<ContactRecorder>();
  Object* mover = make("Mover", {-3, 0, 0});
  sphere(mover, 0.5f);
  mover->add_component<Rigidbody>()->set_kinematic(true);
  steps(1);
  // 0.1 a step: the sphere's surface reaches the zone (x = -1) at step 15 (x = -1.5), and
  // leaves it (x = 1) once its centre is past 1.5, at step 46.
  int entered = -1, left = -1;
  for (int step = 1; step <= 50; ++step) {
    mover->transform().set_position({-3 + 0.1f * static_cast<float>(step), 0, 0});
    steps(1);
    for (const std::string& line : contact_log()) {
      if (line == "Zone.trigger_enter(Mover)") entered = step;
      if (line == "Zone.trigger_exit(Mover)") left = step;
    }
    contact_log().clear();
  }
  EXPECT_GE(entered, 15);
  EXPECT_LE(entered, 16);
  EXPECT_GE(left, 46);
  EXPECT_LE(left, 47);
}

TEST_F(Contacts, StaticCollidersNeverReportToEachOther) {
  Object* zone = make("Zone", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  zone->add_component<ContactRecorder>();
  Object* post = make("Post", {5, 0, 0});
  box(post, {1, 1, 1});
  steps(1);
  post->transform().set_position({0, 0, 0});
  steps(5);
  EXPECT_TRUE(contact_log().empty());
}

TEST_F(Contacts, ADynamicBodyFallsThroughATriggerReportingEnterAndExit) {
  Object* zone = make("Zone", {0, 5, 0});
  box(zone, {4, 1, 4}, true);
  zone->add_component<ContactRecorder>();
  Object* b = make("Ball", {0, 7, 0});
  sphere(b, 0.25f);
  b->add_component<Rigidbody>();
  b->add_component<ContactRecorder>();
  steps(100);
  EXPECT_LT(b->transform().position().y, 0);  // triggers do not hold anything up
  EXPECT_EQ(without_stays(),
            (std::vector<std::string>{"Zone.trigger_enter(Ball)", "Ball.trigger_enter(Zone)",
                                      "Zone.trigger_exit(Ball)", "Ball.trigger_exit(Zone)"}));
  EXPECT_GT(count("Ball.trigger_stay(Zone)"), 0u);
}

// Components that override a single contact hook, beside ones that override none: contacts
// go only to objects with a component that listens, and each hears its own hook.
struct HearsTriggerExitOnly : Component {
  int exits = 0;
  void on_trigger_exit(Collider&) override { ++exits; }
};
struct HearsCollisionStayOnly : Component {
  int stays = 0;
  void on_collision_stay(const Collision&) override { ++stays; }
};
struct HearsNothing : Component {
  void on_update() override {}
};

TEST_F(Contacts, AComponentOverridingOneContactHookHearsItWhereOthersListenToNothing) {
  Object* g = ground();
  g->add_component<HearsNothing>();
  Object* zone = make("Zone", {0, 5, 0});
  box(zone, {4, 1, 4}, true);
  auto* exit_only = zone->add_component<HearsTriggerExitOnly>();
  Object* b = make("Ball", {0, 7, 0});
  sphere(b, 0.25f);
  b->add_component<Rigidbody>();
  b->add_component<HearsNothing>();
  auto* stay_only = b->add_component<HearsCollisionStayOnly>();
  EXPECT_FALSE(b->get_component<HearsNothing>()->hears_contacts());
  steps(150);
  EXPECT_EQ(exit_only->exits, 1);  // the ball fell through the zone and out of it
  EXPECT_GT(stay_only->stays, 0);  // and came to lie on the ground
}

TEST_F(Contacts, ATriggerRidingOnABodyReportsToTheBodyObject) {
  ground();
  Object* car = make("Car", {0, 3, 0});
  box(car, {1, 1, 1});
  car->add_component<Rigidbody>();
  car->add_component<ContactRecorder>();
  Object* sensor = make("Sensor", {0, -1, 0}, 0, &car->transform());
  sphere(sensor, 0.4f, true);
  sensor->add_component<ContactRecorder>();
  Object* mine = make("Mine", {0, 0.1f, 0});
  sphere(mine, 0.2f);
  mine->add_component<ContactRecorder>();
  steps(100);
  // The sensor rides with the car; it passes the mine on the way down and ends inside it.
  EXPECT_GE(count("Sensor.trigger_enter(Mine)"), 1u);
  EXPECT_GE(count("Car.trigger_enter(Mine)"), 1u);
  EXPECT_GE(count("Mine.trigger_enter(Sensor)"), 1u);
  EXPECT_EQ(count("Car.trigger_enter(Car)"), 0u);  // never with its own body
}

TEST_F(Contacts, AColliderThatLeavesTheWorldDropsItsPairsWithoutExit) {
  ground();
  Object* b = make("Ball", {0, 0.6f, 0});
  auto* s = sphere(b, 0.5f);
  b->add_component<Rigidbody>();
  b->add_component<ContactRecorder>();
  steps(20);
  ASSERT_EQ(count("Ball.collision_enter(Ground)"), 1u);
  contact_log().clear();
  s->set_enabled(false);
  steps(2);
  EXPECT_TRUE(contact_log().empty());
  s->set_enabled(true);
  steps(20);
  EXPECT_EQ(count("Ball.collision_enter(Ground)"), 1u);
}

// Switches the other side's collider off from inside its hook.
class Breaker : public Component {
 public:
  void on_collision_enter(const Collision& c) override {
    contact_log().push_back(object().name() + ".break(" + c.object->name() + ")");
    c.collider->set_enabled(false);
  }
};

TEST_F(Contacts, AHookThatSwitchesTheOtherColliderOffEndsThatPairsDelivery) {
  Object* g = ground();
  g->add_component<Breaker>();
  Object* b = make("Ball", {0, 0.6f, 0});
  sphere(b, 0.5f);
  b->add_component<Rigidbody>();
  b->add_component<ContactRecorder>();
  steps(50);
  EXPECT_EQ(contact_log(), (std::vector<std::string>{"Ground.break(Ball)"}));
  EXPECT_LT(b->transform().position().y, 0);  // nothing holds it up now
}

class Thrower : public Component {
 public:
  void on_collision_enter(const Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(Contacts, AFailingHookIsLoggedAndTheOthersStillRun) {
  ground()->add_component<Thrower>();
  Object* b = make("Ball", {0, 0.6f, 0});
  sphere(b, 0.5f);
  b->add_component<Rigidbody>();
  b->add_component<ContactRecorder>();
  steps(20);
  EXPECT_EQ(count("Ball.collision_enter(Ground)"), 1u);
  EXPECT_EQ(eng().log().count("boom"), 1u);
}

TEST_F(Contacts, DisabledComponentsHearNothing) {
  ground();
  Object* b = make("Ball", {0, 0.6f, 0});
  sphere(b, 0.5f);
  b->add_component<Rigidbody>();
  b->add_component<ContactRecorder>()->set_enabled(false);
  steps(20);
  EXPECT_TRUE(contact_log().empty());
}

TEST_F(Contacts, KinematicAgainstStaticSolidReportsNothing) {
  Object* wall = ground();
  wall->add_component<ContactRecorder>();
  Object* m = make("Mover", {0, 0.4f, 0});
  box(m, {1, 1, 1});
  m->add_component<Rigidbody>()->set_kinematic(true);
  steps(5);
  EXPECT_TRUE(contact_log().empty());
  // Made dynamic, it collides.
  m->get_component<Rigidbody>()->set_kinematic(false);
  steps(2);
  EXPECT_EQ(count("Ground.collision_enter(Mover)"), 1u);
}

}  // namespace
}  // namespace kx::testing
