// Every write that returned survives the writer being killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/store.h"
#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

constexpr int kKeys = 6;  // even-numbered keys hold integers, odd-numbered ones strings

std::string key_name(int k) {
  return "key" + std::to_string(k);
}

// The child: writes value i to key i % kKeys, i = first, first + 1, ..., and reports each
// write after it returned. Never returns.
[[noreturn]] void write_until_killed(const std::string& path, int32_t first, int report_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  try {
    Store s(path);
    for (int32_t i = first; i < first + 900000; ++i) {
      int k = i % kKeys;
      if (k % 2 == 0)
        s.set_int(key_name(k), i);
      else
        s.set_string(key_name(k), std::to_string(i));
      if (write(report_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
  } catch (...) {
    _exit(2);
  }
  _exit(4);
}

int32_t stored_value(Store& s, int k) {
  if (k % 2 == 0) return s.get_int(key_name(k));
  std::string text = s.get_string(key_name(k));
  return text.empty() ? 0 : std::stoi(text);
}

TEST(StoreDurability, KilledWriterLosesNoWriteThatReturned) {
  testing::TempDir dir;
  const std::string path = dir.file("prefs.db");
  std::mt19937 rng(7);
  std::vector<int32_t> known(kKeys, 0);  // each key's value after the previous round
  size_t total_reported = 0;

  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int32_t first = round * 1000000 + 1;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      write_until_killed(path, first, fds[1]);
    }
    close(fds[1]);
    // Some rounds kill the writer while it is still opening the database.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);

    std::vector<int32_t> reported;
    int32_t v;
    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) reported.push_back(v);
    close(fds[0]);
    for (size_t i = 0; i < reported.size(); ++i) ASSERT_EQ(reported[i], first + static_cast<int32_t>(i));
    total_reported += reported.size();
    for (int32_t r : reported) known[r % kKeys] = r;
    // At most one write can have returned without being reported: the next one.
    const int32_t unreported = reported.empty() ? first : reported.back() + 1;

    Store s;
    ASSERT_NO_THROW(s.open(path));
    for (int k = 0; k < kKeys; ++k) {
      int32_t got = stored_value(s, k);
      if (got != known[k]) {
        EXPECT_TRUE(unreported % kKeys == k && got == unreported)
            << key_name(k) << " holds " << got << ", the last reported write was " << known[k];
        known[k] = got;
      }
    }
  }
  EXPECT_GT(total_reported, 0u);
}

}  // namespace
}  // namespace kx
