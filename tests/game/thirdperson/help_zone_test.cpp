// HelpZone::enabled(): the tutorial's zones that are switched on, kept as zones are switched
// on and off, their objects shown and hidden, made and destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "game/thirdperson/HelpZone.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class HelpZoneTest : public EngineTest {
 protected:
  std::vector<HelpZone*> listed() {
    std::vector<HelpZone*> out;
    for (const auto& h : HelpZone::enabled())
      if (h) out.push_back(h.get());
    return out;
  }
  HelpZone* zone(const char* name, Object* parent = nullptr) {
    Object* o = Object::create(name);
    if (parent) o->transform().set_parent(&parent->transform());
    return o->add_component<HelpZone>();
  }
};

TEST_F(HelpZoneTest, ListsTheZonesSwitchedOnAndNoOthers) {
  Object* area = Object::create("Area");
  HelpZone* a = zone("A", area);
  HelpZone* b = zone("B", area);
  HelpZone* c = zone("C");
  frames(1);
  EXPECT_EQ(listed(), (std::vector<HelpZone*>{a, b, c}));

  b->set_enabled(false);
  EXPECT_EQ(listed(), (std::vector<HelpZone*>{a, c}));
  area->set_active(false);  // hides a; b stays off
  EXPECT_EQ(listed(), (std::vector<HelpZone*>{c}));
  area->set_active(true);
  b->set_enabled(true);
  std::vector<HelpZone*> now = listed();
  std::sort(now.begin(), now.end());
  std::vector<HelpZone*> all{a, b, c};
  std::sort(all.begin(), all.end());
  EXPECT_EQ(now, all);

  c->object().destroy();
  frames(1);
  now = listed();
  EXPECT_EQ(std::count(now.begin(), now.end(), c), 0);
  EXPECT_EQ(now.size(), 2u);
  a->destroy();  // the component alone
  frames(1);
  EXPECT_EQ(listed(), (std::vector<HelpZone*>{b}));
}

}  // namespace
}  // namespace kx::testing
