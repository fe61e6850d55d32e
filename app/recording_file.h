// A text file that grows every frame and is written off the frame's path: append() copies
// the text into a buffer and returns at once; a thread of its own writes the buffer out
// within kWriteIntervalMs. What was appended reaches the file in order and whole.
//
//   kx::RecordingFile f("session.scn");     // throws RecordingFileError: path and reason
//   f.append("frames 12\n");
//   f.set_crash_tail("frames 3\n");         // written only if the process crashes
//   f.close();                              // everything written; throws on a write error
//
// Crashes: while a file is open, the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) write out everything appended before the signal, then the crash tail, with
// nothing but pwrite(2) on buffers filled beforehand, and then go on to the
// signal's earlier handler (the default one ends the process as before). A process killed
// outright (SIGKILL) keeps what the thread had written: all but the last
// kWriteIntervalMs or so. One file at a time watches for crashes: the last one opened.
//
// Threads: append, set_crash_tail and close belong to one thread (the frame's).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace kx {

struct RecordingFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RecordingFile {
 public:
  // How long appended text may wait before the thread writes it: what a kill loses.
  static constexpr int kWriteIntervalMs = 20;
  // The buffer between the frame and the thread. A frame's recording is a few lines, so
  // this holds minutes of frames; append() waits for the thread only when it is full.
  static constexpr size_t kBufferBytes = 1 << 20;
  // The longest crash tail.
  static constexpr size_t kTailBytes = 4096;

  // Creates or empties the file. Throws RecordingFileError "PATH: cannot be written (why)".
  explicit RecordingFile(const std::string& path);
  // Closes the file as close() does, reporting a write error to the log instead of throwing.
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  void append(std::string_view text);
  // Replaces the crash tail (at most kTailBytes; longer text is cut there).
  void set_crash_tail(std::string_view text);
  // Writes what is left and closes the file; safe to repeat. Throws RecordingFileError when
  // something could not be written (the file then ends at the last text written whole).
  void close();
  const std::string& path() const { return path_; }

 private:
  void write_out();
  static void on_crash(int signal);
  void crash_flush();
  // Writes the bytes of stream positions [from, to), which the buffer still holds, at
  // their own offsets (so writing a range twice does no harm).
  bool write_range(uint64_t from, uint64_t to);

  std::string path_;
  int fd_ = -1;
  char* buffer_ = nullptr;
  // Stream positions: bytes appended (head) and bytes written to the file (tail). The file
  // offset of a byte is its stream position.
  std::atomic<uint64_t> head_{0}, tail_{0};
  // Two tails: set_crash_tail fills the one not in use, then switches.
  char tails_[2][kTailBytes] = {};
  std::atomic<size_t> tail_size_[2] = {0, 0};
  std::atomic<int> live_tail_{0};
  // The thread and a crash take turns: the crash waits while the thread is writing, and
  // the thread writes nothing once a crash began.
  std::atomic<bool> writing_{false}, crashed_{false};
  std::atomic<int> error_{0};  // errno of the first failed write
  bool closed_ = false;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  std::thread::native_handle_type thread_handle_{};
};

}  // namespace kx
