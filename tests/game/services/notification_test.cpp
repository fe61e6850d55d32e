// Reminders: one kept scheduled 48 hours ahead through serve-config's push endpoint, the
// message list cycled, and an opened reminder paid once.
#include <gtest/gtest.h>

#include "engine/platform/http.h"
#include "engine/platform/platform.h"
#include "engine/services/push.h"
#include "game/progress/Upgradepage.h"
#include "game/services/CoinsAddedPopup.h"
#include "game/services/NotificationController.h"
#include "tests/game/services/services_fixture.h"

namespace kx::testing {
namespace {

using Clock = std::chrono::system_clock;
constexpr double kHour = 3600;

class NotificationTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    serve({{"/ads2018/Action.xml", "<games/>"}});
  }
  NotificationController& nc() { return *NotificationController::instance; }
  // Starts the game and waits until the reminder pass is over.
  void start_and_settle() {
    start();
    ASSERT_TRUE(run_until([&] { return http_pending() == 0 && NotificationController::instance; }));
    frames(2);
    ASSERT_TRUE(run_until([&] { return http_pending() == 0; }));
    frames(2);
  }
  // The stored base time, in hours from now.
  double stored_hours() {
    auto t = NotificationController::Readgeneral(prefs().get_string("NotificationTime"));
    EXPECT_TRUE(t);
    return std::chrono::duration<double>(*t - wall_clock_now()).count() / kHour;
  }
  void store_hours(double h) {
    prefs().set_string("firstTime", "false");
    auto t = wall_clock_now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(h * kHour));
    prefs().set_string("NotificationTime", NotificationController::Generaltext(t));
  }
};

TEST_F(NotificationTest, TheFirstStartPostsOneReminderFortyEightHoursAhead) {
  const auto before = wall_clock_now();
  start_and_settle();
  const auto after = wall_clock_now();
  auto posts = server->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["contents"]["en"], nc().LocalNotifications[0]);
  EXPECT_EQ(posts[0]["include_player_ids"][0], system<PushClient>()->user_id());
  EXPECT_EQ(posts[0]["app_id"], "9042c4eb-3fae-4ece-a9c0-9872b35ed798");  // the built-in id of Action
  EXPECT_FALSE(posts[0].contains("data"));                                // message 0 pays nothing
  EXPECT_NEAR(stored_hours(), 48, 0.01);
  EXPECT_EQ(prefs().get_string("firstTime"), "false");
  EXPECT_EQ(prefs().get_int("LastUsedNotificationID"), 1);
  // "send_after": the start's time + 48 h in UTC, in the universal full form, to the second
  // (the start happened somewhere between `before` and `after`).
  const std::string sent = posts[0]["send_after"].get<std::string>();
  bool at_start = false;
  for (auto t = std::chrono::floor<std::chrono::seconds>(before); t <= after; t += std::chrono::seconds(1))
    at_start = at_start || sent == NotificationController::Universaltext(t + std::chrono::hours(48));
  EXPECT_TRUE(at_start) << sent;
  EXPECT_EQ(logged("Notification Posted Successful NotificationCount=0"), 1u);
}

TEST_F(NotificationTest, WhenTheNextStartPostsAndFromWhichTime) {
  struct Case {
    double stored;  // hours from now of the stored base time
    size_t posts;
    double then;  // the stored base time afterwards, hours from now
  } cases[] = {
      {30, 0, 30},               // a reminder is still pending: nothing
      {48, 0, 48},               // exactly one period ahead is still pending
      {-5, 1, 48},               // due or past: one reminder 48 h after now
      {0, 1, 48},  {60, 0, 60},  // more than a period ahead (the clock went back): no duplicate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TearDown();
    SetUp();
    store_hours(c.stored);
    start_and_settle();
    EXPECT_EQ(server->posts().size(), c.posts);
    EXPECT_NEAR(stored_hours(), c.then, 0.01);
  }
}

