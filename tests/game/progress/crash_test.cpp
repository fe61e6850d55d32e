// A step of progress survives a crash whole or not at all: the game is killed at each disk
// sync of a mission completion and of each purchase, and the reopened store holds either all
// of the step or none of it.
#include "tests/game/progress/crash_fixture.h"

#include "game/menus/Grenadepurchasescript.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"

namespace kx::testing {
namespace {

TEST_F(Crash, AKillAtAnyDiskSyncLeavesAllOfTheStepOrNoneOfIt) {
  auto missions_and_coins = [](Store& s) {
    return "missions " + std::to_string(s.get_int(Upgradepage::Totalmissionsunlocked)) + ", coins " +
           std::to_string(s.get_int(Upgradepage::Totalcash));
  };
  auto coins_and_guns = [](Store& s) {
    return "coins " + std::to_string(s.get_int(Upgradepage::Totalcash)) + ", guns " +
           s.get_string(Upgradepage::Gunsunlocked);
  };
  auto coins_and_grenades = [](Store& s) {
    return "coins " + std::to_string(s.get_int(Upgradepage::Totalcash)) + ", grenades " +
           std::to_string(s.get_int(Upgradepage::Grenadesavailable));
  };
  const std::vector<Step> steps = {
      {"mission 1 completed on a fresh store", "THEME1",
       [](Store& s) { s.set_int(Upgradepage::Totalmissionsunlocked, 1); },
       [] { UIcontrol::Obj->ShowLevelComplete(); }, missions_and_coins, "missions 1, coins 0",
       "missions 2, coins 500"},
      {"gun 1 bought", "Menu",
       [](Store& s) {
         s.set_int(Upgradepage::Totalcash, 1000);
         s.set_string(Upgradepage::Gunsunlocked, Upgradepage::kDefaultGunsUnlocked);
       },
       [] {
         Upgradepage::Gunindexvalue = 1;
         Upgradepage::Obj->Purchasegunnow();
       },
       coins_and_guns, "coins 1000, guns 10000000000000000000000", "coins 500, guns 11000000000000000000000"},
      {"a pack of 10 grenades bought", "Menu",
       [](Store& s) {
         s.set_int(Upgradepage::Totalcash, 1000);
         s.set_int(Upgradepage::Grenadesavailable, 2);
       },
       [] { engine().find_component<Grenadepurchasescript>(true)->Purchasegreandesnow(1); },
       coins_and_grenades, "coins 1000, grenades 2", "coins 100, grenades 12"},
  };
  for (const Step& step : steps) {
    UIcontrol::Levelselected = 1;
    check_whole_or_none(step);
  }
}

}  // namespace
}  // namespace kx::testing
