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
// loses at most the write that had not returned yet.
//
// Bad databases: open() checks the file before using it (the database header, PRAGMA
// quick_check, the prefs table's columns). A file that cannot be opened, is not an SQLite
// database, is corrupt or holds another schema throws StoreError naming the path and what
// failed, and the file is left exactly as it was: the store never replaces, repairs or
// deletes a database. A failed read or write later on (disk full, a page found corrupt)
// throws StoreError too; no failure is reported as success.
//
// Keys are passed to SQLite as bound parameters, so any text (quotes, SQL, NUL bytes,
// UTF-8) is stored literally.
//
// Threads: a Store, prefs() and the data directory belong to the main thread.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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
  Store() = default;
  // Opens `path` as open() does.
  explicit Store(const std::string& path) { open(path); }
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the database at `path`, creating an empty one when no file is there (its folder
  // must exist). Throws StoreError when the file cannot be opened or fails the checks above;
  // the store is then closed. An open store is closed first.
  void open(const std::string& path);
  // Closes the database; a closed store's operations throw StoreError. Safe to repeat.
  void close();
  bool is_open() const { return db_ != nullptr; }
  // The path given to open(), kept after close().
  const std::string& path() const { return path_; }

  int32_t get_int(std::string_view key, int32_t default_value = 0);
  std::string get_string(std::string_view key, std::string_view default_value = "");
  void set_int(std::string_view key, int32_t value);
  void set_string(std::string_view key, std::string_view value);
  // Whether the key holds a value of either kind.
  bool has(std::string_view key);
  // Removing an absent key does nothing.
  void remove(std::string_view key);
  void remove_all();

 private:
  [[noreturn]] void fail(const std::string& what);
  sqlite3_stmt* prepare(const char* sql);
  void check_and_prepare();
  void run_write(sqlite3_stmt* stmt, std::string_view key, const char* action);
  sqlite3_stmt* lookup(std::string_view key);
  void require_open() const;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_int_ = nullptr;
  sqlite3_stmt* set_string_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* remove_all_ = nullptr;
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
Store& prefs();
// Closes the game's store; the next prefs() opens it again, in the data directory of then.
void close_prefs();

}  // namespace kx