TEST_F(NotificationTest, TheMessagesAreUsedInTurnAndWrapAround) {
  prefs().set_int("LastUsedNotificationID", 3);  // the last of the four
  store_hours(-1);
  start_and_settle();
  ASSERT_EQ(server->posts().size(), 1u);
  EXPECT_EQ(server->posts()[0]["contents"]["en"], nc().LocalNotifications[3]);
  EXPECT_EQ(prefs().get_int("LastUsedNotificationID"), 0);

  // A stored index past a list that got shorter starts again at the first.
  TearDown();
  SetUp();
  prefs().set_int("LastUsedNotificationID", 40);
  start_and_settle();
  EXPECT_EQ(server->posts()[0]["contents"]["en"], nc().LocalNotifications[0]);
}

TEST_F(NotificationTest, ACorruptStoredTimeSchedulesFromNow) {
  prefs().set_string("firstTime", "false");
  prefs().set_string("NotificationTime", "next tuesday");
  start_and_settle();
  EXPECT_EQ(server->posts().size(), 1u);
  EXPECT_NEAR(stored_hours(), 48, 0.01);
  EXPECT_EQ(logged("\"NotificationTime\" holds \"next tuesday\""), 1u);
}

TEST_F(NotificationTest, ARefusedPostLosesNothingAndNoEndpointPostsNothing) {
  set_setting("push_endpoint", server->url() + "/nowhere");  // answers 404
  start_and_settle();
  EXPECT_EQ(logged("Notification Falied to post"), 1u);
  EXPECT_NEAR(stored_hours(), 0, 0.01);  // the base time of the pass: due at the next start
  EXPECT_EQ(prefs().get_int("LastUsedNotificationID"), 0);

  TearDown();
  SetUp();
  set_setting("push_endpoint", "");
  start_and_settle();
  EXPECT_EQ(logged("Error Device not recognised"), 1u);
  EXPECT_TRUE(server->posts().empty());
}

TEST_F(NotificationTest, OpeningACoinsReminderPaysOnce) {
  prefs().set_int("LastUsedNotificationID", 1);  // "Free coins are waiting", 50 coins
  start_and_settle();
  ASSERT_EQ(server->posts().size(), 1u);
  EXPECT_EQ(server->posts()[0]["data"]["coins"], "50");
  int before = Upgradepage::CheckCash();
  PushClient* push = system<PushClient>();
  ASSERT_TRUE(push->open(""));
  frames(1);
  EXPECT_EQ(Upgradepage::CheckCash(), before + 50);
  EXPECT_EQ(logged("coinsValue=50"), 1u);
  EXPECT_TRUE(CoinsAddedPopup::instance->object().active_in_hierarchy());
  EXPECT_EQ(CoinsAddedPopup::instance->Desc, AdManager::RewardDescType::WatchVideo);
  EXPECT_TRUE(push->tray().empty());  // the tray is cleared
  EXPECT_FALSE(push->open(""));
  frames(1);
  EXPECT_EQ(Upgradepage::CheckCash(), before + 50);
}

TEST_F(NotificationTest, ACoinsValueThatIsNoPositiveNumberPaysNothing) {
  start_and_settle();
  for (nlohmann::json coins : {nlohmann::json("lots"), nlohmann::json("-500"), nlohmann::json(2.5)}) {
    int before = Upgradepage::CheckCash();
    nc().HandleNotificationOpened({"r", "x", {{"coins", coins}}, ""});
    EXPECT_EQ(Upgradepage::CheckCash(), before) << coins;
  }
}

TEST(NotificationTimes, TheTextFormsReadBack) {
  auto t = Clock::from_time_t(1772791200);  // 2026-03-06 10:00:00 UTC, a Friday
  EXPECT_EQ(NotificationController::Universaltext(t), "Friday, 06 March 2026 10:00:00");
  auto back = NotificationController::Readgeneral(NotificationController::Generaltext(t));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, t);
  for (const char* bad : {"", "13/45/2026 10:00:00", "03/06/2026", "03/06/2026 10:00:00 extra"})
    EXPECT_FALSE(NotificationController::Readgeneral(bad)) << bad;
}

}  // namespace
}  // namespace kx::testing
