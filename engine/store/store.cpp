#include "engine/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace kx {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " int_value INTEGER,"
    " text_value TEXT"
    ") WITHOUT ROWID";

constexpr const char* kColumns[] = {"key", "kind", "int_value", "text_value"};

// Clears a cached statement's bindings and state on every way out, so the next use starts
// clean and no read transaction is left open.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// An empty string_view may have a null data pointer, which SQLite would bind as NULL.
int bind_text(sqlite3_stmt* s, int index, std::string_view text) {
  return sqlite3_bind_text64(s, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::string column_string(sqlite3_stmt* s, int column) {
  const unsigned char* p = sqlite3_column_text(s, column);
  int n = sqlite3_column_bytes(s, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

bool column_is(sqlite3_stmt* s, int column, const char* text) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return p && std::strcmp(p, text) == 0;
}

std::string quoted(std::string_view key) {
  return "'" + std::string(key) + "'";
}

bool file_exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

bool writable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Which of the file and its folder keeps the store from being written.
std::string read_only_reason(const std::string& path) {
  if (file_exists(path) && !writable(path)) return "the database file is read-only";
  const std::string folder = folder_of(path);
  if (!writable(folder)) return "the folder " + folder + " is read-only";
  return "the database is read-only";
}

// Makes a file's data, or a folder's list of names, durable.
bool sync_to_disk(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The bytes of an empty store in WAL mode: SQLite's database of the prefs table, made once
// per process in memory (no file, no journal) and taken as it would be written out.
const std::string& empty_store_image() {
  static const std::string image = [] {
    std::string bytes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_int64 size = 0;
      if (unsigned char* p = sqlite3_serialize(db, "main", &size, 0)) {
        bytes.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(size));
        sqlite3_free(p);
      }
    }
    sqlite3_close(db);
    // The file format's write and read versions, bytes 18 and 19 of the header: 2 is WAL.
    constexpr size_t kHeader = 100;
    if (bytes.size() < kHeader || bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
      return std::string();
    bytes[18] = bytes[19] = 2;
    return bytes;
  }();
  return image;
}

// Writes `bytes` to the new file `path` and makes them durable.
bool write_new_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool synced = done == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// Makes the empty store `path` (no file is there yet): written whole under another name in
// the same folder, synced once, given its own name (which fails, harmlessly, when another
// program made the store meanwhile) and the folder synced. A crash or a power loss at any
// moment leaves no store or a complete empty one, never half of one; and the new store
// costs two syncs to the disk and a handful of calls to the system instead of SQLite's
// steps (a rollback journal that switches a new file to WAL, the log's first frames, the
// checkpoint at close). Whatever fails here leaves the making to the ordinary open, which
// then reports why it cannot.
void make_empty_store(const std::string& path) {
  const std::string& image = empty_store_image();
  if (image.empty()) return;
  const std::string building = path + ".new-" + std::to_string(::getpid());
  auto remove_building = [&] {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((building + suffix).c_str());
  };
  remove_building();  // left by a process of the same id that was killed while building
  if (write_new_file(building, image) && ::link(building.c_str(), path.c_str()) == 0)
    sync_to_disk(folder_of(path), O_RDONLY | O_DIRECTORY);
  ::unlink(building.c_str());
}

}  // namespace

StoreError::StoreError(std::string path, const std::string& what)
    : std::runtime_error(path + ": " + what), path_(std::move(path)) {}

Store::~Store() {
  close();
}

StoreError Store::error(const std::string& what) const {
  if (!db_) return StoreError(path_, what);
  int code = sqlite3_errcode(db_) & 0xff;  // the primary code of an extended one
  std::string message;
  switch (code) {
    // Whatever step met a bad file, the reader wants to know that the file is bad.
    case SQLITE_NOTADB:
      message = "not an SQLite database: " + std::string(sqlite3_errmsg(db_));
      break;
    case SQLITE_CORRUPT:
      message = "the database is corrupt: " + std::string(sqlite3_errmsg(db_));
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      message = what + ": the database is locked by another program (waited " + std::to_string(kBusyWaitMs) +
                " ms for it)";
      break;
    case SQLITE_READONLY:
      message = what + ": " + read_only_reason(path_);
      break;
    case SQLITE_FULL:
      message = what + ": the disk is full";
      break;
    case SQLITE_CANTOPEN:
      if (!file_exists(path_) && !writable(folder_of(path_))) {
        message = what + ": " + read_only_reason(path_);
        break;
      }
      [[fallthrough]];
    default:
      message = what + ": " + std::string(sqlite3_errmsg(db_));
      if (int e = sqlite3_system_errno(db_); e != 0 && code == SQLITE_CANTOPEN)
        message += " (" + std::string(std::strerror(e)) + ")";
  }
  return StoreError(path_, message);
}

void Store::fail(const std::string& what) {
  throw error(what);
}

void Store::report(const std::string& what) {
  forget_all();
  StoreError e = error(what);
  if (depth_ > 0) {
    tx_failed_ = true;
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }
  deliver(e);
}

void Store::deliver(const StoreError& e) {
  if (!on_failure_) throw e;
  on_failure_(e);
}

bool Store::exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Store::require_open() const {
  if (!db_) throw StoreError(path_, "the store is not open");
}

sqlite3_stmt* Store::prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    fail(std::string("cannot prepare \"") + sql + "\"");
  }
  return s;
}

