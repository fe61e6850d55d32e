/*
 * Works out how many reminders are still to be posted and posts them one after another, each
 * starting the next from its success callback. initPushLocally starts the push client and then
 * calls GetTimeNSetNotification, which sets the shared times lasttime and currentTime and calls
 * SetNotification. Poststep moves lasttime on after each success, and the end of the chain stores
 * it as the base for the next start. The shared times must therefore be set before SetNotification
 * runs, as its callbacks read them later.
 */
#include "game/services/NotificationController.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/store/store.h"
#include "game/services/AdCallbacks.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"
#include "game/services/XMLReader.h"

namespace {

using Clock = std::chrono::system_clock;

// Takes fractions of an hour and cuts the result to whole clock ticks.
Clock::duration Hours(double h) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::ratio<3600>>(h));
}

// Keeps the sign, so a time already past gives a negative number of hours.
double Inhours(Clock::duration d) {
  return std::chrono::duration<double, std::ratio<3600>>(d).count();
}

kx::PushClient* Push() {
  kx::PushClient* p = kx::system<kx::PushClient>();
  if (!p) kx::log_error("NotificationController: no push client runs");
  return p;
}

}  // namespace

// ---- date and time forms -------------------------------------------------------------------

std::string NotificationController::Generaltext(Time t) {
  std::time_t s = Clock::to_time_t(t);
  std::tm local{};
  localtime_r(&s, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

// The whole text must match, since strptime returns the first character it did not read and
// anything left over is refused.
std::optional<NotificationController::Time> NotificationController::Readgeneral(const std::string& text) {
  std::tm local{};
  const char* end = strptime(text.c_str(), "%m/%d/%Y %H:%M:%S", &local);
  if (!end || *end != '\0') return std::nullopt;
  // The text does not say whether summer time applies; -1 makes mktime work it out for that date
  // instead of assuming winter time.
  local.tm_isdst = -1;
  std::time_t s = std::mktime(&local);
  if (s == static_cast<std::time_t>(-1)) return std::nullopt;
  return Clock::from_time_t(s);
}

std::string NotificationController::Universaltext(Time t) {
  std::time_t s = Clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char buf[96];
  std::strftime(buf, sizeof buf, "%A, %d %B %Y %H:%M:%S", &utc);
  return buf;
}

// Out-of-range category numbers also end at the action setting, because the cast value then
// matches no case.
const char* NotificationController::Appidsetting(int game_category) {
  using G = AdManager::GameCategory;
  switch (static_cast<G>(game_category)) {
    case G::Casual:
      return "push_app_id.casual";
    case G::Driving:
      return "push_app_id.driving";
    case G::Match3:
      return "push_app_id.match3";
    case G::Racing:
      return "push_app_id.racing";
    case G::Simulation:
      return "push_app_id.simulation";
    case G::Action:
    case G::Tapping:
    case G::Other:
      break;
  }
  return "push_app_id.action";
}

// ---- the push client -----------------------------------------------------------------------

void NotificationController::on_create() {
  Serviceshelpers::Claiminstance(instance, *this);
}

// Splits at the first underscore only: "abc_12_3" gives the application id "abc" and the sender
// "12_3". Without an underscore the whole text is the application id and the sender is empty.
void NotificationController::Setpushids(const std::string& joined) {
  size_t at = joined.find('_');
  PushAppID = joined.substr(0, at);
  PushSenderID = at == std::string::npos ? "" : joined.substr(at + 1);
}

void NotificationController::initPushLocally() {
  kx::PushClient* push = Push();
  if (!push) return;
  // An id from the remote documents goes before the built-in setting, so Setpushids has to run
  // before this method to have an effect.
  std::string app_id = PushAppID;
  if (app_id.empty()) {
    int category = AdManager::instance ? static_cast<int>(AdManager::instance->Game_Category) : 2;
    const char* name = Appidsetting(category);
    app_id = kx::setting(name);
    if (app_id.empty()) {
      kx::log_error(std::string("NotificationController: no push application id (setting ") + name +
                    "); no reminder is scheduled");
      return;
    }
  }
  // The handlers stay with the push client, so they hold a handle and do nothing once this
  // component is gone.
  kx::Handle<NotificationController> self(this);
  push->start(app_id, PushSenderID);
  push->set_opened_handler([self](const kx::PushNotification& n) {
    if (self) self->HandleNotificationOpened(n);
  });
  push->set_received_handler([self](const kx::PushNotification& n) {
    if (self) self->HandleNotificationReceived(n);
  });
  push->set_in_focus_display(true);
  kx::log_info("NotificationController: subscription " + push->subscription_state());
  GetTimeNSetNotification();
}

// ---- scheduling ----------------------------------------------------------------------------

void NotificationController::Storelasttime() {
  kx::prefs().set_string(keyy, Generaltext(lasttime));
}

// Sets the base to now, which puts the first reminder `duration` hours ahead. It does not store
// the base; that is left to the caller or to the end of the posting chain.
void NotificationController::Schedulefromnow(Time now) {
  NoOfNotificationsToSet = TotalNotivationsCount;
  lasttime = currentTime = now;
  SetNotification(TotalNotivationsCount);
}

void NotificationController::GetTimeNSetNotification() {
  const int D = duration, N = TotalNotivationsCount;
  kx::Store& store = kx::prefs();
  Time now = kx::wall_clock_now();
  if (!store.has("firstTime")) {
    store.set_string("firstTime", "false");
    Schedulefromnow(now);
    // Stores a base even if no post completes, as when the device has no token, so the next start
    // finds a readable time.
    Storelasttime();
    return;
  }
  currentTime = now;
  std::string stored_text = store.get_string(keyy);
  std::optional<Time> stored = Readgeneral(stored_text);
  if (!stored) {
    kx::log_error(store.path() + ": \"" + keyy + "\" holds \"" + stored_text +
                  "\", not a date and time (MM/dd/yyyy HH:mm:ss); a reminder is scheduled from now");
    Schedulefromnow(now);
    return;
  }
  lasttime = *stored;
  // Hours from now to the stored base, which after a successful chain is the time of its last
  // reminder. Above one duration, the chain is topped up; at 0 or below, it starts afresh; in
  // between, a reminder is still pending and nothing is posted.
  double h = Inhours(*stored - now);
  if (D > 0 && h / D > 1) {
    // Example with D = 48, N = 3 and a base 94 hours ahead: r = 94, extra = 48 - 46 = 2 and n =
    // (144 - 94) / 48 = 1. One reminder is missing, and lasttime becomes now + 48 * 2 - 2 = 94
    // hours ahead, so the new one falls at 142 hours.
    long long r = static_cast<long long>(std::nearbyint(h));
    long long extra = r % D != 0 ? D - r % D : 0;
    long long n = (static_cast<long long>(N) * D - static_cast<long long>(h)) / D;
    // A base further ahead than N durations, for example after the clock was set back, gives a
    // negative n; the clamp turns it into 0 and nothing is posted.
    NoOfNotificationsToSet = static_cast<int>(std::clamp<long long>(n, 0, N));
    lasttime = now + Hours(static_cast<double>(D) * (N - NoOfNotificationsToSet)) -
               Hours(static_cast<double>(extra));
    kx::log_info("extraTime=" + std::to_string(extra));
    SetNotification(NoOfNotificationsToSet);
  } else if (h <= 0) {
    Schedulefromnow(now);
  }
}

void NotificationController::SetNotification(int NotificationsCount) {
  if (NotificationsCount <= 0) return;
  kx::PushClient* push = Push();
  if (!push) return;
  kx::Handle<NotificationController> self(this);
  // The ids arrive through a callback, so the message is put together there, from the state at
  // that moment.
  push->ids([self, NotificationsCount](const std::string& user_id, const std::string& token) {
    if (!self) return;
    if (token.empty()) {
      kx::log_info("Error Device not recognised");
      return;
    }
    NotificationController& c = *self;
    // Each reminder is placed one duration after lasttime, which Poststep moves on between posts.
    // With 48 hours and a count of 2 they fall 48 and 96 hours after the base.
    c.nextTime = lasttime + Hours(c.duration);
    double hours = Inhours(c.nextTime - currentTime);
    // The index is read back from the store for each post, so the cycle goes on where the last run
    // left it.
    c.NotificationIndex = kx::prefs().get_int("LastUsedNotificationID", 0);
    if (c.LocalNotifications.empty()) {
      kx::log_error(c.object().path() +
                    ":NotificationController.LocalNotifications is empty; no reminder posted");
      return;
    }
    if (c.NotificationIndex < 0 || c.NotificationIndex >= static_cast<int>(c.LocalNotifications.size()))
      c.NotificationIndex = 0;
    size_t i = static_cast<size_t>(c.NotificationIndex);
    // The only recipient is this device's own id. Adding the hours back to currentTime gives
    // nextTime again, now written as UTC.
    nlohmann::json message = {
        {"contents", {{"en", c.LocalNotifications[i]}}},
        {"include_player_ids", nlohmann::json::array({user_id})},
        {"send_after", Universaltext(currentTime + Hours(hours))},
    };
    // The reward lists run parallel to LocalNotifications by index; a message past the end of
    // RewardTypeList has no reward. The amount travels as text, which HandleNotificationOpened
    // reads back.
    bool coins = i < c.RewardTypeList.size() && c.RewardTypeList[i] == RewardType::Coins;
    if (coins && i < c.RewardCoins.size())
      message["data"] = {{"coins", std::to_string(c.RewardCoins[i])}};
    else if (coins)
      kx::log_error(c.object().path() + ":NotificationController.RewardCoins has no amount for message " +
                    std::to_string(i) + "; it is posted without a reward");
    kx::PushClient* push = Push();
    if (!push) return;
    // A failed post ends the chain and stores lasttime, still the time of the last reminder that
    // was accepted, or the starting base if none was. A later start then works from there.
    push->post(
        std::move(message),
        [self, NotificationsCount](const nlohmann::json&) {
          if (self) self->Poststep(NotificationsCount);
        },
        [self](const std::string& error) {
          kx::log_info("Notification Falied to post");
          kx::log_warning("NotificationController: " + error);
          if (self) self->Storelasttime();
        });
  });
}

// nextTime must become lasttime before the next SetNotification, or that reminder would get the
// same time as this one. The base is stored only when the count reaches 0, so a chain of 3 writes
// it once.
void NotificationController::Poststep(int count) {
  GoToNextNotification();
  lasttime = nextTime;
  count -= 1;
  kx::log_info("Notification Posted Successful NotificationCount=" + std::to_string(count));
  if (count > 0)
    SetNotification(count);
  else
    Storelasttime();
}

// Wraps to 0 after the last message, so three messages run 0, 1, 2, 0. The new index is stored at
// once and survives a restart in mid-chain.
void NotificationController::GoToNextNotification() {
  NotificationIndex += 1;
  if (NotificationIndex >= static_cast<int>(LocalNotifications.size())) NotificationIndex = 0;
  kx::prefs().set_int("LastUsedNotificationID", NotificationIndex);
}

// ---- opened and received -------------------------------------------------------------------

void NotificationController::HandleNotificationOpened(const kx::PushNotification& result) {
  // The amount may come as text or as a whole number; a number is checked against the 32-bit range
  // before the cast, so it cannot wrap into another amount.
  if (result.data.is_object() && result.data.contains("coins")) {
    const nlohmann::json& v = result.data["coins"];
    std::optional<int> coins;
    if (v.is_string())
      coins = XMLReader::Parseint(v.get<std::string>());
    else if (v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX)
      coins = static_cast<int>(v.get<long long>());
    if (coins && *coins > 0) {
      kx::log_info("coinsValue=" + std::to_string(*coins));
      if (AdCallbacks* cb = AdCallbacks::instance.get())
        cb->AddCoins(*coins, AdManager::RewardDescType::WatchVideo, AdManager::RewardType::Coins);
    } else {
      kx::log_warning("NotificationController: reminder " + result.id + " carries coins " + v.dump() +
                      ", not a positive whole number; nothing paid");
    }
  }
  // The tray is cleared whether or not the reminder carried coins.
  if (kx::PushClient* push = Push()) push->clear_tray();
}

void NotificationController::HandleNotificationReceived(const kx::PushNotification& notification) {
  kx::log_info("NotificationController: reminder received: " + notification.text);
}

KX_ENUM(NotificationController::RewardType, "None", "Coins");

KX_COMPONENT(NotificationController) {
  t.static_field("instance", &NotificationController::instance);
  t.static_field("keyy", &NotificationController::keyy);
  t.field("LocalNotifications", &NotificationController::LocalNotifications);
  t.field("RewardTypeList", &NotificationController::RewardTypeList);
  t.field("RewardCoins", &NotificationController::RewardCoins);
  t.field("duration", &NotificationController::duration);
  t.field("PushAppID", &NotificationController::PushAppID);
  t.field("PushSenderID", &NotificationController::PushSenderID);
  t.field("NotificationIndex", &NotificationController::NotificationIndex);
  t.field("NoOfNotificationsToSet", &NotificationController::NoOfNotificationsToSet);
  t.field("TotalNotivationsCount", &NotificationController::TotalNotivationsCount);
  // lasttime is static, so the getter ignores the component it is given; both times are shown as
  // local date and time text.
  t.property("lasttime", [](const NotificationController&) {
    return NotificationController::Generaltext(NotificationController::lasttime);
  });
  t.property("nextTime",
             [](const NotificationController& c) { return NotificationController::Generaltext(c.nextTime); });
  t.op("initPushLocally", &NotificationController::initPushLocally);
  t.op("GetTimeNSetNotification", &NotificationController::GetTimeNSetNotification);
  t.op("SetNotification", &NotificationController::SetNotification);
  t.op("GoToNextNotification", &NotificationController::GoToNextNotification);
}
