// NotificationController: keeps one reminder scheduled for the player `duration` hours
// after the last, cycling through LocalNotifications; a message with a Coins reward pays
// its RewardCoins when the player opens it. The reminder is not made on the device: the
// controller asks the push service (engine/services/push.h) to deliver a message to this
// very device at a given time. The configuration reader starts it (initPushLocally) once
// the per-category document has been read.
//
// Times are the device's date and time (kx::wall_clock_now), not game time.
// "NotificationTime" holds the base of the next reminder as local time in the general
// form MM/dd/yyyy HH:mm:ss; "send_after" is UTC in the universal full form
// "dddd, dd MMMM yyyy HH:mm:ss" (Thursday, 05 March 2026 14:00:00).
//
// Choices and mends where the scheduling rules leave things open or go wrong:
// - The built-in push application ids, one per game category (six in all), are the
//   settings "push_app_id.action" (Action, Tapping, Other), "push_app_id.casual",
//   ".driving", ".match3", ".racing" and ".simulation"; ids are never logged.
// - SetNotification with a count of 0 posts nothing and stores nothing (the rule would post
//   a duplicate of the reminder still pending).
// - A stored message index past the list (the list got shorter) starts again at 0; an empty
//   list posts nothing. A Coins message without an amount pays nothing.
// - A "NotificationTime" that does not read as a date and time is logged and treated as
//   due: a new reminder is scheduled from now.
// - An opened reminder's "coins" value that is not a positive whole number pays nothing.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/services/push.h"

class NotificationController : public kx::Component {
 public:
  enum class RewardType : int { None, Coins };
  using Time = std::chrono::system_clock::time_point;

  static inline kx::Handle<NotificationController> instance;
  static inline std::string keyy = "NotificationTime";
  static inline Time lasttime{}, currentTime{};

  // ---- scene values ----
  std::vector<std::string> LocalNotifications;
  std::vector<RewardType> RewardTypeList;
  std::vector<int> RewardCoins;
  int duration = 48;

  // ---- working state ----
  std::string PushAppID, PushSenderID;  // remote
  int NotificationIndex = 0;
  Time nextTime{};
  int NoOfNotificationsToSet = 0;
  int TotalNotivationsCount = 1;

  void initPushLocally();
  void GetTimeNSetNotification();
  void SetNotification(int NotificationsCount);
  void GoToNextNotification();
  void HandleNotificationOpened(const kx::PushNotification& result);
  void HandleNotificationReceived(const kx::PushNotification& notification);
  // "appid_senderid" from the remote documents.
  void Setpushids(const std::string& joined);

  // The two text forms of date and time, and the general one read back.
  static std::string Generaltext(Time t);
  static std::optional<Time> Readgeneral(const std::string& text);
  static std::string Universaltext(Time t);
  // The built-in push application id setting of a game category.
  static const char* Appidsetting(int game_category);

  void on_create() override;

 private:
  void Poststep(int count);
  // All TotalNotivationsCount reminders, the first `duration` hours after now.
  void Schedulefromnow(Time now);
  void Storelasttime();
};
