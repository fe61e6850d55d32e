// The server of serve-config on cpp-httplib (app/serve_http.h).
#include "app/serve_http.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "app/loaded_module.h"

namespace kx {

namespace {

using nlohmann::json;

// Serves the folder and the push routes on a thread of its own. Handlers run on the library's
// threads and share the recorded posts, requests and logger with the caller, so those three are
// touched only under the mutex; the getters return copies.
class HttpServer final : public ConfigServer::Impl {
 public:
  explicit HttpServer(ConfigServer::Options options);
  ~HttpServer() override {
    // Raised first so that a delayed answer leaves its nap. The join comes before the members go,
    // since the handlers use them through a plain pointer.
    stopping = true;
    server.stop();
    if (thread.joinable()) thread.join();
  }
  int port() const override { return port_; }
  std::vector<json> posts() const override {
    std::lock_guard lock(mutex);
    return posts_;
  }
  std::vector<std::string> requests() const override {
    std::lock_guard lock(mutex);
    return requests_;
  }
  void set_logger(std::function<void(const std::string&)> f) override {
    std::lock_guard lock(mutex);
    logger = std::move(f);
  }

 private:
  ConfigServer::Options options;
  httplib::Server server;
  std::thread thread;
  int port_ = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<json> posts_;
  std::vector<std::string> requests_;
  std::function<void(const std::string&)> logger;

  // Waits `delay` seconds, in short naps so that stopping is not held up.
  void nap() {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.delay);
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

HttpServer::HttpServer(ConfigServer::Options o) {
  HttpServer& im = *this;
  im.options = std::move(o);
  std::error_code ec;
  if (!std::filesystem::is_directory(im.options.folder, ec))
    throw std::runtime_error("serve-config: \"" + im.options.folder + "\" is not a folder");
  if (!im.server.set_mount_point("/", im.options.folder))
    throw std::runtime_error("serve-config: cannot serve \"" + im.options.folder + "\"");
  im.server.set_file_extension_and_mimetype_mapping("xml", "application/xml");

  HttpServer* p = this;
  // Runs ahead of the routes and the mounted folder, so requests that end in an error are recorded
  // too. The nap is outside the lock, or one slow answer would block the getters and other
  // requests. Unhandled passes the request on to normal routing.
  im.server.set_pre_routing_handler([p](const httplib::Request& req, httplib::Response&) {
    {
      std::lock_guard lock(p->mutex);
      p->requests_.push_back(req.method + " " + req.path);
    }
    if (p->options.delay > 0) p->nap();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  im.server.Post("/push", [p](const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, a bad body gives a discarded value, which is answered with 400.
    json m = json::parse(req.body, nullptr, false);
    std::string problem = m.is_discarded() ? "the body is not JSON" : ConfigServer::push_problem(m);
    if (!problem.empty()) {
      res.status = 400;
      res.set_content(json{{"errors", {problem}}}.dump(), "application/json");
      return;
    }
    std::string id;
    {
      // One lock covers storing, numbering and appending, so simultaneous posts get different ids
      // and the file keeps the order of posts_. The id comes from the size after the push: the
      // first post is reminder-1.
      std::lock_guard lock(p->mutex);
      p->posts_.push_back(m);
      id = "reminder-" + std::to_string(p->posts_.size());
      if (!p->options.record.empty()) {
        std::ofstream out(p->options.record, std::ios::app);
        out << m.dump() << "\n";
      }
    }
    res.set_content(json{{"id", id}, {"recipients", 1}}.dump(), "application/json");
  });
  im.server.Get("/push/posts", [p](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(p->mutex);
    res.set_content(json(p->posts_).dump(), "application/json");
  });
  im.server.set_logger([p](const httplib::Request& req, const httplib::Response& res) {
    std::function<void(const std::string&)> log;
    {
      std::lock_guard lock(p->mutex);
      // Copied under the lock but called outside it: a logger that asks for posts() would
      // otherwise deadlock on the same mutex.
      log = p->logger;
    }
    if (log) log(req.method + " " + req.path + " " + std::to_string(res.status));
  });

  // Binding happens on the caller's thread, so a failure can throw from the constructor and the
  // port is known on return. It also precedes the thread, because destroying a joinable
  // std::thread during a throw would terminate the program.
  if (im.options.port == 0) {
    im.port_ = im.server.bind_to_any_port("127.0.0.1");
    if (im.port_ <= 0) throw std::runtime_error("serve-config: no free port on 127.0.0.1");
  } else {
    if (!im.server.bind_to_port("127.0.0.1", im.options.port))
      throw std::runtime_error("serve-config: cannot listen on 127.0.0.1:" + std::to_string(im.options.port) +
                               " (taken?)");
    im.port_ = im.options.port;
  }
  im.thread = std::thread([p] { p->server.listen_after_bind(); });
  // Until it runs, a stop would be missed and the destructor would wait forever.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!im.server.is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::unique_ptr<ConfigServer::Impl> start(ConfigServer::Options options) {
  return std::make_unique<HttpServer>(std::move(options));
}

const StartConfigServer starter = &start;

// Linked into a program (not loaded as the module), the starter is there from the start.
const bool provided = (provide_config_server_starter(starter), true);

}  // namespace

}  // namespace kx

// C linkage keeps the symbol equal to the name in kServeBuildSymbol, and default visibility keeps
// it exported from the module.
extern "C" __attribute__((visibility("default"))) const char* korvantix_serve_build() {
  return kx::kBuildStamp;
}

extern "C" __attribute__((visibility("default"))) const kx::StartConfigServer* korvantix_serve_starter() {
  return &kx::starter;
}
