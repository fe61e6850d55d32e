// HTTP requests on libcurl: GET of text or bytes and POST of JSON.
//
// Requests run on worker threads; their results are delivered on the main thread, in the
// engine's frame (step 4), in the order they finished: a callback never runs inside the
// call that starts the request, nor between frames on another thread.
//
//   kx::http_get(url, [this](const kx::HttpResponse& r) { if (r.ok) parse(r.body); },
//                {.timeout = 10, .owner = &object()});
//
// Failures are delivered the same way, with `ok` false and `error` saying why: the
// network is unreachable (network_reachable() is false: the request is never sent), the
// address is not http or https, the time ran out, the body passed `max_bytes`, a
// transfer error, or an HTTP status of 400 or above (the body is still kept).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/handle.h"

// The options below are meant to be written with designated initializers naming only
// what differs from the defaults.

namespace kx {

class Object;

struct HttpResponse {
  std::string url;
  bool ok = false;   // the transfer completed with a status below 400
  long status = 0;   // the HTTP status; 0 when no response arrived
  std::string body;  // text, or bytes for pictures
  std::string content_type;
  std::string error;  // empty when ok
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
  }
};

struct HttpOptions {
  // Seconds for the whole request, connecting included; 0 or less (or NaN) means the
  // default timeout below, never "no limit".
  float timeout = 0;
  size_t max_bytes = 16u << 20;      // a longer body fails the request
  std::vector<std::string> headers;  // extra "Name: value" lines
  // When set, the callback is dropped if this object is destroyed (or being destroyed)
  // before delivery.
  Handle<Object> owner;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Each returns the request's number (0 when no engine runs: then nothing is delivered).
uint64_t http_get(std::string url, HttpCallback done, HttpOptions options = {});
uint64_t http_post_json(std::string url, std::string json, HttpCallback done, HttpOptions options = {});

// Requests started and not yet delivered.
int http_pending();

// The timeout of requests that give none: 15 s unless set. A value of 0 or less puts back
// the 15 s. Applies to requests started afterwards.
inline constexpr float kDefaultHttpTimeout = 15;
float http_default_timeout();
void set_http_default_timeout(float seconds);

}  // namespace kx
