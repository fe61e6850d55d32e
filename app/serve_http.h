// serve-config's HTTP side: the server of app/serve_config.h on cpp-httplib
// (app/serve_http.cpp). The executable is not linked with it: it and the libraries it
// brings (cpp-httplib with OpenSSL, zlib and Brotli, which OpenSSL sets up as the process
// starts) are a module of their own, korvantix_serve.so beside the executable, loaded the
// first time a folder is served (the serve-config command, a scenario's serve-config line).
// Programs that link app/serve_http.cpp themselves (tests, benchmarks: kx_link_modules adds
// it) hand its starter over at start-up; then nothing is loaded.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/serve_config.h"

namespace kx {

struct ConfigServer::Impl {
  virtual ~Impl() = default;  // stops and waits for the server's threads
  virtual int port() const = 0;
  virtual std::vector<nlohmann::json> posts() const = 0;
  virtual std::vector<std::string> requests() const = 0;
  virtual void set_logger(std::function<void(const std::string&)> f) = 0;
};

// Starts serving as ConfigServer's constructor says (throws std::runtime_error).
using StartConfigServer = std::unique_ptr<ConfigServer::Impl> (*)(ConfigServer::Options options);

// The starter: the one this program links, else the module's, loaded from beside the
// executable (once). Null when it cannot be had, with the reason in `why`.
StartConfigServer config_server_starter(std::string* why = nullptr);

// For app/serve_http.cpp linked into a program: its starter.
void provide_config_server_starter(StartConfigServer start);

// The module's entry point (returning its StartConfigServer) and its stamp, by the names
// they are looked up with.
inline constexpr const char* kServeStarterSymbol = "korvantix_serve_starter";
inline constexpr const char* kServeBuildSymbol = "korvantix_serve_build";

}  // namespace kx