void Store::open(const std::string& path) {
  close();  // which forgets every row read
  path_ = path;
  ++opened_;
  // SQLite reads an empty name as a private temporary database, which would lose every write.
  if (path.empty()) throw StoreError(path_, "no database path given");
  check_write_ahead_log();
  if (!file_exists(path)) make_empty_store(path);
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  try {
    if (rc != SQLITE_OK) fail("cannot open the database");
    check_and_prepare();
  } catch (...) {
    close();
    throw;
  }
}

// SQLite treats a write-ahead log whose header is not its own as empty and overwrites it
// with the next write: whatever the file held would be gone without a word. A log that
// SQLite wrote starts with its magic number and format version, big-endian.
void Store::check_write_ahead_log() {
  const std::string wal = path_ + "-wal";
  std::ifstream in(wal, std::ios::binary);
  if (!in) return;
  unsigned char header[8] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize n = in.gcount();
  if (n == 0) return;  // an empty log: nothing to lose
  auto word = [&](int at) {
    return static_cast<uint32_t>(header[at]) << 24 | static_cast<uint32_t>(header[at + 1]) << 16 |
           static_cast<uint32_t>(header[at + 2]) << 8 | static_cast<uint32_t>(header[at + 3]);
  };
  constexpr uint32_t kMagic = 0x377f0682;  // the low bit says which byte order the checksums use
  constexpr uint32_t kVersion = 3007000;
  if (n == sizeof header && (word(0) & ~1u) == kMagic && word(4) == kVersion) return;
  throw StoreError(path_, "the write-ahead log " + wal +
                              " beside the database is not one SQLite wrote (its header is wrong); both are "
                              "left as they are: move the log away to open the database without it");
}

