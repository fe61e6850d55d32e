/*
 * Finds the function that builds the HTTP server, wraps the result in ConfigServer and runs it as
 * a command. A starter linked into the program wins; otherwise the module is loaded on first need
 * and its outcome kept for the whole process. ConfigServer then forwards its calls to the
 * implementation, which in turn uses push_problem to judge incoming messages.
 */
#include "app/serve_config.h"

#include <signal.h>

#include <mutex>
#include <stdexcept>

#include "app/loaded_module.h"
#include "app/serve_http.h"

namespace kx {

using nlohmann::json;

namespace {

// Initialized as a constant, before dynamic initializers run, so a starter handed over by another
// file's static initializer is not overwritten.
StartConfigServer linked = nullptr;
std::once_flag load_once;
StartConfigServer loaded = nullptr;
std::string load_failure;

}  // namespace

void provide_config_server_starter(StartConfigServer start) {
  linked = start;
}

StartConfigServer config_server_starter(std::string* why) {
  if (linked) return linked;
  // The load is tried once; after a failure later calls return null with the same stored reason.
  std::call_once(load_once, [] {
    const void* entry = enter_module("korvantix_serve.so", "the serve-config module", kServeBuildSymbol,
                                     kServeStarterSymbol, load_failure);
    // The module hands out the address of its starter variable, hence the dereference.
    if (entry) loaded = *static_cast<const StartConfigServer*>(entry);
  });
  if (why) *why = load_failure;
  return loaded;
}

// Returns the first problem found. Each contains test must precede the lookup, because [] on a
// const json requires the key to exist.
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

ConfigServer::ConfigServer(Options options) {
  std::string why;
  StartConfigServer start = config_server_starter(&why);
  if (!start) throw std::runtime_error("serve-config: " + why);
  impl_ = start(std::move(options));
}

// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
ConfigServer::~ConfigServer() = default;

int ConfigServer::port() const {
  return impl_->port();
}

std::string ConfigServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port());
}

std::vector<json> ConfigServer::posts() const {
  return impl_->posts();
}

std::vector<std::string> ConfigServer::requests() const {
  return impl_->requests();
}

void ConfigServer::set_logger(std::function<void(const std::string&)> f) {
  impl_->set_logger(std::move(f));
}

int serve_config_command(const ConfigServer::Options& options, std::ostream& out, std::ostream& err) {
  // Interrupts are waited for below rather than ending the process mid-answer.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked before the server exists, so its threads inherit the mask and a signal stays pending
  // for sigwait instead of ending the process.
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
