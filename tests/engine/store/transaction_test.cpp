// Transactions: a group of writes is stored all at once or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

using testing::TempDir;

// dir comes before path because path's initialiser calls it.
class TransactionTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("prefs.db");
};

// What a fresh connection reads afterwards: "a,b,c" of the keys a, b and c (0 when absent).
std::string stored(const std::string& path) {
  // This opens a store of its own, so it sees what is in the file and nothing the tested store
  // merely remembers. A comma goes before each number but the first.
  Store s(path);
  std::string out;
  for (const char* k : {"a", "b", "c"}) out += (out.empty() ? "" : ",") + std::to_string(s.get_int(k));
  return out;
}

TEST_F(TransactionTest, AGroupIsStoredWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::function<void(Store&)> act;
    const char* after;  // a,b,c on a fresh connection
  };
  const std::vector<Case> cases = {
      {"committed",
       [](Store& s) {
         Transaction t(s);
         s.set_int("a", 1);
         s.set_int("b", 2);
         EXPECT_TRUE(t.commit());
       },
       "1,2,0"},
      {"ended without commit",
       [](Store& s) {
         Transaction t(s);
         s.set_int("a", 1);
         s.set_int("b", 2);
       },
       "0,0,0"},
      {"left by an exception",
       [](Store& s) {
         try {
           // Unwinding destroys t before the handler is entered, so the group is already undone
           // when the exception is caught.
           Transaction t(s);
           s.set_int("a", 1);
           throw std::runtime_error("step failed");
         } catch (const std::runtime_error&) {
         }
       },
       "0,0,0"},
      {"inner committed, outer not",
       [](Store& s) {
         Transaction outer(s);
         s.set_int("a", 1);
         {
           Transaction inner(s);
           s.set_int("b", 2);
           // An inner commit only hands its writes to the outer group. The outer one ends
           // uncommitted, so b is lost along with a.
           EXPECT_TRUE(inner.commit());
         }
       },
       "0,0,0"},
      {"inner undone, outer committed",
       [](Store& s) {
         Transaction outer(s);
         s.set_int("a", 1);
         {
           Transaction inner(s);
           s.set_int("b", 2);
         }
         // The outer group stays usable after the inner one is undone: a and c are stored, b is
         // not, giving 1,0,3.
         s.set_int("c", 3);
         EXPECT_TRUE(outer.commit());
       },
       "1,0,3"},
      {"three deep, all committed",
       [](Store& s) {
         Transaction t1(s);
         s.set_int("a", 1);
         Transaction t2(s);
         s.set_int("b", 2);
         Transaction t3(s);
         s.set_int("c", 3);
         // Groups are committed from the innermost outwards, and nothing is in the file until t1
         // commits.
         EXPECT_TRUE(t3.commit());
         EXPECT_TRUE(t2.commit());
         EXPECT_TRUE(t1.commit());
       },
       "1,2,3"},
      {"a second commit is refused",
       [](Store& s) {
         Transaction t(s);
         s.set_int("a", 1);
         EXPECT_TRUE(t.commit());
         EXPECT_FALSE(t.commit());
         s.set_int("b", 2);  // outside any transaction now: stored at once
       },
       "1,2,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary store empties the file, creating it for the first case, and is closed again
    // before the case opens its own.
    Store(path).remove_all();
    {
      Store s(path);
      c.act(s);
      // Checked while the store is still open, so a group left hanging by a case cannot be hidden
      // by the close that follows.
      EXPECT_FALSE(s.in_transaction());
    }
    EXPECT_EQ(stored(path), c.after);
  }
}

// The integer under `key` as another program reads it while the store is open.
std::string read_elsewhere(const std::string& path, const char* key) {
  sqlite3* db = nullptr;
  std::string out = "<none>";
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
    // SQLITE_STATIC makes SQLite use the caller's pointer without copying, so key must stay valid
    // until the statement is finalized.
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

TEST_F(TransactionTest, ReadsInsideSeeTheGroupsOwnWritesAndOthersSeeThemOnlyAfterCommit) {
  Store s(path);
  s.set_int("a", 5);
  Transaction t(s);
  // The read and the write are in one group: 5 + 10 gives 15 inside, while the file still shows 5
  // until the commit.
  s.set_int("a", s.get_int("a") + 10);
  s.set_string("b", "x");
  EXPECT_EQ(s.get_int("a"), 15);
  EXPECT_EQ(s.get_string("b"), "x");
  EXPECT_EQ(read_elsewhere(path, "a"), "5");  // another connection reads the stored state
  t.commit();
  EXPECT_EQ(read_elsewhere(path, "a"), "15");
}

TEST_F(TransactionTest, ClosingTheStoreUndoesAnOpenGroupAndItsTransactionEndsQuietly) {
  Store s(path);
  {
    Transaction t(s);
    s.set_int("a", 1);
    s.close();
    // The close has already undone the group, so there is nothing left to commit and the call must
    // say so.
    EXPECT_FALSE(t.commit());
    s.open(path);
    // t is still alive but belongs to the earlier opening, so this write stands alone and is
    // stored at once. With a undone, the file reads 0,2,0.
    s.set_int("b", 2);
  }  // the old transaction's end must not touch the reopened store
  EXPECT_FALSE(s.in_transaction());
  EXPECT_EQ(stored(path), "0,2,0");
}

TEST_F(TransactionTest, AClosedStoreRefusesToBeginOne) {
  Store s;
  // The constructor throws, so no Transaction object exists and no destructor runs for it.
  EXPECT_THROW(Transaction t(s), StoreError);
  EXPECT_FALSE(s.in_transaction());
}

}  // namespace
}  // namespace kx
