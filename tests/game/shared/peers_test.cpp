// Peers: reaching another subsystem's component by its registered name, and skipping it
// cleanly when that subsystem is absent.
#include <gtest/gtest.h>

#include "game/shared/Peers.h"
#include "tests/engine_fixture.h"

namespace {

// Stands in for a service reached through its static instance.
class PeerProbe : public kx::Component {
 public:
  // The probe does not clear this itself when destroyed. The last check of the live-instance test
  // relies on the handle no longer yielding the object.
  static inline kx::Handle<PeerProbe> instance;
  int Health = 0;
  std::string Lastpage;
  int Lastlevel = 0;
  void RunActions(std::string page, int level, int score) {
    Lastpage = std::move(page);
    // The sum lets one field show that both numbers arrived: 3 and 4 give 7.
    Lastlevel = level + score;
  }
  void on_create() override { instance = this; }
};

}  // namespace

// Peers finds members by these registered names. Lastlevel is not registered, so the test reads it
// directly.
KX_COMPONENT(PeerProbe) {
  t.static_field("instance", &PeerProbe::instance);
  t.field("Health", &PeerProbe::Health);
  t.field("Lastpage", &PeerProbe::Lastpage);
  t.op("RunActions", &PeerProbe::RunActions);
}

namespace kx::testing {
namespace {

using PeersTest = EngineTest;

// Three kinds of absence give null: an unknown type, an unknown field, and a known field with no
// live object. Null can then be passed on to call and get, which return none.
TEST_F(PeersTest, AnAbsentSubsystemOrInstanceIsNone) {
  EXPECT_EQ(Peers::instance("NoSuchManager", "instance"), nullptr);
  EXPECT_EQ(Peers::instance("PeerProbe", "noSuchField"), nullptr);
  EXPECT_EQ(Peers::instance("PeerProbe", "instance"), nullptr);
  EXPECT_TRUE(Peers::call(nullptr, "RunActions").is_none());
  EXPECT_TRUE(Peers::get(nullptr, "Health").is_none());
}

TEST_F(PeersTest, ALiveInstanceIsCalledReadAndWrittenByName) {
  auto* p = Object::create("Service")->add_component<PeerProbe>();
  Component* found = Peers::instance("PeerProbe", "instance");
  ASSERT_EQ(found, p);
  Peers::call(found, "RunActions", {Value::of("InGame"), Value::of(3), Value::of(4)});
  EXPECT_EQ(p->Lastpage, "InGame");
  EXPECT_EQ(p->Lastlevel, 7);
  Peers::set(found, "Health", Value::of(42));
  EXPECT_EQ(Peers::get(found, "Health").as_int(), 42);
  // Wrong wiring is logged and changes nothing.
  EXPECT_TRUE(Peers::call(found, "NoSuchOp").is_none());
  // One argument where three are expected, then text for a whole number: Health keeps its 42.
  Peers::call(found, "RunActions", {Value::of(1)});
  Peers::set(found, "Health", Value::of("text"));
  EXPECT_EQ(p->Health, 42);
  EXPECT_TRUE(Peers::get(found, "NoSuchField").is_none());

  eng().destroy(&p->object());
  frames(1);
  EXPECT_EQ(Peers::instance("PeerProbe", "instance"), nullptr);
}

TEST_F(PeersTest, NoRewardVideoWithoutAnAdManager) {
  bool asked = false, told = false;
  Peers::set_reward_video([&](Component*, std::function<void(bool)> done) {
    asked = true;
    done(true);
  });
  Peers::show_reward_video([&](bool) { told = true; });
  // The handler outlives the test unless removed, and it holds a reference to the local variable
  // asked.
  Peers::set_reward_video(nullptr);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace kx::testing
