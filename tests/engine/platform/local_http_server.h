// A tiny HTTP server on 127.0.0.1 for the HTTP client's tests: a thread with a plain
// socket accept loop that serves canned responses by path. Loopback only; it stops
// when destroyed, and any request waits at most a few seconds.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx::testing {

// Answers HTTP requests on a loopback socket from background threads. The constructor binds,
// learns its port and starts the accept thread, which gives each connection a handler thread of
// its own. A handler reads one request, records it, picks the reply by path, sends it and closes
// the connection. The test's thread and the workers share an atomic stop flag and request counter,
// while the handler list and the last request sit behind one mutex. The waits are short polls, so
// that they notice the stop flag.
class LocalHttpServer {
 public:
  // Bodies of the canned routes.
  static constexpr const char* kText = "hello from korvantix";
  static constexpr size_t kBigSize = 200 * 1024;
  static constexpr int kSlowSeconds = 3;

  LocalHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;  // a free port
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) {
      ::close(fd_);
      // A failed socket() ends here too, since bind() refuses its -1. port_ stays 0, so running()
      // is false and the destructor has nothing to join or close.
      fd_ = -1;
      return;
    }
    // The system picked the port, so it has to be read back from the socket.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    accept_thread_ = std::thread([this] { accept_loop(); });
  }

  ~LocalHttpServer() {
    stop_ = true;
    if (accept_thread_.joinable()) accept_thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : handlers_) t.join();
    if (fd_ >= 0) ::close(fd_);
  }

  bool running() const { return port_ != 0; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }
  std::string last_request() {
    std::lock_guard lock(mutex_);
    return last_request_;
  }

 private:
  void accept_loop() {
    // Bounded: a test makes a handful of requests.
    for (int served = 0; !stop_ && served < 100;) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets the loop see stop_ while nobody connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++served;
      std::lock_guard lock(mutex_);
      handlers_.emplace_back([this, c] { handle(c); });
    }
  }

  // Sleeps up to `seconds`, waking early when the server stops.
  void nap(int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  void handle(int c) {
    std::string req;
    char buf[4096];
    size_t header_end = std::string::npos;
    size_t want = 0;
    // The deadline covers the whole request, not each read; whatever has arrived by then still
    // gets an answer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        if (stop_) break;
        continue;
      }
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
      // Searches all of req, since the blank line may be split between two reads.
      if (header_end == std::string::npos && (header_end = req.find("\r\n\r\n")) != std::string::npos) {
        // With the blank line at 60 and "Content-Length: 5", want is 60 + 4 + 5 = 69 bytes. A
        // match past header_end is body text and does not count.
        size_t cl = req.find("Content-Length: ");
        want = header_end + 4 +
               (cl != std::string::npos && cl < header_end ? std::stoul(req.substr(cl + 16)) : 0);
      }
      if (header_end != std::string::npos && req.size() >= want) break;
    }
    // Counted and stored before the reply goes out, so a client holding its answer finds its
    // request in both.
    ++requests_;
    {
      std::lock_guard lock(mutex_);
      last_request_ = req;
    }
    // "GET /text HTTP/1.1" is cut to "/text HTTP/1.1", then to "/text".
    std::string path = req.substr(req.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    std::string body = header_end == std::string::npos ? "" : req.substr(header_end + 4);

    std::string status = "200 OK", type = "text/plain", out;
    if (path == "/text") {
      out = kText;
    } else if (path == "/bytes") {
      // The explicit length keeps the bytes after the embedded zero.
      out = std::string("\x89PNG\0\x01\x02\xff", 8);
      type = "image/png";
    } else if (path == "/echo") {
      out = body;
      type = "application/json";
    } else if (path == "/slow") {
      nap(kSlowSeconds);
      out = "late";
    } else if (path == "/big" || path == "/bigstream") {
      out.assign(kBigSize, 'x');
    } else {
      status = "404 Not Found";
      out = "no such page";
    }
    // "/bigstream" gives no length: the body runs until the connection closes.
    std::string length = path == "/bigstream" ? "" : "Content-Length: " + std::to_string(out.size()) + "\r\n";
    std::string head =
        "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" + length + "Connection: close\r\n\r\n";
    std::string all = head + out;
    for (size_t sent = 0; sent < all.size() && !stop_;) {
      // MSG_NOSIGNAL turns a client that hung up into an error here instead of a SIGPIPE that ends
      // the test process.
      ssize_t n = ::send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(c);
  }

  int fd_ = -1;
  // Set before the accept thread starts and not changed later, so it is read without the lock.
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread accept_thread_;
  std::mutex mutex_;
  std::vector<std::thread> handlers_;
  std::string last_request_;
};

}  // namespace kx::testing
