// A step of progress killed at each of its disk syncs: Crash runs a step in a child process
// through the fault layer, and check_whole_or_none() kills it at every sync the step makes
// and checks that the reopened store holds all of the step or none of it.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "tests/engine/store/fault_vfs.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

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

  // Runs `step` in `scene` to its end and killed at each of its syncs: the store holds all
  // of it or none of it every time.
  void check_whole_or_none(const Step& step) {
    SCOPED_TRACE(step.name);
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
};

}  // namespace kx::testing