void Store::check_and_prepare() {
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  auto once = [&](const char* sql) { return std::unique_ptr<sqlite3_stmt, Finalize>(prepare(sql)); };

  // Read-only checks come first: nothing may write to a file that is not a sound store of
  // ours (switching to WAL alone would rewrite its header).
  {
    auto check = once("PRAGMA quick_check");
    std::vector<std::string> problems;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
      // One row may hold several lines, under a "*** in database main ***" heading.
      std::string text = column_string(check.get(), 0);
      for (size_t begin = 0; begin < text.size();) {
        size_t end = std::min(text.find('\n', begin), text.size());
        std::string line = text.substr(begin, end - begin);
        if (line != "ok" && line.rfind("*** in database", 0) != 0) problems.push_back(line);
        begin = end + 1;
      }
    }
    if (rc != SQLITE_DONE) fail("cannot read the database");
    if (!problems.empty()) {
      std::string what = "the database is corrupt (" + problems.front();
      if (problems.size() > 1) what += ", and " + std::to_string(problems.size() - 1) + " more";
      throw StoreError(path_, what + ")");
    }
  }

  bool has_prefs;
  {
    auto s =
        once("SELECT count(*), count(*) FILTER (WHERE type = 'table' AND name = 'prefs') FROM sqlite_schema");
    if (sqlite3_step(s.get()) != SQLITE_ROW) fail("cannot read the schema");
    int objects = sqlite3_column_int(s.get(), 0);
    has_prefs = sqlite3_column_int(s.get(), 1) > 0;
    if (!has_prefs && objects > 0)
      throw StoreError(path_, "not a korvantix store: the database has no prefs table");
  }

  if (has_prefs) {
    auto s = once("SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
    std::vector<std::pair<std::string, int>> columns;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
      columns.emplace_back(column_string(s.get(), 0), sqlite3_column_int(s.get(), 1));
    if (rc != SQLITE_DONE) fail("cannot read the prefs table's columns");
    bool matches = columns.size() == std::size(kColumns);
    for (size_t i = 0; matches && i < columns.size(); ++i)
      matches = columns[i].first == kColumns[i] && columns[i].second == (i == 0 ? 1 : 0);
    if (!matches) {
      std::string found;
      for (auto& c : columns) found += (found.empty() ? "" : ", ") + c.first;
      throw StoreError(path_, "not a korvantix store: the prefs table has columns (" + found +
                                  "), expected (key primary key, kind, int_value, text_value)");
    }
  }

  {
    auto s = once("PRAGMA journal_mode = WAL");
    if (sqlite3_step(s.get()) != SQLITE_ROW) fail("cannot switch to WAL journal mode");
    std::string mode = column_string(s.get(), 0);
    // Some file systems cannot share WAL memory; the rollback journal with synchronous FULL
    // is just as durable, only slower.
    if (mode != "wal") log_warning(path_ + ": WAL journal mode unavailable, using journal mode " + mode);
  }
  if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
    fail("cannot set synchronous FULL");
  if (!has_prefs && sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail("cannot create the prefs table");

  get_ = prepare("SELECT kind, int_value, text_value FROM prefs WHERE key = ?1");
  set_int_ =
      prepare("INSERT OR REPLACE INTO prefs(key, kind, int_value, text_value) VALUES (?1, 'int', ?2, NULL)");
  set_string_ = prepare(
      "INSERT OR REPLACE INTO prefs(key, kind, int_value, text_value) VALUES (?1, 'string', NULL, ?2)");
  remove_ = prepare("DELETE FROM prefs WHERE key = ?1");
  remove_all_ = prepare("DELETE FROM prefs");
  check_writable();
}

// A store the game cannot write to would lose every step of progress from the first one:
// that is found out now, while the caller can still say so, not at the first win.
void Store::check_writable() {
  if (sqlite3_db_readonly(db_, "main") == 1)
    throw StoreError(path_, "cannot write to the database: " + read_only_reason(path_));
  if (!exec("BEGIN IMMEDIATE")) fail("cannot write to the database");
  exec("ROLLBACK");
}

void Store::close() {
  for (sqlite3_stmt** s : {&get_, &set_int_, &set_string_, &remove_, &remove_all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) {
    // Every statement is finalized, so this cannot be refused; it also undoes an unfinished
    // transaction and checkpoints the WAL.
    if (sqlite3_close(db_) != SQLITE_OK)
      log_error(path_ + ": closing the store failed: " + sqlite3_errmsg(db_));
    db_ = nullptr;
    ++opened_;
  }
  depth_ = 0;
  tx_failed_ = false;
  forget_all();
}

void Store::forget_all() {
  known_.clear();
  known_at_ = ++changes_;
}

void Store::wrote(std::string_view key, Known row) {
  // Every other row is read afresh, here and in the other stores; this one knows what it
  // wrote.
  forget_all();
  known_.emplace(std::string(key), std::move(row));
}

const Store::Known* Store::known(std::string_view key) {
  if (known_at_ != changes_) {
    known_.clear();
    known_at_ = changes_;
  }
  if (auto it = known_.find(key); it != known_.end()) return &it->second;
  StatementUse use(get_);
  int rc = bind_text(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return &known_.emplace(std::string(key), Known{}).first->second;
  if (rc != SQLITE_ROW) {
    // Nothing is learnt from a failed read; it is reported, and may end a transaction.
    sqlite3_reset(get_);
    report("cannot read key " + quoted(key));
    return nullptr;
  }
  sqlite3_stmt* row = get_;
  Known k;
  k.present = true;
  if (column_is(row, 0, "int") && sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(row, 1);
    // Only set_int writes here; a wider number was put in by hand and is no 32-bit value.
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
      k.int_ok = true;
      k.int_value = static_cast<int32_t>(v);
    }
  }
  if (column_is(row, 0, "string") && sqlite3_column_type(row, 2) == SQLITE_TEXT) {
    k.text_ok = true;
    k.text = column_string(row, 2);
  }
  return &known_.emplace(std::string(key), std::move(k)).first->second;
}

int32_t Store::get_int(std::string_view key, int32_t default_value) {
  require_open();
  const Known* k = known(key);
  return k && k->int_ok ? k->int_value : default_value;
}

std::string Store::get_string(std::string_view key, std::string_view default_value) {
  require_open();
  const Known* k = known(key);
  return k && k->text_ok ? k->text : std::string(default_value);
}

bool Store::has(std::string_view key) {
  require_open();
  const Known* k = known(key);
  return k && k->present;
}

// Steps a bound write statement; a failure is reported.
bool Store::run_write(sqlite3_stmt* stmt, std::string_view key, const char* action) {
  StatementUse use(stmt);
  if (sqlite3_step(stmt) == SQLITE_DONE) return true;
  sqlite3_reset(stmt);
  report(std::string("cannot ") + action + " key " + quoted(key));
  return false;
}

void Store::set_int(std::string_view key, int32_t value) {
  require_open();
  if (tx_failed_) return;
  if (bind_text(set_int_, 1, key) != SQLITE_OK || sqlite3_bind_int(set_int_, 2, value) != SQLITE_OK) {
    sqlite3_clear_bindings(set_int_);
    report("cannot write key " + quoted(key));
    return;
  }
  if (run_write(set_int_, key, "write")) {
    Known k;
    k.present = k.int_ok = true;
    k.int_value = value;
    wrote(key, std::move(k));
  }
}

void Store::set_string(std::string_view key, std::string_view value) {
  require_open();
  if (tx_failed_) return;
  if (bind_text(set_string_, 1, key) != SQLITE_OK || bind_text(set_string_, 2, value) != SQLITE_OK) {
    sqlite3_clear_bindings(set_string_);
    report("cannot write key " + quoted(key));
    return;
  }
  if (run_write(set_string_, key, "write")) {
    Known k;
    k.present = k.text_ok = true;
    k.text = std::string(value);
    wrote(key, std::move(k));
  }
}

void Store::remove(std::string_view key) {
  require_open();
  if (tx_failed_) return;
  if (bind_text(remove_, 1, key) != SQLITE_OK) {
    sqlite3_clear_bindings(remove_);
    report("cannot remove key " + quoted(key));
    return;
  }
  if (run_write(remove_, key, "remove")) wrote(key, Known{});
}

void Store::remove_all() {
  require_open();
  if (tx_failed_) return;
  forget_all();
  StatementUse use(remove_all_);
  if (sqlite3_step(remove_all_) != SQLITE_DONE) {
    sqlite3_reset(remove_all_);
    report("cannot remove all keys");
  }
}

// ---- transactions ----------------------------------------------------------------------------
// The outermost transaction is BEGIN IMMEDIATE ... COMMIT: it takes the write lock at once,
// where the busy wait applies, rather than at its first write. Inner ones are savepoints
// named after their depth.

namespace {
std::string savepoint(const char* verb, int depth) {
  return std::string(verb) + " kx_transaction_" + std::to_string(depth);
}
}  // namespace

void Store::begin() {
  require_open();
  forget_all();
  const int depth = ++depth_;
  if (depth == 1) tx_failed_ = false;
  if (tx_failed_) return;
  try {
    if (depth == 1 ? !exec("BEGIN IMMEDIATE") : !exec(savepoint("SAVEPOINT", depth).c_str()))
      report("cannot begin a transaction");
  } catch (...) {
    // Thrown from a constructor: no Transaction will end this level.
    if (--depth_ == 0) tx_failed_ = false;
    throw;
  }
}

bool Store::commit() {
  const int depth = depth_;
  if (depth == 0 || !db_) return false;
  forget_all();
  const bool stored = !tx_failed_;
  if (depth == 1) {
    if (stored && !exec("COMMIT")) {
      StoreError e = error("cannot store the transaction");
      if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
      depth_ = 0;
      tx_failed_ = false;
      deliver(e);
      return false;
    }
    depth_ = 0;
    tx_failed_ = false;
    return stored;
  }
  --depth_;
  if (stored && !exec(savepoint("RELEASE", depth).c_str())) {
    report("cannot store the nested transaction");  // abandons the outer one
    return false;
  }
  return stored;
}

void Store::rollback() {
  const int depth = depth_;
  if (depth == 0) return;
  forget_all();
  if (depth == 1) {
    if (db_ && !sqlite3_get_autocommit(db_) && !exec("ROLLBACK"))
      log_error(path_ + ": undoing a transaction failed: " + sqlite3_errmsg(db_));
    depth_ = 0;
    tx_failed_ = false;
    return;
  }
  if (db_ && !tx_failed_ &&
      !(exec(savepoint("ROLLBACK TO", depth).c_str()) && exec(savepoint("RELEASE", depth).c_str())))
    log_error(path_ + ": undoing a nested transaction failed: " + sqlite3_errmsg(db_));
  --depth_;
}

Transaction::Transaction(Store& store) : store_(store) {
  store.begin();
  opened_ = store.opened_;
}

Transaction::~Transaction() {
  if (!done_ && store_.opened_ == opened_) store_.rollback();
}

bool Transaction::commit() {
  if (done_) return false;
  done_ = true;
  if (store_.opened_ != opened_) return false;
  return store_.commit();
}

std::vector<Store::Entry> Store::entries() {
  require_open();
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> all(
      prepare("SELECT key, kind, int_value, text_value FROM prefs ORDER BY key"), &sqlite3_finalize);
  std::vector<Entry> out;
  int rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    Entry e;
    e.key = column_string(all.get(), 0);
    e.is_int = column_is(all.get(), 1, "int");
    if (e.is_int) {
      sqlite3_int64 v = sqlite3_column_int64(all.get(), 2);
      if (sqlite3_column_type(all.get(), 2) != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
          v > std::numeric_limits<int32_t>::max())
        continue;
      e.int_value = static_cast<int32_t>(v);
    } else {
      if (sqlite3_column_type(all.get(), 3) != SQLITE_TEXT) continue;
      e.text = column_string(all.get(), 3);
    }
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    report("cannot list the keys");
    return {};
  }
  return out;
}

}  // namespace kx
