// Push notifications: the client of a push service that delivers a message to this device
// at a given time. The game starts the client with the service's application id, asks for
// this device's ids, posts messages for itself and hears when the player opens one.
//
//   auto* push = kx::system<kx::PushClient>();
//   push->start(app_id, sender_id);
//   push->set_opened_handler([](const kx::PushNotification& n) { ... n.data ... });
//   push->ids([](std::string user_id, std::string token) { ... });
//   push->post(message, on_posted, on_failed);
//
// The service: messages are posted as JSON over HTTP to the address that the setting
// "push_endpoint" names, with the application id added under "app_id"; any 2xx answer is
// success (its JSON, when it has one, is handed to `posted`; an "id" in it names the
// message). Without an endpoint the client cannot register with a service, so the device
// has no push token.
//
// This device: its push user id is made once, at random, and kept in the data directory's
// "services" store (data_store) under "push.user_id", so it stays the same from run to run.
// The push token is present while the client runs with an application id and an endpoint
// is set.
//
// The tray: a message posted for this device (its "include_player_ids" holds this user id)
// waits in the tray, kept in the same store, until the player opens it or the game clears
// the tray. The service delivers each at its "send_after" time; a desktop has no
// notification centre, so the command line (play --open-reminder) and scenarios open one
// from the tray directly. An opened message goes to the opened handler once the client has
// started (one opened at launch waits for the start) and leaves the tray then; until it
// has been handed over it stays in the tray, so a run that never starts the client loses
// nothing. A message is handed over only once.
//
// Callbacks run on the main thread in the frame, never inside the call that asked.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"

namespace kx {

struct PushNotification {
  std::string id;
  std::string text;     // "contents" / "en"
  nlohmann::json data;  // "data", or an empty object
  std::string send_after;
};

class PushClient : public System {
 public:
  // Starts the client; later calls change nothing. An empty application id is refused.
  void start(std::string app_id, std::string sender_id);
  bool started() const { return started_; }
  void set_opened_handler(std::function<void(const PushNotification&)> f);
  void set_received_handler(std::function<void(const PushNotification&)> f);
  // Whether messages that arrive while the game is in front show as ordinary notifications
  // (true) or only reach the received handler (false).
  void set_in_focus_display(bool as_notification) { in_focus_display_ = as_notification; }
  bool in_focus_display() const { return in_focus_display_; }
  // "subscribed", "no endpoint" or "not started".
  std::string subscription_state() const;

  // This device's user id and push token ("" when there is none), on a later frame.
  void ids(std::function<void(const std::string& user_id, const std::string& push_token)> done);
  // Posts a message; exactly one of `posted` and `failed` runs, on a later frame.
  void post(nlohmann::json message, std::function<void(const nlohmann::json& answer)> posted,
            std::function<void(const std::string& error)> failed);
  // Empties this game's tray.
  void clear_tray();

  // ---- the device side ----
  std::vector<PushNotification> tray();
  // Opens the message with `id`, or the newest when `id` is empty. False when the tray
  // holds no such message, or it is already being opened; `why` then says so.
  bool open(std::string_view id, std::string* why = nullptr);
  // This device's push user id (made on first use).
  std::string user_id();

  void advance(float dt) override;

 private:
  void save_tray(const std::vector<PushNotification>& t);
  void deliver_opened();

  bool started_ = false;
  std::string app_id_, sender_id_;
  bool in_focus_display_ = true;
  std::function<void(const PushNotification&)> opened_, received_;
  std::vector<PushNotification> opened_waiting_;
  std::vector<std::function<void()>> later_;
};

}  // namespace kx
