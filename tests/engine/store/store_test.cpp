/*
 * Exercises a store that keeps ints and strings by key in an SQLite table named prefs. The tests
 * write through Store, then read back through the same object, through a second Store on the same
 * file, and through plain SQLite connections that bypass the class, so a wrong remembered value
 * can be told from a wrong stored one. The plain connections also plant rows, foreign tables and
 * damage that the class itself would not write. The fixture gives a test its own temporary folder,
 * and tests that loop over a table of cases reset or replace the file between cases, because a
 * store left over from one case would be read by the next.
 */
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/store/temp_dir.h"

namespace kx {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using namespace std::string_literals;

// Runs `sql` on a plain SQLite connection to `path`, outside the store.
void raw_exec(const std::string& path, const std::string& sql) {
  // Opening creates the file when it is missing, which is how the bad-file cases build foreign
  // databases from nothing. ASSERT_EQ needs a void function and leaves only this one, so the
  // caller carries on after a failed open.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // err stays null on success, and the conditional keeps a null pointer out of the message stream.
  // sqlite3_free accepts null, so it needs no check.
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// The first column of every row of `sql`, read on a plain connection.
std::vector<std::string> raw_column(const std::string& path, const std::string& sql) {
  // EXPECT is used because ASSERT cannot return from a function with a result. A statement that
  // fails to prepare leaves s null, which skips the loop and returns an empty list, so the
  // caller's comparison fails as well.
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    // The text is fetched before its byte count so that the count refers to the UTF-8 form.
    // Building the string from pointer and length keeps embedded NUL bytes, and SQL NULL becomes
    // the visible marker "<null>" instead of a null pointer.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out.emplace_back(p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, 0))) : "<null>");
  }
  // The statement has to go first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// GoogleTest builds a new fixture object for each test, so no file passes from one test to
// another. Members are initialised in declaration order, so dir must stay above path, whose
// initialiser uses it.
class StoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("prefs.db");
};

// One row of the table: act runs on an emptied store and the remaining fields say what key reads
// as afterwards. Holding both the plain and the defaulted result separates a stored 0 or empty
// string from an absent value: a stored 0 gives 0 and 0, an absent key gives 0 and -7.
struct OperationCase {
  const char* name;
  std::function<void(Store&)> act;
  std::string key;
  bool has;
  int32_t int_plain;             // get_int(key)
  int32_t int_defaulted;         // get_int(key, -7)
  std::string string_plain;      // get_string(key)
  std::string string_defaulted;  // get_string(key, "dflt")
};

TEST_F(StoreTest, OperationsAndDefaults) {
  // SQLite pages are at most 65,536 bytes, so 200,000 bytes must span several pages. One case
  // captures this string by reference, so it has to outlive the table.
  const std::string long_text(200000, 'x');
  const std::vector<OperationCase> cases = {
      {"absent key", [](Store&) {}, "k", false, 0, -7, "", "dflt"},
      {"int", [](Store& s) { s.set_int("k", 42); }, "k", true, 42, 42, "", "dflt"},
      {"int zero is a value", [](Store& s) { s.set_int("k", 0); }, "k", true, 0, 0, "", "dflt"},
      {"int minimum", [](Store& s) { s.set_int("k", std::numeric_limits<int32_t>::min()); }, "k", true,
       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), "", "dflt"},
      {"int maximum", [](Store& s) { s.set_int("k", std::numeric_limits<int32_t>::max()); }, "k", true,
       std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), "", "dflt"},
      {"int overwritten", [](Store& s) { s.set_int("k", 1), s.set_int("k", -2); }, "k", true, -2, -2, "",
       "dflt"},
      {"string", [](Store& s) { s.set_string("k", "011"); }, "k", true, 0, -7, "011", "011"},
      {"empty string is a value", [](Store& s) { s.set_string("k", ""); }, "k", true, 0, -7, "", ""},
      {"string of digits is no int", [](Store& s) { s.set_string("k", "42"); }, "k", true, 0, -7, "42", "42"},
      {"int replaced by string", [](Store& s) { s.set_int("k", 5), s.set_string("k", "five"); }, "k", true, 0,
       -7, "five", "five"},
      {"string replaced by int", [](Store& s) { s.set_string("k", "five"), s.set_int("k", 5); }, "k", true, 5,
       5, "", "dflt"},
      {"UTF-8 string", [](Store& s) { s.set_string("k", "Привет ★"); }, "k", true, 0, -7, "Привет ★",
       "Привет ★"},
      {"string with NUL", [](Store& s) { s.set_string("k", "a\0b"s); }, "k", true, 0, -7, "a\0b"s, "a\0b"s},
      {"long string", [&](Store& s) { s.set_string("k", long_text); }, "k", true, 0, -7, long_text,
       long_text},
      {"removed", [](Store& s) { s.set_int("k", 3), s.remove("k"); }, "k", false, 0, -7, "", "dflt"},
      {"removing an absent key", [](Store& s) { s.remove("k"); }, "k", false, 0, -7, "", "dflt"},
      {"remove leaves other keys", [](Store& s) { s.set_int("k", 3), s.set_int("j", 4), s.remove("j"); }, "k",
       true, 3, 3, "", "dflt"},
      {"remove_all", [](Store& s) { s.set_int("k", 3), s.set_string("j", "x"), s.remove_all(); }, "k", false,
       0, -7, "", "dflt"},
      {"set after remove_all", [](Store& s) { s.set_int("k", 3), s.remove_all(), s.set_int("k", 9); }, "k",
       true, 9, 9, "", "dflt"},
      {"empty key", [](Store& s) { s.set_int("", 8); }, "", true, 8, 8, "", "dflt"},
      {"keys are case-sensitive", [](Store& s) { s.set_int("Key", 8); }, "key", false, 0, -7, "", "dflt"},
      {"key with NUL is its own key", [](Store& s) { s.set_int("k\0x"s, 8); }, "k", false, 0, -7, "", "dflt"},
      {"key with NUL", [](Store& s) { s.set_int("k\0x"s, 8); }, "k\0x"s, true, 8, 8, "", "dflt"},
      {"UTF-8 key", [](Store& s) { s.set_int("Звёзды", 3); }, "Звёзды", true, 3, 3, "", "dflt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file, and the previous case's rows are still in it. Without remove_all,
    // "absent key" and its like would depend on their place in the table.
    Store s(path);
    s.remove_all();
    c.act(s);
    EXPECT_EQ(s.has(c.key), c.has);
    EXPECT_EQ(s.get_int(c.key), c.int_plain);
    EXPECT_EQ(s.get_int(c.key, -7), c.int_defaulted);
    EXPECT_EQ(s.get_string(c.key), c.string_plain);
    EXPECT_EQ(s.get_string(c.key, "dflt"), c.string_defaulted);
    // The same after reopening: what was read came from the file, not from memory.
    s.close();
    s.open(path);
    EXPECT_EQ(s.has(c.key), c.has);
    EXPECT_EQ(s.get_int(c.key, -7), c.int_defaulted);
    EXPECT_EQ(s.get_string(c.key, "dflt"), c.string_defaulted);
  }
}

