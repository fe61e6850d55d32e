/*
 * Posts push messages to the endpoint from the settings and keeps those addressed to this player
 * in a tray in the services store. Opening a reminder only queues it; `advance` hands it to the
 * opened handler once the client has started and a handler is set. The tray is read from the store
 * and written back whole at each change, so no copy in memory can go stale.
 */
#include "engine/services/push.h"

#include <algorithm>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/http.h"
#include "engine/platform/settings.h"
#include "engine/services/services_store.h"
#include "engine/store/store.h"

namespace kx {

KX_SYSTEM(PushClient);

namespace {

using nlohmann::json;

constexpr const char* kUserIdKey = "push.user_id";
constexpr const char* kTrayKey = "push.tray";
// A push service answers a post with a few fields; anything longer is not its answer.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr float kPostTimeout = 10;

// 32 hexadecimal digits of 4 bits each give 128 bits, enough to make a collision between ids very
// unlikely.
std::string random_id() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
  return id;
}

json to_json(const PushNotification& n) {
  return {{"id", n.id}, {"text", n.text}, {"data", n.data}, {"send_after", n.send_after}};
}

}  // namespace

// The id is made on first use and then kept, so later runs find the same one. `post` compares
// recipients with it.
std::string PushClient::user_id() {
  Store& s = services_store();
  std::string id = s.get_string(kUserIdKey);
  if (id.empty()) {
    id = random_id();
    s.set_string(kUserIdKey, id);
  }
  return id;
}

// The first successful start wins and later calls are ignored. An empty application id leaves the
// client unstarted, so a later call can still succeed.
void PushClient::start(std::string app_id, std::string sender_id) {
  if (started_) return;
  if (app_id.empty()) {
    log_error("push: cannot start without an application id");
    return;
  }
  started_ = true;
  app_id_ = std::move(app_id);
  sender_id_ = std::move(sender_id);
  log_info("push: client started, " + subscription_state());
}

// The setting is read on each call, so the state follows a change of endpoint without a restart.
std::string PushClient::subscription_state() const {
  if (!started_) return "not started";
  return setting("push_endpoint").empty() ? "no endpoint" : "subscribed";
}

void PushClient::set_opened_handler(std::function<void(const PushNotification&)> f) {
  opened_ = std::move(f);
}

void PushClient::set_received_handler(std::function<void(const PushNotification&)> f) {
  received_ = std::move(f);
}

// User id and token are fixed at the time of the call, even though `done` runs later. Without a
// subscription the token is empty.
void PushClient::ids(std::function<void(const std::string&, const std::string&)> done) {
  std::string user = user_id();
  std::string token = subscription_state() == "subscribed" ? "token-" + user : "";
  later_.push_back([done = std::move(done), user, token] { done(user, token); });
}

void PushClient::post(json message, std::function<void(const json&)> posted,
                      std::function<void(const std::string&)> failed) {
  std::string endpoint = setting("push_endpoint");
  if (!started_ || endpoint.empty()) {
    std::string why = started_ ? "no push endpoint is set" : "the push client has not started";
    // Queued rather than called here, so `failed` does not run inside `post` when nothing could be
    // sent.
    later_.push_back([failed = std::move(failed), why] { failed(why); });
    return;
  }
  // Overwrites an "app_id" the caller may have set, so a message goes out under the id given to
  // `start`.
  message["app_id"] = app_id_;
  // The tray entry is prepared before sending, because the answer supplies at most its id. Missing
  // or mistyped fields are left empty instead of failing the post.
  PushNotification n;
  if (message.contains("contents") && message["contents"].is_object() && message["contents"].contains("en") &&
      message["contents"]["en"].is_string())
    n.text = message["contents"]["en"].get<std::string>();
  n.data = message.contains("data") && message["data"].is_object() ? message["data"] : json::object();
  if (message.contains("send_after") && message["send_after"].is_string())
    n.send_after = message["send_after"].get<std::string>();
  // Only a message that lists this player's own id among its recipients enters the local tray;
  // others are just posted.
  bool for_me = false;
  std::string me = user_id();
  if (message.contains("include_player_ids") && message["include_player_ids"].is_array())
    for (const json& p : message["include_player_ids"])
      if (p.is_string() && p.get<std::string>() == me) for_me = true;

  http_post_json(endpoint, message.dump(),
                 [this, n, for_me, posted = std::move(posted),
                  failed = std::move(failed)](const HttpResponse& r) mutable {
                   if (!r.ok) {
                     failed(r.error);
                     return;
                   }
                   // Parsing without exceptions gives a discarded value on bad text. That, or
                   // anything but an object, becomes an empty object, so a successful request
                   // still reaches `posted`.
                   json answer = json::parse(r.body, nullptr, false);
                   if (answer.is_discarded() || !answer.is_object()) answer = json::object();
                   if (answer.contains("id") && answer["id"].is_string())
                     n.id = answer["id"].get<std::string>();
                   // `open` and `deliver_opened` find entries by id, so one is made up when the
                   // service gave none.
                   if (n.id.empty()) n.id = random_id();
                   if (for_me) {
                     // Read now, not when the message was sent, since the tray may have changed
                     // while the request was under way.
                     auto t = tray();
                     t.push_back(n);
                     save_tray(t);
                   }
                   posted(answer);
                 },
                 {.timeout = kPostTimeout, .max_bytes = kMaxAnswerBytes});
}

