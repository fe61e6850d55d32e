/*
 * Turns a GET or a JSON POST into a job that a worker thread carries out with libcurl and the
 * engine's frame then reports. request() queues a job through submit() or, when sending would be
 * useless, has fail_now() put a failed one straight among the finished. work() takes jobs from
 * jobs_ through run() to done_, and advance() empties done_ and calls the callbacks. Both queues,
 * the running count and the next number are touched only under mutex_; stopping_ is atomic because
 * transfers poll it without the lock.
 */
#include "engine/platform/http.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/http_system.h"
#include "engine/platform/platform.h"

namespace kx {

KX_SYSTEM(HttpSystem);

namespace {

std::once_flag g_curl_once;

// libcurl is loaded with the first request, not linked: a run that sends none (a headless
// mission, a scenario) starts without it and the thirty libraries it brings (TLS,
// Kerberos, LDAP, ...). Its functions, found by name in libcurl.so.4:
struct CurlApi {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* c, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* c) = nullptr;
  CURLcode (*easy_getinfo)(CURL* c, CURLINFO info, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode rc) = nullptr;
  void (*easy_cleanup)(CURL* c) = nullptr;
  curl_slist* (*slist_append)(curl_slist* list, const char* line) = nullptr;
  void (*slist_free_all)(curl_slist* list) = nullptr;
  // The function pointers may be called only while this is empty: after a failure some of them are
  // still null.
  std::string error;  // why it could not be loaded ("" when it was)
};

template <class F>
bool find(void* lib, const char* name, F& f, std::string& error) {
  // Only the first missing name is recorded, since a later one must not overwrite the reason.
  f = reinterpret_cast<F>(dlsym(lib, name));
  if (!f && error.empty()) error = std::string("libcurl.so.4 has no ") + name;
  return f != nullptr;
}

// Loaded (and globally initialised) once, by the first request; kept for the process.
const CurlApi& curl() {
  static const CurlApi api = [] {
    CurlApi a;
    // The handle is never closed, because the pointers taken from it are used until the process
    // ends.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = dlerror();
      a.error = std::string("libcurl cannot be loaded: ") + (e ? e : "unknown error");
      return a;
    }
    bool ok = find(lib, "curl_global_init", a.global_init, a.error) &&
              find(lib, "curl_easy_init", a.easy_init, a.error) &&
              find(lib, "curl_easy_setopt", a.easy_setopt, a.error) &&
              find(lib, "curl_easy_perform", a.easy_perform, a.error) &&
              find(lib, "curl_easy_getinfo", a.easy_getinfo, a.error) &&
              find(lib, "curl_easy_strerror", a.easy_strerror, a.error) &&
              find(lib, "curl_easy_cleanup", a.easy_cleanup, a.error) &&
              find(lib, "curl_slist_append", a.slist_append, a.error) &&
              find(lib, "curl_slist_free_all", a.slist_free_all, a.error);
    if (ok && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) a.error = "libcurl could not be initialised";
    if (!a.error.empty()) log_error(a.error);
    return a;
  }();
  return api;
}

