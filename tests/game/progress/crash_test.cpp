// A step of progress survives a crash whole or not at all: the game is killed at each disk
// sync of a mission completion and of each purchase, and the reopened store holds either all
// of the step or none of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "game/menus/Grenadepurchasescript.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine/store/fault_vfs.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// What the store holds of one step, as text for messages: "missions 1, coins 0".
using Reading = std::function<std::string(Store&)>;

struct Step {
  const char* name;
  const char* scene;
  // Writes the store as it is before the step (on the plain file layer).
  std::function<void(Store&)> before;
  // Runs the step in the loaded scene.
  std::function<void()> run;
  Reading read;
  std::string none, all;  // what `read` gives before and after the whole step
};

class Crash : public EngineTest {
 protected:
  std::string db() const { return data_dir_ + "/prefs.db"; }

  void reset_store(const Step& step) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db() + suffix);
    Store s(db());
    step.before(s);
  }

  // Runs the step in a child process that is killed at its n-th sync (0: never). Returns
  // the syncs the step made when it ran to its end, or -1 when the child was killed.
  int run_killed_at(const Step& step, int n) {
    close_prefs();  // the child opens its own connection, through the fault layer
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      int syncs = -2;
      try {
        FaultVfs vfs;
        prefs();  // opened before counting: only the step's own syncs count
        vfs.kill_at_sync(n);
        step.run();
        syncs = vfs.syncs();
        close_prefs();
      } catch (...) {
      }
      ssize_t w = write(fds[1], &syncs, sizeof syncs);
      _exit(w == sizeof syncs ? 0 : 3);
    }
    close(fds[1]);
    int syncs = -1;
    ssize_t got = read(fds[0], &syncs, sizeof syncs);
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
      return -1;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == sizeof syncs && syncs >= 0)
        << "the step failed in the child";
    return syncs;
  }
};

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
    SCOPED_TRACE(step.name);
    UIcontrol::Levelselected = 1;
    eng().load_scene_now(step.scene);
    eng().step();

    reset_store(step);
    const int syncs = run_killed_at(step, 0);
    ASSERT_GT(syncs, 0) << "the step wrote nothing to the disk";
    {
      Store after(db());
      EXPECT_EQ(step.read(after), step.all);
    }

    for (int n = 1; n <= syncs; ++n) {
      SCOPED_TRACE("killed at sync " + std::to_string(n) + " of " + std::to_string(syncs));
      reset_store(step);
      ASSERT_EQ(run_killed_at(step, n), -1) << "not killed";
      Store after(db());
      std::string got = step.read(after);
      EXPECT_TRUE(got == step.none || got == step.all) << got;
    }
  }
}

}  // namespace
}  // namespace kx::testing
