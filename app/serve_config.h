// serve-config: a folder of configuration documents and pictures served over HTTP on the
// loopback address, and a push endpoint that records what is posted to it, so that a
// player or a test can run the game's whole remote flow on one machine.
//
//   korvantix serve-config content/config [--port N] [--delay SECONDS] [--record-posts FILE]
//   korvantix play --set config_host=http://127.0.0.1:N --set push_endpoint=http://127.0.0.1:N/push
//
// Routes (127.0.0.1 only):
//   GET  /<path>        the file at <path> under the folder (no listings, nothing outside it)
//   POST /push          a push message: a JSON object with "contents" {"en": text},
//                       "include_player_ids" (a non-empty list of texts) and "send_after"
//                       (text); "data" is optional. Recorded and answered
//                       {"id": "reminder-N", "recipients": 1}; anything else is answered
//                       400 with {"errors": [what is wrong]}.
//   GET  /push/posts    every recorded post, as a JSON array, oldest first
// With a delay every answer waits that long first (a slow host); with a record file each
// post is appended to it as one line of JSON.
#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kx {

class ConfigServer {
 public:
  struct Options {
    std::string folder;
    int port = 0;        // 0: a free port
    double delay = 0;    // seconds before every answer
    std::string record;  // a file each post is appended to, or ""
  };

  // Starts serving; throws std::runtime_error saying what is wrong (no such folder, the
  // port is taken).
  explicit ConfigServer(Options options);
  ~ConfigServer();  // stops and waits for the server's threads
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  int port() const;
  std::string url() const;  // "http://127.0.0.1:N"
  std::string push_url() const { return url() + "/push"; }
  std::vector<nlohmann::json> posts() const;
  // Called on the server's thread for every request once it has been answered:
  // "GET /path 200".
  void set_logger(std::function<void(const std::string&)> f);
  // Every request so far ("GET /path"), oldest first, each recorded before it is answered:
  // a client that has its answer finds its request here.
  std::vector<std::string> requests() const;

  // What is wrong with a push message, or empty.
  static std::string push_problem(const nlohmann::json& message);

  // The server itself, on the HTTP library (app/serve_http.h).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The command: serves until interrupted (Ctrl-C); returns the exit status.
int serve_config_command(const ConfigServer::Options& options, std::ostream& out, std::ostream& err);

}  // namespace kx
