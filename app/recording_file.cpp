/*
 * Writes growing text to disk from a background thread and saves the rest if the process crashes.
 * append copies into a ring buffer and advances head_; write_out writes from tail_ to head_ and
 * advances tail_, which frees the room. Both counters keep growing and serve as file offsets, with
 * the remainder by kBufferBytes giving the place in the buffer. close stops the thread, writes
 * what is left and reports an error, while on_crash flushes the buffer and adds the latest crash
 * tail.
 */
#include "app/recording_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/core/log.h"

namespace kx {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// The file that writes itself out on a crash, and the handlers it took over.
std::atomic<RecordingFile*> g_watching{nullptr};
struct sigaction g_before[kCrashSignalCount];
bool g_installed = false;

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace

RecordingFile::RecordingFile(const std::string& path) : path_(path) {
  // Comes first because a throwing constructor runs no destructor: at this point there is no
  // buffer or thread to release.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw RecordingFileError(path + ": cannot be written (" + reason(errno) + ")");
  buffer_ = new char[kBufferBytes];
  thread_ = std::thread([this] {
    // Signals meant for the process (a terminal's ^C) go to the frame's thread, not here.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(kWriteIntervalMs));
      lock.unlock();
      write_out();
      lock.lock();
    }
  });
  thread_handle_ = thread_.native_handle();
  g_watching.store(this);
  if (!g_installed) {
    struct sigaction on {};
    on.sa_handler = &RecordingFile::on_crash;
    sigemptyset(&on.sa_mask);
    // Once the handler is entered, the signal's action is the default again, so the same fault
    // inside it cannot call it in a loop.
    on.sa_flags = SA_RESETHAND;
    for (int i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i], &on, &g_before[i]);
    g_installed = true;
  }
}

RecordingFile::~RecordingFile() {
  try {
    close();
  } catch (const RecordingFileError& e) {
    log_error(e.what());
  }
  delete[] buffer_;
}

void RecordingFile::append(std::string_view text) {
  while (!text.empty()) {
    // Relaxed is enough because the appending thread alone changes head_; appends must not come
    // from two threads at once.
    uint64_t head = head_.load(std::memory_order_relaxed);
    uint64_t room = kBufferBytes - (head - tail_.load(std::memory_order_acquire));
    if (room == 0) {  // the thread is behind: let it catch up
      wake_.notify_one();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(room, text.size()));
    size_t at = static_cast<size_t>(head % kBufferBytes);
    // The copy is split at the end of the buffer: 3 bytes before it, a text of 10 puts 3 there and
    // 7 at the start.
    size_t first = std::min(n, kBufferBytes - at);
    std::memcpy(buffer_ + at, text.data(), first);
    std::memcpy(buffer_, text.data() + first, n - first);
    head_.store(head + n, std::memory_order_release);
    text.remove_prefix(n);
  }
}

void RecordingFile::set_crash_tail(std::string_view text) {
  // Fills the slot not in use and then switches, so a crash midway still finds the previous tail
  // whole. Text beyond kTailBytes is cut off.
  int next = 1 - live_tail_.load();
  size_t n = std::min(text.size(), kTailBytes);
  std::memcpy(tails_[next], text.data(), n);
  tail_size_[next].store(n);
  live_tail_.store(next);
}

bool RecordingFile::write_range(uint64_t from, uint64_t to) {
  while (from < to) {
    size_t at = static_cast<size_t>(from % kBufferBytes);
    size_t n = static_cast<size_t>(std::min<uint64_t>(to - from, kBufferBytes - at));
    ssize_t done = ::pwrite(fd_, buffer_ + at, n, static_cast<off_t>(from));
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    from += static_cast<uint64_t>(done);
  }
  return true;
}

void RecordingFile::write_out() {
  // Set before crashed_ is read, while crash_flush sets crashed_ before it reads writing_. One of
  // the two therefore sees the other, and they do not write together.
  writing_.store(true);
  if (!crashed_.load() && fd_ >= 0) {
    uint64_t head = head_.load(std::memory_order_acquire), tail = tail_.load();
    if (head != tail) {
      if (write_range(tail, head)) {
        tail_.store(head, std::memory_order_release);
      } else {
        int expected = 0;
        error_.compare_exchange_strong(expected, errno ? errno : EIO);
        // Nothing more is written: the file ends at the last text written whole.
        tail_.store(head, std::memory_order_release);
      }
    }
  }
  writing_.store(false);
}

void RecordingFile::close() {
  if (closed_) return;
  // Set before anything can throw, so the destructor's call does nothing after a failed close.
  closed_ = true;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // The thread has ended, so this call picks up what was appended after its last pass.
  write_out();
  RecordingFile* self = this;
  // If a newer file has taken over the watch, the handlers stay in place for it.
  if (g_watching.compare_exchange_strong(self, nullptr) && g_installed) {
    for (int i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i], &g_before[i], nullptr);
    g_installed = false;
  }
  int error = error_.load();
  if (::close(fd_) != 0 && !error) error = errno;
  fd_ = -1;
  if (error) throw RecordingFileError(path_ + ": cannot be written (" + reason(error) + ")");
}

void RecordingFile::crash_flush() {
  crashed_.store(true);
  // The thread may be writing: wait for it, unless the crash is the thread's own.
  if (!pthread_equal(pthread_self(), thread_handle_))
    while (writing_.load()) {
    }
  if (error_.load()) return;
  uint64_t head = head_.load(std::memory_order_acquire), tail = tail_.load();
  if (!write_range(tail, head)) return;
  int live = live_tail_.load();
  size_t n = tail_size_[live].load();
  const char* p = tails_[live];
  // The tail goes right behind the last appended byte.
  off_t at = static_cast<off_t>(head);
  while (n > 0) {
    ssize_t done = ::pwrite(fd_, p, n, at);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += done;
    at += done;
    n -= static_cast<size_t>(done);
  }
}

void RecordingFile::on_crash(int signal) {
  const int saved = errno;
  // The exchange hands the file to one caller, so it is flushed once.
  if (RecordingFile* f = g_watching.exchange(nullptr)) f->crash_flush();
  // The earlier handler takes the signal: raised again, it arrives once this one returns.
  for (int i = 0; i < kCrashSignalCount; ++i)
    if (kCrashSignals[i] == signal) sigaction(signal, &g_before[i], nullptr);
  errno = saved;
  raise(signal);
}

}  // namespace kx