std::vector<PushNotification> PushClient::tray() {
  std::vector<PushNotification> out;
  std::string text = services_store().get_string(kTrayKey);
  if (text.empty()) return out;
  json doc = json::parse(text, nullptr, false);
  // Also catches unparsable text, since a discarded value is not an array. The stored text stays
  // until the next `save_tray` replaces it.
  if (!doc.is_array()) {
    log_error("push: the tray kept in " + services_store().path() + " is not a list; it is read as empty");
    return out;
  }
  for (const json& j : doc) {
    if (!j.is_object()) continue;
    PushNotification n;
    n.id = j.value("id", "");
    n.text = j.value("text", "");
    n.data = j.contains("data") && j["data"].is_object() ? j["data"] : json::object();
    n.send_after = j.value("send_after", "");
    out.push_back(std::move(n));
  }
  return out;
}

void PushClient::save_tray(const std::vector<PushNotification>& t) {
  json doc = json::array();
  for (const auto& n : t) doc.push_back(to_json(n));
  services_store().set_string(kTrayKey, doc.dump());
}

void PushClient::clear_tray() {
  save_tray({});
}

// Only checks and queues. The entry stays in the tray until `deliver_opened` removes it, and `why`
// may be null.
bool PushClient::open(std::string_view id, std::string* why) {
  auto t = tray();
  if (t.empty()) {
    if (why) *why = "the tray holds no reminder";
    return false;
  }
  // New entries are appended, so without an id the last one, the newest, is opened. The test for
  // an empty tray above keeps `end() - 1` valid.
  auto it = t.end() - 1;
  if (!id.empty()) {
    it = std::find_if(t.begin(), t.end(), [&](const PushNotification& n) { return n.id == id; });
    if (it == t.end()) {
      if (why) *why = "the tray holds no reminder \"" + std::string(id) + "\"";
      return false;
    }
  }
  // The entry is still in the tray while it waits, so a second tap would find it again; this keeps
  // it from being queued twice.
  for (const auto& w : opened_waiting_)
    if (w.id == it->id) {
      if (why) *why = "the reminder \"" + w.id + "\" is already being opened";
      return false;
    }
  opened_waiting_.push_back(*it);
  return true;
}

// Until the client has started and a handler is set, opened reminders stay queued, so one opened
// early is not lost.
void PushClient::deliver_opened() {
  if (!started_ || !opened_ || opened_waiting_.empty()) return;
  auto waiting = std::move(opened_waiting_);
  // Emptied before the handlers run, so a reminder opened from inside a handler waits for the next
  // frame.
  opened_waiting_.clear();
  for (const auto& n : waiting) {
    // Out of the tray first: a handler that clears the tray or opens another finds it gone.
    auto t = tray();
    auto it = std::find_if(t.begin(), t.end(), [&](const PushNotification& m) { return m.id == n.id; });
    if (it == t.end()) continue;  // cleared meanwhile: it was handed over before
    t.erase(it);
    save_tray(t);
    opened_(n);
  }
}

void PushClient::advance(float) {
  // Callbacks queued by these callbacks run next frame. Delivery comes afterwards, so a handler
  // set or a reminder opened by a callback already counts in this frame.
  auto now = std::move(later_);
  later_.clear();
  for (auto& f : now) f();
  deliver_opened();
}

}  // namespace kx
