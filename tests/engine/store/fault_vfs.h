// A test-only SQLite file layer over the real one, for faults that real files meet: a
// process killed at a chosen disk sync, and a full disk. While a FaultVfs lives it is
// SQLite's default, so every database opened from then on (the game's store included) goes
// through it; files are the real files and everything else is passed straight on.
//
//   kx::testing::FaultVfs vfs;
//   vfs.kill_at_sync(3);   // the third sync from now ends the process with SIGKILL, unsynced
//   vfs.disk_full(true);   // every write from now on fails as on a full disk
//
// Open databases through it only after it was made, and close them before it goes.
#pragma once
#include <signal.h>
#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>

namespace kx::testing {

class FaultVfs {
 public:
  FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_ || instance_) throw std::logic_error("FaultVfs: no default VFS, or one FaultVfs already");
    instance_ = this;
    vfs_ = *real_;
    vfs_.zName = "kx-fault";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = nullptr;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &open;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("FaultVfs: cannot register");
  }
  ~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    instance_ = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Counts syncs from now; the n-th (from 1) kills the process before it reaches the disk.
  // 0 only counts.
  void kill_at_sync(int n) {
    syncs_ = 0;
    kill_at_ = n;
  }
  int syncs() const { return syncs_; }
  void disk_full(bool on) { full_ = on; }

 private:
  // Our file record, with the real one right behind it in the same allocation.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = instance_->real_->xOpen(instance_->real_, name, f->real, flags, out_flags);
    f->base.pMethods = f->real->pMethods ? &methods_ : nullptr;
    return rc;
  }

  static int close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
  static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return real_of(f)->pMethods->xRead(real_of(f), p, n, at);
  }
  static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (instance_->full_) return SQLITE_FULL;
    return real_of(f)->pMethods->xWrite(real_of(f), p, n, at);
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
  }
  static int sync(sqlite3_file* f, int flags) {
    if (++instance_->syncs_ == instance_->kill_at_) raise(SIGKILL);
    return real_of(f)->pMethods->xSync(real_of(f), flags);
  }
  static int file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real_of(f)->pMethods->xFileSize(real_of(f), size);
  }
  static int lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
  static int unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
  static int check_reserved_lock(sqlite3_file* f, int* out) {
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
  }
  static int file_control(sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
  }
  static int sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
  static int device_characteristics(sqlite3_file* f) {
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
  }
  static int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, p);
  }
  static int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
  }
  static void shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
  static int shm_unmap(sqlite3_file* f, int delete_flag) {
    return real_of(f)->pMethods->xShmUnmap(real_of(f), delete_flag);
  }
  // No memory-mapped reads: every page goes through read() above.
  static int fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    return SQLITE_OK;
  }
  static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  static inline const sqlite3_io_methods methods_ = {
      3,
      &close,
      &read,
      &write,
      &truncate,
      &sync,
      &file_size,
      &lock,
      &unlock,
      &check_reserved_lock,
      &file_control,
      &sector_size,
      &device_characteristics,
      &shm_map,
      &shm_lock,
      &shm_barrier,
      &shm_unmap,
      &fetch,
      &unfetch,
  };
  static inline FaultVfs* instance_ = nullptr;

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  int syncs_ = 0;
  int kill_at_ = 0;
  bool full_ = false;
};

}  // namespace kx::testing
