// A store that cannot be written: reported at open when it is so from the start (locked,
// read-only), and reported without losing the rest of the step when it fails later (the
// disk fills up, another program takes the lock).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "tests/engine/store/fault_vfs.h"
#include "tests/engine/store/ordinary_user.h"
#include "tests/engine/store/other_writer.h"
#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

using testing::FaultVfs;
using testing::OtherWriter;
using testing::TempDir;

// The message of opening `path` in a child process that runs as an ordinary user (file
// permissions do not hold for root), or "opened".
std::string open_as_ordinary_user(const std::string& path) {
  // The store is opened in another process, because giving up root cannot be taken back; the pipe
  // carries the message home.
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string out = "opened";
    if (!testing::become_ordinary_user()) {
      out = "cannot leave root";
    } else {
      try {
        Store s(path);
      } catch (const StoreError& e) {
        out = e.what();
      }
    }
    ssize_t written = write(fds[1], out.data(), out.size());
    // _exit ends the child at once, without running the exit handlers and buffer flushes it
    // inherited from the test process.
    _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  // The parent's copy of the write end has to go before reading: while it is open, read() never
  // reports the end and the loop below would hang.
  close(fds[1]);
  std::string out;
  char buf[512];
  // Reads until the child closes its end, so a message longer than 512 bytes is gathered in
  // pieces.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return out;
}

// Each case builds its situation in a fresh folder, notes the database's bytes, tries to open it
// as an ordinary user, and then checks both the message and that nothing was created or changed.
TEST(StoreFailure, AStoreThatCannotBeWrittenIsReportedAtOpenAndLeftAsItWas) {
  struct Case {
    const char* name;
    // Makes the situation in `folder` for the store `db`.
    std::function<void(const std::string& folder, const std::string& db)> make;
    // A part of the expected message, searched for anywhere in it.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"read-only database file",
       [](const std::string& folder, const std::string& db) {
         // The temporary store is closed at the end of this statement, so the file is complete
         // before its permissions change.
         Store(db).set_int("TotalCash", 5);
         chmod(db.c_str(), 0444);
       },
       "the database file is read-only"},
      {"database in a read-only folder",
       [](const std::string& folder, const std::string& db) {
         Store(db).set_int("TotalCash", 5);
         // The file itself stays writable for everybody, which leaves the folder as the only
         // obstacle: SQLite has to create its journal files beside the database.
         chmod(db.c_str(), 0666);
         chmod(folder.c_str(), 0555);
       },
       "is read-only"},
      {"no database yet, read-only folder",
       [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0555); },
       "the folder " /* ... is read-only */},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The ordinary user must be able to pass through the outer folder, or opening would fail for a
    // reason the case is not about.
    chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("data"), db = folder + "/prefs.db";
    std::filesystem::create_directory(folder);
    c.make(folder, db);
    const bool had_db = std::filesystem::exists(db);
    const std::string before = had_db ? testing::read_bytes(db) : "";
    std::string message = open_as_ordinary_user(db);
    // rfind with position 0 matches only at the start, so the message has to begin with the
    // database's path.
    EXPECT_EQ(message.rfind(db + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find("read-only"), std::string::npos) << message;
    EXPECT_EQ(std::filesystem::exists(db), had_db);
    if (had_db) {
      EXPECT_TRUE(testing::read_bytes(db) == before);
    }
    // Write permission comes back so that the folder's contents can be deleted afterwards.
    chmod(folder.c_str(), 0755);
  }
}

TEST(StoreFailure, AStoreLockedByAnotherProgramIsReportedAtOpen) {
  TempDir dir;
  const std::string db = dir.file("prefs.db");
  Store(db).set_int("TotalCash", 5);
  {
    // The lock lasts until the end of this block, so the last check opens the store with nobody in
    // the way.
    OtherWriter other(db);
    try {
      Store s(db);
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.path(), db);
      EXPECT_NE(std::string(e.what()).find("locked by another program"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Store(db).get_int("TotalCash"), 5);
}

// The fixture keeps one store open over a fault layer, with TotalCash at 100 on disk and every
// failure message collected in reports. Member order matters: path needs dir, and s is destroyed
// before vfs, which must outlive the databases opened through it.
class LaterFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    Store(path).set_int("TotalCash", 100);
    s.open(path);
    s.set_failure_handler([this](const StoreError& e) { reports.push_back(e.what()); });
  }
  // Closed here rather than by the destructor, because reports is destroyed before s and the
  // failure handler writes to it.
  void TearDown() override { s.close(); }

  TempDir dir;
  std::string path = dir.file("prefs.db");
  FaultVfs vfs;  // made before the store opens, so the store goes through it
  Store s;
  std::vector<std::string> reports;
};

