// The persistent store: 32-bit integers and strings under string keys, kept in an SQLite
// database, one row per key.
//
//   kx::prefs().set_int("TotalCash", 250);         // durable when it returns
//   int cash = kx::prefs().get_int("TotalCash");   // 0 when never set
//
// Reads: an absent integer reads 0 and an absent string "" (or the default passed in). A key
// holding the other kind of value reads as absent too: get_int on a string returns the
// default, and so does get_string on an integer; has() is true for either kind. Setting a key
// replaces its value and its kind.
//
// Durability: the database runs in WAL journal mode with synchronous FULL, so every set_*,
// remove and remove_all has reached the disk when it returns; a crash or a kill at any moment
// loses at most the write that had not returned yet. A new store is made whole before it
// gets its name (see open()), so a crash or a power loss while it is made leaves no store or
// an empty one, never half of one.
//
// Writes that belong together go in one Transaction: they are stored all at once or not at
// all, whatever happens in between (a crash, a kill, a failed write).
//
//   kx::Store& s = kx::prefs();
//   kx::Transaction completion(s);
//   if (level >= s.get_int(MyGamePrefs::UnlockedLevels))
//     s.set_int(MyGamePrefs::UnlockedLevels, level + 1);
//   s.set_int(MyGamePrefs::TotalBadge, s.get_int(MyGamePrefs::TotalBadge) + medals);
//   s.set_int(MyGamePrefs::TotalCash, s.get_int(MyGamePrefs::TotalCash) + coins);
//   s.set_string(MyGamePrefs::StarCount[level - 1], stars);
//   completion.commit();   // all four are durable when it returns
//
// Reads inside a transaction see its own writes. A transaction that ends without commit()
// (an early return, an exception) is undone: none of its writes are stored. Transactions
// nest: an inner one (Addcash inside a purchase) is part of the outer one, and only the
// outermost commit stores the group; an inner one ended without commit() undoes only its own
// writes. One transaction holds the store's write lock from its start to its end, so keep
// it to the writes of one step, and never across frames.
//
// Bad databases: open() checks the file before using it (the database header, PRAGMA
// quick_check, the prefs table's columns, a write-ahead log beside it that is not one) and
// that it can write to it (not read-only, not locked by another program). A file that cannot
// be opened, is not an SQLite database, is corrupt, holds another schema, is read-only or is
// locked throws StoreError naming the path and what failed, and the file is left exactly as
// it was: the store never replaces, repairs or deletes a database or its write-ahead log.
//
// Failures after open (the disk is full, another program holds the lock longer than
// kBusyWaitMs, a page found corrupt): by default they throw StoreError. A store with a
// failure handler (the game's store, prefs(), has one) reports each failure to it instead
// and goes on: a failed read returns its default, a failed write stores nothing, and a
// transaction in which anything failed stores nothing at all (later writes in it are
// skipped, commit() returns false). The caller's operation runs to its end either way; no
// failure is reported as success.
//
// Reads are served from memory once a key has been read: get_int, get_string and has ask the
// database about a key only the first time, so frames may read settings as often as they
// like. Every change made through any Store of this program keeps them right: a set_* or
// remove remembers what it wrote, and any write, transaction begun, stored or undone,
// failure, open() or close() of any store makes every store of the program read the other
// keys afresh. A change made by another program while the store is open is seen after the
// store's next write, transaction or open().
//
// Keys are passed to SQLite as bound parameters, so any text (quotes, SQL, NUL bytes,
// UTF-8) is stored literally.
//
// Threads: a Store, prefs() and the data directory belong to the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kx {

