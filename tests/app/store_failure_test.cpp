// The game on a store it cannot use: corrupt, locked, read-only, unopenable, or a disk that
// fills up during play. Each run is the executable's own command line, in a child process
// (so that a full disk can be made with the fault layer); it must end with a failure status
// and say where and why, and leave the store as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/store/store.h"
#include "tests/engine/store/fault_vfs.h"
#include "tests/engine/store/ordinary_user.h"
#include "tests/engine/store/other_writer.h"
#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using testing::OtherWriter;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

struct GameRun {
  int status = -1;
  std::string out, err;
};

enum class As { Root, OrdinaryUser };

// Runs `korvantix ARGS` in a child process; `disk_full` makes every write of the store fail
// as on a full disk (from the start, so only runs that write see it).
GameRun run_game(const TempDir& dir, std::vector<std::string> args, bool disk_full, As as) {
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  std::cout.flush();
  std::cerr.flush();
  pid_t child = fork();
  if (child == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(101);
    if (as == As::OrdinaryUser && !testing::become_ordinary_user()) _exit(102);
    // A run that hangs ends with SIGALRM and fails its case by name instead of stalling the suite.
    alarm(120);
    int status;
    {
      testing::FaultVfs vfs;
      vfs.disk_full(disk_full);
      args.insert(args.begin(), "korvantix");
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      status = run_command_line(static_cast<int>(args.size()), argv.data());
      close_prefs();
    }
    std::cout.flush();
    std::cerr.flush();
    _exit(status);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  GameRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_bytes(out);
  r.err = read_bytes(err);
  return r;
}

void with_defaults(const std::string& db) {
  Store s(db);
  s.set_string("GunsunlockedCounterkorvantix", "10000000000000000000000");
  s.set_int("TotalcashCounterkorvantix", 0);
  s.set_int("TotalmissionsunlockedCounterkorvantix", 1);
  s.set_int("SensitivityvalueCounterkorvantix", 5);
  s.set_int("GrenadesavailableCounterkorvantix", 2);
}

TEST(StoreFailures, TheGameEndsWithAFailureStatusAndSaysWhereAndWhy) {
  const std::vector<std::string> autopilot = {"play", "--headless", "--autopilot", "--mission", "1"};
  struct Case {
    const char* name;
    std::vector<std::string> args;  // --data-dir DATA is added; DATA stands for the data folder
    // Prepares the data folder; returns what must stay alive during the run.
    std::function<std::shared_ptr<void>(const std::string& data, const std::string& db)> make;
    bool disk_full = false;
    As as = As::Root;
    int status;
    std::vector<std::string> says;  // in what the run printed; "DB" stands for the store's path
  };
  const std::vector<Case> cases = {
      {"corrupt store",
       autopilot,
       [](const std::string&, const std::string& db) {
         write_bytes(db, std::string(8192, '\x5a'));
         return nullptr;
       },
       false,
       As::Root,
       1,
       {"korvantix: DB: not an SQLite database"}},
      {"corrupt store of the services",
       autopilot,
       [](const std::string& data, const std::string& db) {
         with_defaults(db);
         write_bytes(data + "/services.db", std::string(8192, '\x5a'));
         return nullptr;
       },
       false,
       As::Root,
       1,
       {"/services.db: not an SQLite database"}},
      {"store locked by another program",
       autopilot,
       [](const std::string&, const std::string& db) -> std::shared_ptr<void> {
         with_defaults(db);
         return std::make_shared<OtherWriter>(db);
       },
       false,
       As::Root,
       1,
       {"korvantix: DB: ", "locked by another program"}},
      {"store in a read-only folder",
       autopilot,
       [](const std::string& data, const std::string& db) {
         with_defaults(db);
         chmod(db.c_str(), 0666);
         chmod(data.c_str(), 0555);
         return nullptr;
       },
       false,
       As::OrdinaryUser,
       1,
       {"korvantix: DB: ", "the folder " /* data */, "is read-only"}},
      {"read-only store",
       autopilot,
       [](const std::string&, const std::string& db) {
         with_defaults(db);
         chmod(db.c_str(), 0444);
         return nullptr;
       },
       false,
       As::OrdinaryUser,
       1,
       {"korvantix: DB: ", "the database file is read-only"}},
      {"the store's place is a folder",
       autopilot,
       [](const std::string&, const std::string& db) {
         fs::create_directory(db);
         return nullptr;
       },
       false,
       As::Root,
       1,
       {"korvantix: DB: cannot open the database"}},
      {"garbage write-ahead log beside a good store",
       autopilot,
       [](const std::string&, const std::string& db) {
         with_defaults(db);
         write_bytes(db + "-wal", std::string(4096, '\x33'));
         return nullptr;
       },
       false,
       As::Root,
       1,
       {"korvantix: DB: the write-ahead log DB-wal beside the database is not one"}},
      {"disk full as the start-up counts the start and switches to full screen, and the menu "
       "writes the first defaults",
       // The welcome gift was taken: the start-up scene opens the menu after its 8 s.
       {"play", "--headless", "--frames", "600"},
       [](const std::string&, const std::string& db) {
         Store s(db);  // no progress yet: the menu has defaults to write
         s.set_string("IsGotWelcomeGift", "true");
         return nullptr;
       },
       true,
       As::Root,
       1,
       {"store failed: DB: cannot write key 'SessionCount': the disk is full",
        "store failed: DB: cannot write key 'EnableFullScreen': the disk is full",
        "store failed: DB: cannot store the transaction: the disk is full", "frames run: 600",
        "korvantix: progress was not saved: 3 store failures during the run"}},
      {"disk full when the mission is won",
       autopilot,
       [](const std::string&, const std::string& db) {
         with_defaults(db);
         return nullptr;
       },
       true,
       As::Root,
       1,
       {"mission 1: won", "reward 0", "store: missions unlocked 1, coins 0", "the disk is full",
        "korvantix: progress was not saved"}},
      {"disk full when a ground mission is won",
       {"play", "--headless", "--autopilot", "--mission", "5"},
       [](const std::string&, const std::string& db) {
         with_defaults(db);
         return nullptr;
       },
       true,
       As::Root,
       1,
       {"mission 5 (1_AbandonedCity/1, level 1): won",
        "store: missions unlocked 1, third-person levels unlocked 0, medals 0, coins 0, stars 1 \"\"",
        "the disk is full", "korvantix: progress was not saved"}},
      {"a scenario on a corrupt store",
       {"scenario", KX_SOURCE_DIR "/tests/scenarios/engine/every_command.scn"},
       [](const std::string&, const std::string& db) {
         write_bytes(db, std::string(8192, '\x5a'));
         return nullptr;
       },
       false,
       As::Root,
       1,
       {"every_command.scn: error: DB: not an SQLite database", "scenario: 0 passed, 0 failed"}},
      {"a scenario whose write meets a full disk",
       {"scenario", "DATA/../write.scn"},
       [](const std::string& data, const std::string& db) {
         write_bytes(data + "/../write.scn", "frames 1\nprefs-int Coins 5\nexpect 1 == 1\n");
         Store s(db);
         return nullptr;
       },
       true,
       As::Root,
       1,
       {"write.scn:2: store failed: DB: cannot write key 'Coins': the disk is full",
        "scenario: 1 passed, 0 failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    chmod(dir.path().c_str(), 0755);  // an ordinary user must reach the data folder
    const std::string data = dir.file("data"), db = data + "/prefs.db";
    fs::create_directory(data);
    chmod(data.c_str(), 0777);
    std::shared_ptr<void> keep = c.make(data, db);
    // A full disk could not make the services' store, which opens before play as the
    // game's does: in these runs it is there from earlier ones.
    if (c.disk_full && !fs::exists(data + "/services.db")) Store services(data + "/services.db");
    auto snapshot = [&] {
      std::string all;
      // An empty write-ahead log comes and goes with each connection; one with content stays.
      for (const char* suffix : {"", "-wal"})
        if (fs::is_regular_file(db + suffix) && (*suffix == '\0' || fs::file_size(db + suffix) > 0))
          all += suffix + std::string(":") + read_bytes(db + suffix) + "|";
      return all;
    };
    const std::string before = snapshot();

    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a.rfind("DATA", 0) == 0) a.replace(0, 4, data);
    args.insert(args.end(), {"--data-dir", data});
    GameRun r = run_game(dir, args, c.disk_full, c.as);
    keep.reset();
    chmod(data.c_str(), 0777);

    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string printed = r.out + r.err;
    for (std::string says : c.says) {
      // Each "DB" once, searching on after the path put in: the folder's random name may
      // itself hold "DB", which a search from the start would find and replace for ever.
      for (size_t at = 0; (at = says.find("DB", at)) != std::string::npos; at += db.size())
        says.replace(at, 2, db);
      EXPECT_NE(printed.find(says), std::string::npos) << "missing: " << says << "\n" << printed;
    }
    EXPECT_TRUE(snapshot() == before) << "the store was changed";
  }
}

}  // namespace
}  // namespace kx