// Reads are remembered after the first; whatever changes the stored rows must show in the
// next read of a store that read them before.
struct ChangeCase {
  // The change gets both stores and the path, so a case can write through the store under test,
  // through its neighbour, or behind the backs of both. The three expectations hold for both
  // stores: -7 means k does not read as an int, "dflt" that it does not read as a string.
  const char* name;
  std::function<void(Store& s, Store& other, const std::string& path)> change;
  bool has;
  int32_t int_value;  // get_int("k", -7)
  std::string text;   // get_string("k", "dflt")
};

TEST_F(StoreTest, ReadsFollowEveryChangeMadeAfterThem) {
  const std::vector<ChangeCase> cases = {
      {"set_int", [](Store& s, Store&, const std::string&) { s.set_int("k", 2); }, true, 2, "dflt"},
      {"set_string over an int", [](Store& s, Store&, const std::string&) { s.set_string("k", "x"); }, true,
       -7, "x"},
      {"remove", [](Store& s, Store&, const std::string&) { s.remove("k"); }, false, -7, "dflt"},
      {"remove_all", [](Store& s, Store&, const std::string&) { s.remove_all(); }, false, -7, "dflt"},
      {"set_int by another store", [](Store&, Store& o, const std::string&) { o.set_int("k", 5); }, true, 5,
       "dflt"},
      {"remove by another store", [](Store&, Store& o, const std::string&) { o.remove("k"); }, false, -7,
       "dflt"},
      {"a group written and undone",
       [](Store& s, Store&, const std::string&) {
         // The transaction is never committed, so its destructor undoes the 9 when the lambda
         // returns and k is back at 1.
         Transaction t(s);
         s.set_int("k", 9);
         // This read matters: it gives the store a chance to remember 9, a value that must be
         // forgotten once the group is undone.
         EXPECT_EQ(s.get_int("k"), 9);
       },
       true, 1, "dflt"},
      {"an inner group undone inside a stored one",
       [](Store& s, Store&, const std::string&) {
         Transaction outer(s);
         s.set_int("k", 3);
         {
           // The inner group turns k into a string and ends without commit, so the outer group's 3
           // has to reappear as an int before the outer commit stores it.
           Transaction inner(s);
           s.set_string("k", "inner");
         }
         EXPECT_EQ(s.get_int("k"), 3);
         EXPECT_TRUE(outer.commit());
       },
       true, 3, "dflt"},
      {"another store's group undone",
       [](Store&, Store& o, const std::string&) {
         Transaction t(o);
         o.set_int("k", 4);
       },
       true, 1, "dflt"},
      {"another program's write, then reopening",
       [](Store& s, Store&, const std::string& path) {
         // Only s is opened again, and without a close first, yet the checks after the change
         // expect 6 from the other store too.
         raw_exec(path, "UPDATE prefs SET int_value = 6 WHERE key = 'k'");
         s.open(path);
       },
       true, 6, "dflt"},
      {"another program's write, then a write of the store",
       [](Store& s, Store&, const std::string& path) {
         raw_exec(path, "UPDATE prefs SET int_value = 8 WHERE key = 'k'");
         // A write to a different key must not make s trust its old reading of k. Both stores have
         // to report the 8 that came from outside.
         s.set_int("unrelated", 1);
       },
       true, 8, "dflt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a database. The log and shared-memory files go too, since they
    // belong to the removed database and not to the one about to be made. Removing a missing file
    // is no error here.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    Store s(path);
    Store other(path);
    s.set_int("k", 1);
    // Both stores have read the row before it changes.
    for (Store* r : {&s, &other}) {
      EXPECT_TRUE(r->has("k"));
      // All three kinds of read are made in advance, so whichever of them is remembered has a
      // chance to go stale. k holds an int, so the string read gives its default.
      EXPECT_EQ(r->get_int("k", -7), 1);
      EXPECT_EQ(r->get_string("k", "dflt"), "dflt");
    }
    c.change(s, other, path);
    for (Store* r : {&s, &other}) {
      EXPECT_EQ(r->has("k"), c.has);
      EXPECT_EQ(r->get_int("k", -7), c.int_value);
      EXPECT_EQ(r->get_string("k", "dflt"), c.text);
    }
    // A third store, opened after the change, has no earlier reads. If it agrees with the table
    // while the loop above fails, the file is right and a remembered value is stale.
    EXPECT_EQ(Store(path).get_int("k", -7), c.int_value) << "as stored";
  }
}

TEST_F(StoreTest, ReopeningKeepsEveryValue) {
  {
    Store s(path);
    // Values run from -20 at i = 0 to 127 at i = 49, so negative numbers are covered. Key 7 first
    // gets 1 and is then overwritten with a string.
    for (int i = 0; i < 50; ++i) s.set_int("StarCount" + std::to_string(i), i * 3 - 20);
    s.set_string("StarCount7", "101");
    s.set_int("TotalCash", 1250);
  }
  Store s(path);
  for (int i = 0; i < 50; ++i) {
    if (i == 7) continue;
    // 999 lies outside -20 to 127, so a lost key cannot pass for a stored value.
    EXPECT_EQ(s.get_int("StarCount" + std::to_string(i), 999), i * 3 - 20) << i;
  }
  EXPECT_EQ(s.get_string("StarCount7"), "101");
  EXPECT_EQ(s.get_int("TotalCash"), 1250);
  // Fifty StarCount keys and TotalCash make 51 rows. A count of 52 would mean that the string for
  // StarCount7 was added beside its int instead of replacing it.
  EXPECT_EQ(raw_column(path, "SELECT count(*) FROM prefs"), std::vector<std::string>{"51"});
}

TEST_F(StoreTest, UsesWriteAheadLog) {
  Store s(path);
  s.set_int("k", 1);
  // WAL mode is recorded in the database file itself, so a separate connection that never asked
  // for it still reports it.
  EXPECT_EQ(raw_column(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// A new store is built under a passing name and named once complete: the folder then holds
// the store alone, a sound empty one in WAL mode, whatever a killed process of the same id
// left half built.
TEST_F(StoreTest, ANewStoreIsMadeWholeAndNothingElseIsLeft) {
  // The store runs inside the test process, so getpid() gives the same id here as it does there,
  // and the planted leftovers carry this process's id.
  const std::string building = path + ".new-" + std::to_string(::getpid());
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"a fresh folder", [] {}},
      {"half a store left by a killed process of this id",
       [&] {
         write_bytes(building, "SQLite format 3\0 cut short");
         write_bytes(building + "-journal", "left over");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case would otherwise open the finished store of the first, and no new one would
    // be built beside the leftovers.
    std::filesystem::remove(path);
    c.before();
    {
      // The block closes the store before the folder is listed. SQLite removes the -wal and -shm
      // files when the last connection closes cleanly, so only prefs.db may remain.
      Store s(path);
      EXPECT_FALSE(s.has("k"));
      s.set_int("k", 3);
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"prefs.db"});
    EXPECT_EQ(raw_column(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // quick_check answers with the single row "ok" for a sound database and with a row for each
    // problem otherwise.
    EXPECT_EQ(raw_column(path, "PRAGMA quick_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(raw_column(path, "SELECT int_value FROM prefs WHERE key = 'k'"), std::vector<std::string>{"3"});
  }
}

TEST_F(StoreTest, ClosedStoreRefusesEveryOperation) {
  Store never_opened;
  EXPECT_THROW(never_opened.get_int("k"), StoreError);
  Store s(path);
  s.set_int("k", 1);
  s.close();
  // Closing twice must do no harm, so the second call is deliberate.
  s.close();
  EXPECT_FALSE(s.is_open());
  EXPECT_THROW(s.get_int("k"), StoreError);
  EXPECT_THROW(s.get_string("k"), StoreError);
  EXPECT_THROW(s.has("k"), StoreError);
  EXPECT_THROW(s.set_int("k", 2), StoreError);
  EXPECT_THROW(s.set_string("k", "2"), StoreError);
  EXPECT_THROW(s.remove("k"), StoreError);
  EXPECT_THROW(s.remove_all(), StoreError);
  EXPECT_THROW(s.entries(), StoreError);
  // The refused writes and removals must leave no trace: the value is still the 1 stored before
  // the close.
  EXPECT_EQ(Store(path).get_int("k"), 1);
}

TEST_F(StoreTest, EntriesListEveryKeyAsItReads) {
  Store s(path);
  EXPECT_TRUE(s.entries().empty());
  s.set_string("b", "x y");
  s.set_int("a", -3);
  s.set_string("c", "");
  s.set_int("c", 9);  // a key changes kind
  s.set_int("wide", 1);
  s.set_string("gone", "z");
  s.remove("gone");
  // 5,000,000,000 is above the 32-bit maximum of 2,147,483,647. The store cannot write such a
  // number itself, so it is planted from outside.
  raw_exec(path, "UPDATE prefs SET int_value = 5000000000 WHERE key = 'wide'");
  auto list = s.entries();
  // Stops the test on a wrong count, because the indexing below would run past the end of a
  // shorter list. The keys went in as b, a, c and are expected back as a, b, c.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].key, "a");
  EXPECT_TRUE(list[0].is_int);
  EXPECT_EQ(list[0].int_value, -3);
  EXPECT_EQ(list[1].key, "b");
  EXPECT_FALSE(list[1].is_int);
  EXPECT_EQ(list[1].text, "x y");
  EXPECT_EQ(list[2].key, "c");
  EXPECT_TRUE(list[2].is_int);
  EXPECT_EQ(list[2].int_value, 9);
  // The key that reads as absent (beyond 32 bits) is not listed.
  for (const auto& e : list) EXPECT_NE(e.key, "wide");
}

TEST_F(StoreTest, SqlInKeysIsStoredLiterally) {
  const std::vector<std::string> keys = {
      "a'; DROP TABLE prefs;--", "\"); DELETE FROM prefs; --", "x' OR '1'='1", "%", "_", "?1", ":key", "k\\"};
  Store s(path);
  s.set_int("plain", 77);
  // Key i holds i + 1, so "%" at index 3 holds 4, and a mix-up between two keys shows as a wrong
  // number.
  for (size_t i = 0; i < keys.size(); ++i) s.set_int(keys[i], static_cast<int32_t>(i) + 1);
  // The first key now holds a string, also shaped like SQL, which is why the int check below
  // starts at index 1.
  s.set_string("a'; DROP TABLE prefs;--", "'); DROP TABLE prefs;--");
  for (size_t i = 1; i < keys.size(); ++i)
    EXPECT_EQ(s.get_int(keys[i]), static_cast<int32_t>(i) + 1) << keys[i];
  EXPECT_EQ(s.get_string("a'; DROP TABLE prefs;--"), "'); DROP TABLE prefs;--");
  EXPECT_EQ(s.get_int("plain"), 77);
  // No pattern matching: "%" and "_" name only themselves.
  EXPECT_FALSE(s.has("x"));
  // Taken as a pattern, "%" would match every key and this call would empty the table. The
  // survival of "_" and plain shows an exact match.
  s.remove("%");
  EXPECT_FALSE(s.has("%"));
  EXPECT_TRUE(s.has("_"));
  EXPECT_EQ(s.get_int("plain"), 77);

  // Eight keys less "%" plus plain leaves eight names, read from the table itself. A key altered
  // by quoting on the way in would show here even if the store read it back consistently.
  std::set<std::string> expected(keys.begin(), keys.end());
  expected.erase("%");
  expected.insert("plain");
  auto stored = raw_column(path, "SELECT key FROM prefs");
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), expected);
}

TEST_F(StoreTest, WideNumberWrittenByHandReadsAsDefault) {
  Store(path).set_int("k", 1);
  raw_exec(path, "UPDATE prefs SET int_value = 5000000000 WHERE key = 'k'");
  Store s(path);
  EXPECT_TRUE(s.has("k"));
  // Cut to 32 bits the number would read as 705032704. The store gives the default instead,
  // although has() still reports the row.
  EXPECT_EQ(s.get_int("k", -7), -7);
}

// A file the store must refuse: it is reported with its path, and it and its folder are
// left exactly as they were, on every attempt.
struct BadFileCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* reason;  // part of the message
};

std::string random_bytes(size_t n, unsigned seed) {
  // The standard fixes mt19937's output for a given seed, so the same call gives the same bytes on
  // each run and a failing case can be repeated.
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng() & 0xff);
  return out;
}

TEST_F(StoreTest, BadFileIsReportedWithItsPathAndLeftUntouched) {
  const std::vector<BadFileCase> cases = {
      {"garbage bytes", [](const std::string& p) { write_bytes(p, random_bytes(8192, 1)); },
       "not a database"},
      {"text file", [](const std::string& p) { write_bytes(p, "TotalCash=100\nTotalBadge=3\n"); },
       "not a database"},
      {"database header then garbage",
       [](const std::string& p) { write_bytes(p, "SQLite format 3\0"s + random_bytes(4080, 2)); }, ""},
      {"another program's database",
       [](const std::string& p) {
         raw_exec(p, "CREATE TABLE scores(id INTEGER PRIMARY KEY, points INTEGER)");
       },
       "no prefs table"},
      {"prefs table with other columns",
       [](const std::string& p) { raw_exec(p, "CREATE TABLE prefs(name TEXT, value INTEGER)"); },
       "columns (name, value)"},
      {"damaged pages",
       [](const std::string& p) {
         {
           // The store is closed at the end of this block, which brings the rows out of the
           // write-ahead log into the main file before its bytes are read.
           Store s(p);
           for (int i = 0; i < 3000; ++i)
             s.set_string("key" + std::to_string(i), std::string(60, 'a' + i % 26));
         }
         std::string bytes = read_bytes(p);
         // The 3000 values alone take 180,000 bytes, more than the 163,840 of 40 pages. Pages
         // count from 1, so page 20 starts at 19 * 4096 = 77,824, well inside the file.
         ASSERT_GT(bytes.size(), 40u * 4096);
         // Pages 20 and 21 of 4 KiB: b-tree pages in the middle of the table.
         bytes.replace(19 * 4096, 2 * 4096, random_bytes(2 * 4096, 3));
         write_bytes(p, bytes);
       },
       "corrupt"},
      {"damaged free-page count",
       [](const std::string& p) {
         // The temporary store closes at the end of this statement, so the bytes read next are
         // those of a complete database.
         Store(p).set_int("TotalCash", 5);
         std::string bytes = read_bytes(p);
         // The count is a four-byte big-endian number at offsets 36 to 39, so setting its last
         // byte turns 0 into 7 while the list itself stays empty.
         bytes[39] = 7;  // the header's count of free pages
         write_bytes(p, bytes);
       },
       "the database is corrupt (Main freelist: size is 0 but should be 7)"},
      {"garbage write-ahead log beside a good database",
       [](const std::string& p) {
         Store(p).set_int("TotalCash", 5);
         write_bytes(p + "-wal", random_bytes(4096, 4));
       },
       "-wal beside the database is not one SQLite wrote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, so the listing compared at the end holds nothing from the
    // others.
    TempDir folder;
    const std::string p = folder.file("prefs.db");
    c.make(p);
    const std::string before = read_bytes(p);
    // A missing log reads as an empty string, so the same comparison serves the cases with and
    // without one. The folder listing tells an absent file from an empty one.
    const std::string wal_before = read_bytes(p + "-wal");
    const auto entries = folder.entries();
    // An absent file would be created by open() rather than refused, so a case that made nothing
    // must stop here.
    ASSERT_FALSE(before.empty());
    // The second attempt shows that the first refusal neither repaired the file nor left something
    // behind that lets it open.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Store s;
      try {
        s.open(p);
        ADD_FAILURE() << "opened";
      } catch (const StoreError& e) {
        EXPECT_EQ(e.path(), p);
        EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      }
      EXPECT_FALSE(s.is_open());
      EXPECT_THROW(s.set_int("k", 1), StoreError);
    }
    // Comparing inside EXPECT_TRUE keeps the raw bytes of the file out of the failure message.
    EXPECT_TRUE(read_bytes(p) == before) << "the file was changed";
    EXPECT_TRUE(read_bytes(p + "-wal") == wal_before) << "the write-ahead log was changed";
    EXPECT_EQ(folder.entries(), entries);
  }
}

TEST_F(StoreTest, UnreadablePathIsReportedWithThePath) {
  write_bytes(dir.file("plain-file"), "x");
  std::filesystem::create_directory(dir.file("folder"));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"inside a regular file", dir.file("plain-file/prefs.db")},
      {"a folder", dir.file("folder")},
      {"in a missing folder", dir.file("missing/prefs.db")},
      {"no path", ""},
  };
  for (const auto& [name, p] : cases) {
    SCOPED_TRACE(name);
    const auto entries = dir.entries();
    Store s;
    try {
      s.open(p);
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.path(), p);
      // With start position 0, rfind can match only at the very beginning, so this asks whether
      // the message starts with the path and a colon.
      EXPECT_EQ(std::string(e.what()).rfind(p + ": ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(s.is_open());
    // A refused open must not create the missing folder or leave a half-made file.
    EXPECT_EQ(dir.entries(), entries);
  }
  EXPECT_EQ(read_bytes(dir.file("plain-file")), "x");
}

}  // namespace
}  // namespace kx