bool http_scheme(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// to_string writes six decimals: 15 gives "15.000000", which loses its zeros and then its point to
// become "15"; 2.5 becomes "2.5".
std::string seconds_text(float s) {
  std::string t = std::to_string(s);
  while (t.size() > 1 && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

struct Sink {
  std::string* body;
  size_t max;
  bool over = false;
};

size_t write_body(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  // A chunk is taken whole or not at all: with a limit of 10 and 8 bytes held, 2 more fit and 3
  // end the transfer. `over` lets run() tell this from other write errors.
  if (s->body->size() + len > s->max) {
    s->over = true;
    return 0;  // makes curl stop with a write error
  }
  s->body->append(data, len);
  return len;
}

// Any value but 0 makes curl abort the transfer, which lets the destructor join a worker without
// waiting for a slow server.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

HttpSystem* http_system(const std::string& url) {
  HttpSystem* s = system<HttpSystem>();
  if (!s) log_error("http: no running engine; request to " + url + " not sent");
  return s;
}

uint64_t request(std::string url, std::string body, bool post, HttpCallback done, HttpOptions o) {
  HttpSystem* s = http_system(url);
  if (!s) return 0;
  // Tested before the scheme, so a malformed address reports the network while there is none. The
  // url is copied, not moved, because the message built in the same call reads it too.
  if (!network_reachable())
    return s->fail_now(url, "network unreachable: request to " + url + " not sent", std::move(done),
                       std::move(o));
  if (!http_scheme(url))
    return s->fail_now(url, "not an http or https address: \"" + url + "\"", std::move(done), std::move(o));
  return s->submit(std::move(url), std::move(body), post, std::move(done), std::move(o));
}

}  // namespace

namespace {
float default_timeout = kDefaultHttpTimeout;
}

float http_default_timeout() {
  return default_timeout;
}

void set_http_default_timeout(float seconds) {
  // NaN fails the comparison as well and gives the built-in default.
  default_timeout = seconds > 0 ? seconds : kDefaultHttpTimeout;
}

uint64_t http_get(std::string url, HttpCallback done, HttpOptions options) {
  return request(std::move(url), {}, false, std::move(done), std::move(options));
}

uint64_t http_post_json(std::string url, std::string json, HttpCallback done, HttpOptions options) {
  return request(std::move(url), std::move(json), true, std::move(done), std::move(options));
}

int http_pending() {
  HttpSystem* s = system<HttpSystem>();
  return s ? s->pending() : 0;
}

// ---- the system --------------------------------------------------------------------------

HttpSystem::~HttpSystem() {
  {
    // Set under the lock so that a worker that has just found nothing to do cannot miss the
    // notification before it starts to wait.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

void HttpSystem::start_workers() {
  // Called with mutex_ held, so two first requests cannot both start threads; the new workers wait
  // for that lock until submit() lets it go.
  if (!workers_.empty()) return;
  std::call_once(g_curl_once, [] { curl(); });
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
}

uint64_t HttpSystem::submit(std::string url, std::string post_body, bool post, HttpCallback done,
                            HttpOptions o) {
  // libcurl reads a timeout of 0 as none at all: a request to a server that never answers
  // would hold a worker for ever.
  if (!(o.timeout > 0)) o.timeout = http_default_timeout();
  std::lock_guard lock(mutex_);
  start_workers();
  Job j;
  // Numbers begin at 1 and are shared with fail_now(), which leaves 0 free to mean that no engine
  // runs.
  j.id = next_id_++;
  j.url = std::move(url);
  j.body = std::move(post_body);
  j.post = post;
  j.options = std::move(o);
  j.done = std::move(done);
  uint64_t id = j.id;
  jobs_.push_back(std::move(j));
  wake_.notify_one();
  return id;
}

uint64_t HttpSystem::fail_now(std::string url, std::string error, HttpCallback done, HttpOptions o) {
  std::lock_guard lock(mutex_);
  Job j;
  j.id = next_id_++;
  j.options = std::move(o);
  j.done = std::move(done);
  j.response.url = std::move(url);
  j.response.error = std::move(error);
  uint64_t id = j.id;
  // Skips jobs_, so neither a worker nor libcurl is needed; the callback still waits for
  // advance().
  done_.push_back(std::move(j));
  return id;
}

void HttpSystem::work() {
  for (;;) {
    Job j;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over waiting jobs: those still queued are dropped without a callback.
      if (stopping_) return;
      j = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the same lock as the pop, so pending() sees the job in exactly one place:
      // queued, running or done.
      ++running_;
    }
    // Runs without the lock, since a transfer can last seconds and submit() and advance() must not
    // wait for it.
    run(j);
    std::lock_guard lock(mutex_);
    --running_;
    done_.push_back(std::move(j));
  }
}

void HttpSystem::run(Job& j) {
  HttpResponse& r = j.response;
  r.url = j.url;
  const CurlApi& api = curl();
  if (!api.error.empty()) {
    r.error = "cannot send the request to " + j.url + ": " + api.error;
    return;
  }
  CURL* c = api.easy_init();
  if (!c) {
    r.error = "cannot start a transfer for " + j.url;
    return;
  }
  // Starts empty, so text found here later was written by curl.
  char errbuf[CURL_ERROR_SIZE] = {0};
  Sink sink{&r.body, j.options.max_bytes};
  curl_slist* headers = nullptr;
  for (auto& h : j.options.headers) headers = api.slist_append(headers, h.c_str());
  if (j.post) headers = api.slist_append(headers, "Content-Type: application/json");

  // Loopback is never sent through a proxy (the tests' local servers); otherwise the
  // environment's proxy settings apply.
  std::string no_proxy = "localhost,127.0.0.1,::1";
  // Setting CURLOPT_NOPROXY replaces what curl would read from these variables, so their values
  // are added to the list.
  for (const char* var : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(var); v && *v) no_proxy += std::string(",") + v;

  api.easy_setopt(c, CURLOPT_URL, j.url.c_str());
  // Keeps curl from using signals for timeouts, which is needed with transfers on several threads.
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  api.easy_setopt(c, CURLOPT_NOPROXY, no_proxy.c_str());
  api.easy_setopt(c, CURLOPT_USERAGENT, "korvantix");
  api.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(j.options.timeout * 1000));
  // Refuses a body whose announced length is too great before it is read; write_body() catches one
  // whose length was not announced.
  api.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.options.max_bytes));
  api.easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  api.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  // Without this curl never calls the progress function, and stopping_ would go unnoticed.
  api.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
  api.easy_setopt(c, CURLOPT_XFERINFODATA, &stopping_);
  if (headers) api.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (j.post) {
    api.easy_setopt(c, CURLOPT_POST, 1L);
    // curl keeps this pointer and does not copy the text, so j.body must stay unchanged until the
    // transfer ends. The explicit size lets the body hold zero bytes.
    api.easy_setopt(c, CURLOPT_POSTFIELDS, j.body.c_str());
    api.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
  }

  CURLcode rc = api.easy_perform(c);
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  // The string belongs to the handle, so it is copied before easy_cleanup.
  if (char* ct = nullptr; api.easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct)
    r.content_type = ct;

  std::string limit = std::to_string(j.options.max_bytes);
  // Comes first because a body stopped by write_body() ends in a general write error. Only here is
  // the body cleared; after a timeout the part received stays.
  if (sink.over || rc == CURLE_FILESIZE_EXCEEDED) {
    r.error = "response from " + j.url + " is larger than " + limit + " bytes";
    r.body.clear();
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    r.error = "request to " + j.url + " timed out after " + seconds_text(j.options.timeout) + " s";
  } else if (rc != CURLE_OK) {
    r.error = "request to " + j.url + " failed: " + (errbuf[0] ? errbuf : api.easy_strerror(rc));
  } else if (r.status >= 400) {
    r.error = "request to " + j.url + " answered HTTP " + std::to_string(r.status);
  } else {
    r.ok = true;
  }
  // Freed only after the transfer, as curl uses the list without copying it.
  api.slist_free_all(headers);
  api.easy_cleanup(c);
}

void HttpSystem::advance(float) {
  std::deque<Job> ready;
  {
    std::lock_guard lock(mutex_);
    // Taken out in one swap so that callbacks run without the lock: one that starts another
    // request locks mutex_ again and would otherwise deadlock. A result added meanwhile waits for
    // the next call.
    ready.swap(done_);
  }
  for (Job& j : ready) {
    if (!j.response.ok) log_warning("http: " + j.response.error);
    // Looked at just before each callback, so an owner destroyed by an earlier callback in this
    // loop is noticed too. An empty handle without an anchor does not drop the callback.
    bool owner_gone = j.options.owner.anchor() && (!j.options.owner || j.options.owner->destroying());
    if (owner_gone || !j.done) continue;
    try {
      j.done(j.response);
    } catch (const std::exception& e) {
      // Caught for each job, so that the results after it are still delivered.
      log_error("http: the callback for " + j.response.url + " failed: " + e.what());
    }
  }
}

int HttpSystem::pending() const {
  std::lock_guard lock(mutex_);
  // Results that advance() has already swapped out are not counted, even while their callbacks are
  // still to run.
  return static_cast<int>(jobs_.size() + done_.size()) + running_;
}

int HttpSystem::ready() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(done_.size());
}

}  // namespace kx
