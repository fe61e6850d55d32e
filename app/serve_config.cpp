#include "app/serve_config.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kx {

using nlohmann::json;

struct ConfigServer::Impl {
  Options options;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<json> posts;
  std::vector<std::string> requests;
  std::function<void(const std::string&)> logger;

  // Waits `delay` seconds, in short naps so that stopping is not held up.
  void nap() {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.delay);
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

std::string ConfigServer::push_problem(const json& m) {
  if (!m.is_object()) return "a push message is a JSON object";
  if (!m.contains("contents") || !m["contents"].is_object() || !m["contents"].contains("en") ||
      !m["contents"]["en"].is_string())
    return "\"contents\" must be an object with the text \"en\"";
  if (!m.contains("include_player_ids") || !m["include_player_ids"].is_array() ||
      m["include_player_ids"].empty())
    return "\"include_player_ids\" must be a non-empty list";
  for (const json& id : m["include_player_ids"])
    if (!id.is_string()) return "\"include_player_ids\" must hold texts";
  if (!m.contains("send_after") || !m["send_after"].is_string()) return "\"send_after\" must be a text";
  if (m.contains("data") && !m["data"].is_object()) return "\"data\" must be an object";
  return {};
}

ConfigServer::ConfigServer(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& im = *impl_;
  im.options = std::move(options);
  std::error_code ec;
  if (!std::filesystem::is_directory(im.options.folder, ec))
    throw std::runtime_error("serve-config: \"" + im.options.folder + "\" is not a folder");
  if (!im.server.set_mount_point("/", im.options.folder))
    throw std::runtime_error("serve-config: cannot serve \"" + im.options.folder + "\"");
  im.server.set_file_extension_and_mimetype_mapping("xml", "application/xml");

  Impl* p = &im;
  im.server.set_pre_routing_handler([p](const httplib::Request& req, httplib::Response&) {
    {
      std::lock_guard lock(p->mutex);
      p->requests.push_back(req.method + " " + req.path);
    }
    if (p->options.delay > 0) p->nap();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  im.server.Post("/push", [p](const httplib::Request& req, httplib::Response& res) {
    json m = json::parse(req.body, nullptr, false);
    std::string problem = m.is_discarded() ? "the body is not JSON" : push_problem(m);
    if (!problem.empty()) {
      res.status = 400;
      res.set_content(json{{"errors", {problem}}}.dump(), "application/json");
      return;
    }
    std::string id;
    {
      std::lock_guard lock(p->mutex);
      p->posts.push_back(m);
      id = "reminder-" + std::to_string(p->posts.size());
      if (!p->options.record.empty()) {
        std::ofstream out(p->options.record, std::ios::app);
        out << m.dump() << "\n";
      }
    }
    res.set_content(json{{"id", id}, {"recipients", 1}}.dump(), "application/json");
  });
  im.server.Get("/push/posts", [p](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(p->mutex);
    res.set_content(json(p->posts).dump(), "application/json");
  });
  im.server.set_logger([p](const httplib::Request& req, const httplib::Response& res) {
    std::function<void(const std::string&)> log;
    {
      std::lock_guard lock(p->mutex);
      log = p->logger;
    }
    if (log) log(req.method + " " + req.path + " " + std::to_string(res.status));
  });

  if (im.options.port == 0) {
    im.port = im.server.bind_to_any_port("127.0.0.1");
    if (im.port <= 0) throw std::runtime_error("serve-config: no free port on 127.0.0.1");
  } else {
    if (!im.server.bind_to_port("127.0.0.1", im.options.port))
      throw std::runtime_error("serve-config: cannot listen on 127.0.0.1:" + std::to_string(im.options.port) +
                               " (taken?)");
    im.port = im.options.port;
  }
  im.thread = std::thread([p] { p->server.listen_after_bind(); });
  // Until it runs, a stop would be missed and the destructor would wait forever.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!im.server.is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ConfigServer::~ConfigServer() {
  impl_->stopping = true;
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int ConfigServer::port() const {
  return impl_->port;
}

std::string ConfigServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<json> ConfigServer::posts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->posts;
}

std::vector<std::string> ConfigServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void ConfigServer::set_logger(std::function<void(const std::string&)> f) {
  std::lock_guard lock(impl_->mutex);
  impl_->logger = std::move(f);
}

int serve_config_command(const ConfigServer::Options& options, std::ostream& out, std::ostream& err) {
  // Interrupts are waited for below rather than ending the process mid-answer.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::mutex out_mutex;  // outlives the server, whose threads print
  try {
    ConfigServer server(options);
    server.set_logger([&](const std::string& line) {
      std::lock_guard lock(out_mutex);
      out << line << std::endl;
    });
    {
      std::lock_guard lock(out_mutex);
      out << "serving " << options.folder << " at " << server.url() << "\n"
          << "push posts go to " << server.push_url() << " (recorded at " << server.url() << "/push/posts)\n"
          << "play with: korvantix play --set config_host=" << server.url()
          << " --set push_endpoint=" << server.push_url() << "\n"
          << "Ctrl-C stops" << std::endl;
    }
    int sig = 0;
    sigwait(&stop, &sig);
    server.set_logger(nullptr);
    out << "stopped; " << server.posts().size() << " push post(s) recorded" << std::endl;
  } catch (const std::exception& e) {
    err << "korvantix: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kx
