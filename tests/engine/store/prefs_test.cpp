// The data directory and the game's store in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The tests share process-wide state: two environment variables, the chosen data directory and the
// open store. The fixture saves the variables and resets the other two before each test, then
// closes the store and puts everything back, so no test sees another's folder.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = getenv(name);
      // The value is copied, since a later setenv may invalidate getenv's pointer. An empty
      // optional means the variable was unset, which differs from set but empty.
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    close_prefs();
    set_data_dir("");
  }
  void TearDown() override {
    close_prefs();
    set_data_dir("");
    for (auto& [name, v] : saved_) v ? setenv(name, v->c_str(), 1) : unsetenv(name);
  }
  static void set_env(const char* name, const char* value) {
    // A null value removes the variable.
    value ? setenv(name, value, 1) : unsetenv(name);
  }

  TempDir dir;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Only an absolute XDG_DATA_HOME counts; unset, empty or relative, it gives way to .local/share
// under HOME. The directory is also created.
TEST_F(PrefsTest, DataDirComesFromTheEnvironment) {
  const std::string xdg = dir.file("xdg"), home = dir.file("home");
  struct Case {
    const char* name;
    const char* xdg;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"XDG_DATA_HOME set", xdg.c_str(), xdg + "/korvantix"},
      {"XDG_DATA_HOME unset", nullptr, home + "/.local/share/korvantix"},
      {"XDG_DATA_HOME empty", "", home + "/.local/share/korvantix"},
      {"XDG_DATA_HOME relative", "relative/data", home + "/.local/share/korvantix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_env("HOME", home.c_str());
    set_env("XDG_DATA_HOME", c.xdg);
    // Clears any chosen directory, so the answer comes from the variables just set.
    set_data_dir("");
    EXPECT_EQ(data_dir(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
}

TEST_F(PrefsTest, NoUsableEnvironmentIsReported) {
  set_env("HOME", nullptr);
  set_env("XDG_DATA_HOME", nullptr);
  EXPECT_THROW(data_dir(), StoreError);
  EXPECT_THROW(prefs(), StoreError);
}

TEST_F(PrefsTest, ChosenDataDirIsMadeAndWins) {
  set_env("XDG_DATA_HOME", dir.file("xdg").c_str());
  set_data_dir(dir.file("a/b/c"));
  EXPECT_EQ(data_dir(), dir.file("a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
  // The directory from the environment is not even created when another one is chosen.
  EXPECT_FALSE(std::filesystem::exists(dir.file("xdg")));
}

TEST_F(PrefsTest, PrefsOpensOnFirstUseAndFollowsTheDataDirAfterClosing) {
  set_data_dir(dir.file("one"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("one/prefs.db")));
  prefs().set_int("TotalCash", 300);
  EXPECT_EQ(&prefs(), &prefs());
  EXPECT_TRUE(std::filesystem::exists(dir.file("one/prefs.db")));

  // Changing the data directory alone leaves the open store where it is.
  set_data_dir(dir.file("two"));
  EXPECT_EQ(prefs().get_int("TotalCash"), 300);
  EXPECT_EQ(prefs().path(), dir.file("one/prefs.db"));

  close_prefs();
  // The default of -1 comes back because the store now opened, in "two", has never held the key.
  EXPECT_EQ(prefs().get_int("TotalCash", -1), -1);
  prefs().set_string("StarCount1", "110");
  close_prefs();
  set_data_dir(dir.file("one"));
  EXPECT_EQ(prefs().get_int("TotalCash"), 300);
  // StarCount1 was written in "two", so its absence shows the two stores are separate.
  EXPECT_FALSE(prefs().has("StarCount1"));
}

// The file is 5000 equal bytes, so it lacks SQLite's header. The second attempt shows that a
// failed open leaves no half-open store for the next call to return.
TEST_F(PrefsTest, CorruptPrefsIsReportedEveryTimeAndKept) {
  std::filesystem::create_directories(dir.file("data"));
  const std::string db = dir.file("data/prefs.db");
  write_bytes(db, std::string(5000, '\x5a'));
  set_data_dir(dir.file("data"));
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      prefs();
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.path(), db);
    }
  }
  EXPECT_EQ(read_bytes(db), std::string(5000, '\x5a'));
}

// A regular file stands where a parent folder is needed. The error names the directory, not the
// database inside it.
TEST_F(PrefsTest, DataDirThatCannotBeMadeIsReported) {
  write_bytes(dir.file("file"), "x");
  set_data_dir(dir.file("file/data"));
  try {
    prefs();
    ADD_FAILURE() << "opened";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), dir.file("file/data"));
  }
  EXPECT_EQ(read_bytes(dir.file("file")), "x");
}

}  // namespace
}  // namespace kx