// A write outside a transaction is a group of its own and reports at once; two writes inside one
// share a single report and are both dropped.
TEST_F(LaterFailure, AFullDiskIsReportedAndTheStepGoesOnStoringNothingOfItsGroup) {
  vfs.disk_full(true);
  s.set_int("Unrelated", 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind(path + ": cannot write key 'Unrelated': the disk is full", 0), 0u) << reports[0];

  {
    Transaction t(s);
    s.set_int("Unlocked", 2);
    s.set_int("TotalCash", s.get_int("TotalCash") + 50);  // reads still work
    EXPECT_FALSE(t.commit());
  }
  EXPECT_EQ(reports.size(), 2u) << "one report per failed group";
  EXPECT_EQ(s.get_int("TotalCash"), 100);

  vfs.disk_full(false);
  {
    Transaction t(s);
    s.set_int("Unlocked", 2);
    // The failed attempt left 100, so this gives 150; had it been kept, the sum would be 200.
    s.set_int("TotalCash", s.get_int("TotalCash") + 50);
    EXPECT_TRUE(t.commit());
  }
  EXPECT_EQ(reports.size(), 2u);
  s.close();
  // A second store opened after s is closed shows what reached the disk, not what s remembers.
  Store after(path);
  EXPECT_EQ(after.get_int("TotalCash"), 150);
  EXPECT_EQ(after.get_int("Unlocked"), 2);
  EXPECT_FALSE(after.has("Unrelated"));
}

// The two writes are separate groups, hence two reports. Reading 100 again once the disk has room
// shows that a failed write is not quietly made up for later.
TEST_F(LaterFailure, AWriteThatFailedLeavesTheValueReadBefore) {
  EXPECT_EQ(s.get_int("TotalCash"), 100);
  vfs.disk_full(true);
  s.set_int("TotalCash", 150);
  s.set_string("Name", "x");
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(s.get_int("TotalCash"), 100);
  EXPECT_FALSE(s.has("Name"));
  vfs.disk_full(false);
  EXPECT_EQ(s.get_int("TotalCash"), 100);
  s.set_int("TotalCash", 150);
  EXPECT_EQ(s.get_int("TotalCash"), 150);
  EXPECT_EQ(reports.size(), 2u);
}

// The exception may come from the second write or from the commit; either way t is destroyed while
// it unwinds, so the transaction is already over when the checks below run.
TEST_F(LaterFailure, WithoutAHandlerAFailureThrowsAndItsGroupIsUndone) {
  s.set_failure_handler(nullptr);
  try {
    Transaction t(s);
    s.set_int("Unlocked", 2);
    vfs.disk_full(true);
    s.set_int("TotalCash", 150);
    t.commit();
    ADD_FAILURE() << "no failure";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), path);
    EXPECT_NE(std::string(e.what()).find("the disk is full"), std::string::npos) << e.what();
  }
  vfs.disk_full(false);
  EXPECT_FALSE(s.in_transaction());
  EXPECT_FALSE(s.has("Unlocked"));
  EXPECT_EQ(s.get_int("TotalCash"), 100);
}

TEST_F(LaterFailure, ALockTakenByAnotherProgramDuringPlayIsReportedUntilItIsLetGo) {
  {
    OtherWriter other(path);
    // Declared after other, so the transaction ends before the lock is let go.
    Transaction t(s);
    s.set_int("TotalCash", 200);
    EXPECT_FALSE(t.commit());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("locked by another program"), std::string::npos) << reports[0];
  }
  s.set_int("TotalCash", 300);
  EXPECT_EQ(reports.size(), 1u);
  // A second connection reads 300 while s is still open, so the write was committed and is not
  // just visible to s.
  EXPECT_EQ(Store(path).get_int("TotalCash"), 300);
}

}  // namespace
}  // namespace kx