// A store that could not be opened, read or written. what() reads "<path>: <what failed>".
class StoreError : public std::runtime_error {
 public:
  StoreError(std::string path, const std::string& what);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class Store {
 public:
  // How long an operation waits for another program's write lock before it fails: long
  // enough for another writer's own short writes, short enough that a store held open by
  // another program is reported at once instead of freezing the game.
  static constexpr int kBusyWaitMs = 500;

  using FailureHandler = std::function<void(const StoreError&)>;

  Store() = default;
  // Opens `path` as open() does.
  explicit Store(const std::string& path) { open(path); }
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the database at `path`, creating an empty one when no file is there (its folder
  // must exist): built under a passing name beside it (`<path>.new-<process id>`), synced,
  // then named. Throws StoreError when the file cannot be opened or fails the checks above;
  // the store is then closed. An open store is closed first. Throws whether or not a failure
  // handler is set.
  void open(const std::string& path);
  // Closes the database (undoing an unfinished transaction); a closed store's operations
  // throw StoreError. Safe to repeat.
  void close();
  bool is_open() const { return db_ != nullptr; }
  // The path given to open(), kept after close().
  const std::string& path() const { return path_; }

  // Failures after open() go to `handler` instead of being thrown (see above); an empty one
  // goes back to throwing. Kept across close() and open().
  void set_failure_handler(FailureHandler handler) { on_failure_ = std::move(handler); }

  int32_t get_int(std::string_view key, int32_t default_value = 0);
  std::string get_string(std::string_view key, std::string_view default_value = "");
  void set_int(std::string_view key, int32_t value);
  void set_string(std::string_view key, std::string_view value);
  // Whether the key holds a value of either kind.
  bool has(std::string_view key);
  // Removing an absent key does nothing.
  void remove(std::string_view key);
  void remove_all();

  // Whether a transaction is open on this store.
  bool in_transaction() const { return depth_ > 0; }

  // One key and its value, as get_int or get_string reads it.
  struct Entry {
    std::string key;
    bool is_int = false;
    int32_t int_value = 0;  // when is_int
    std::string text;       // when not
  };
  // Every key that holds a value, in key order. A row that get_int and get_string would
  // both read as absent (a whole number beyond 32 bits, put there by hand) is left out. A
  // failed read lists nothing, like any failed read (see above).
  std::vector<Entry> entries();

 private:
  friend class Transaction;
  void begin();
  bool commit();
  void rollback();

  [[noreturn]] void fail(const std::string& what);
  StoreError error(const std::string& what) const;
  // A failure after open(): the open transaction is abandoned, then the error is thrown or
  // handed to the failure handler.
  void report(const std::string& what);
  // Throws `e`, or hands it to the failure handler.
  void deliver(const StoreError& e);
  bool exec(const char* sql);
  sqlite3_stmt* prepare(const char* sql);
  void check_write_ahead_log();
  void check_and_prepare();
  void check_writable();
  bool run_write(sqlite3_stmt* stmt, std::string_view key, const char* action);
  void require_open() const;

  // A key's row as the reads see it.
  struct Known {
    bool present = false;
    bool int_ok = false;   // holds a 32-bit integer
    bool text_ok = false;  // holds a string
    int32_t int_value = 0;
    std::string text;
  };
  // The remembered row of `key`, read from the database when not known yet; null when the
  // read failed (after the failure was reported).
  const Known* known(std::string_view key);
  // Forgets every remembered row here and in every other store of the program.
  void forget_all();
  // After this store wrote `row` for `key`: forgets every other row, remembers this one.
  void wrote(std::string_view key, Known row);
  // Counts changes to any store of the program; remembered rows are good while it stays.
  static inline uint64_t changes_ = 0;
  uint64_t known_at_ = 0;
  std::map<std::string, Known, std::less<>> known_;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_int_ = nullptr;
  sqlite3_stmt* set_string_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* remove_all_ = nullptr;
  FailureHandler on_failure_;
  int depth_ = 0;           // open transactions, outermost first
  bool tx_failed_ = false;  // something in the open transaction failed: it stores nothing
  uint64_t opened_ = 0;     // counts open() calls, so a transaction outliving its database ends quietly
};

// A group of writes to one store, stored all at once by commit() or not at all (see above).
class Transaction {
 public:
  // Begins the group, taking the store's write lock (waiting up to kBusyWaitMs for it).
  explicit Transaction(Store& store);
  // Undoes the group's writes unless commit() was called.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Stores the group (the outermost one durably; an inner one as part of the outer). True
  // when the writes are stored, false when a failure was reported to the failure handler
  // and nothing of the group was stored. Once only.
  bool commit();

 private:
  Store& store_;
  uint64_t opened_;
  bool done_ = false;
};

// The data directory: `$XDG_DATA_HOME/korvantix` when XDG_DATA_HOME is set to an absolute
// path, else `$HOME/.local/share/korvantix`, unless set_data_dir() named another (the
// executable's --data-dir). Each call makes sure the folder exists (mkdir -p) and throws
// StoreError naming it when it cannot be made, or when neither variable is usable.
const std::string& data_dir();
// Overrides the data directory; an empty path goes back to the environment's, read again on
// the next data_dir(). An open prefs() store stays where it is until close_prefs().
void set_data_dir(const std::string& path);

// The game's store, `<data_dir>/prefs.db`, opened on first use and kept open. Throws
// StoreError when it cannot be opened (the executable reports the message and exits with a
// failure status); the next call tries again, and never replaces the file.
//
// Its failures after opening are reported, not thrown: each is logged as an error
// ("store failed: <path>: <what>"), counted in store_failures() and passed to the listener
// set with on_store_failure() (the executable shows it on the screen and ends with a
// failure status).
Store& prefs();
// Another store of the data directory, `<data_dir>/<name>.db`, opened and kept like prefs()
// and with its failures reported the same way: the platform's own records (a push client's
// device id, a game-services account) live apart from the game's progress. prefs() is
// data_store("prefs").
Store& data_store(std::string_view name);
// Closes every store of the data directory; the next use opens it again, in the data
// directory of then.
void close_prefs();

struct StoreFailures {
  int count = 0;
  std::string last;  // what() of the latest
};
// The failures of the game's store since the program started or clear_store_failures().
const StoreFailures& store_failures();
void clear_store_failures();
// Called with each failure of the game's store, after it was logged and counted; an empty
// function removes the listener.
void on_store_failure(std::function<void(const StoreError&)> listener);

}  // namespace kx
