// The engine system behind http.h: a few worker threads running curl transfers, and a
// completion queue drained on the main thread in System::advance. One per engine; its
// destruction aborts transfers in flight and joins the workers.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/system.h"
#include "engine/platform/http.h"

namespace kx {

class HttpSystem : public System {
 public:
  ~HttpSystem() override;
  uint64_t submit(std::string url, std::string post_body, bool post, HttpCallback done, HttpOptions o);
  // Failed before sending: queued for delivery like any result.
  uint64_t fail_now(std::string url, std::string error, HttpCallback done, HttpOptions o);
  void advance(float dt) override;

  int pending() const;
  // Results finished and waiting for the next frame (tests use it to know a worker is done).
  int ready() const;

 private:
  struct Job {
    uint64_t id = 0;
    std::string url, body;
    bool post = false;
    HttpOptions options;
    HttpCallback done;
    HttpResponse response;
  };
  void work();
  void run(Job& job);
  void start_workers();

  // Enough for the game's few configuration and picture downloads at once.
  static constexpr int kWorkers = 4;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Job> done_;
  int running_ = 0;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
  uint64_t next_id_ = 1;
};

}  // namespace kx
