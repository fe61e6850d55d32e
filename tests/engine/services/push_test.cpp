// The push client against serve-config's push endpoint on 127.0.0.1: this device's ids,
// posts, the tray, and opening a reminder once.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app/serve_config.h"
#include "engine/core/engine.h"
#include "engine/platform/http_system.h"
#include "engine/platform/settings.h"
#include "engine/services/push.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

using nlohmann::json;

class PushTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(temp_file("served"));
    server = std::make_unique<ConfigServer>(ConfigServer::Options{.folder = temp_file("served")});
    set_setting("push_endpoint", server->push_url());
    push = system<PushClient>();
  }
  // Runs frames until `done` holds or 5 s of real time pass.
  template <class F>
  void run_until(F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(done()) << "timed out";
  }
  json message(const std::string& to, json data = json::object()) {
    json m = {{"contents", {{"en", "Come back"}}},
              {"include_player_ids", {to}},
              {"send_after", "Monday, 02 March 2026 10:00:00"}};
    if (!data.empty()) m["data"] = data;
    return m;
  }
  // Posts and waits for the answer; returns the error, or "" on success.
  std::string post_now(json m) {
    std::optional<std::string> result;
    push->post(
        std::move(m), [&](const json&) { result = ""; }, [&](const std::string& e) { result = e; });
    run_until([&] { return result.has_value(); });
    return result.value_or("no answer");
  }

  std::unique_ptr<ConfigServer> server;
  PushClient* push = nullptr;
};

TEST_F(PushTest, TheDeviceKeepsItsUserIdAndHasATokenOnlyWhenSubscribed) {
  std::string first = push->user_id();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(push->user_id(), first);

  std::optional<std::string> token;
  push->ids([&](const std::string&, const std::string& t) { token = t; });
  EXPECT_FALSE(token);  // never inside the call
  frames(1);
  EXPECT_EQ(*token, "");  // not started

  push->start("app-1", "sender-1");
  set_setting("push_endpoint", "");
  push->ids([&](const std::string&, const std::string& t) { token = t; });
  frames(1);
  EXPECT_EQ(*token, "");  // no service to register with
  EXPECT_EQ(push->subscription_state(), "no endpoint");

  set_setting("push_endpoint", server->push_url());
  push->ids([&](const std::string&, const std::string& t) { token = t; });
  frames(1);
  EXPECT_FALSE(token->empty());

  // A new run on the same data directory: the same device.
  engine_.reset();
  close_prefs();
  engine_ = std::make_unique<Engine>();
  EXPECT_EQ(system<PushClient>()->user_id(), first);
}

TEST_F(PushTest, APostCarriesTheMessageAndTheApplicationId) {
  push->start("app-1", "sender-1");
  EXPECT_EQ(post_now(message(push->user_id(), {{"coins", "50"}})), "");
  auto posts = server->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["app_id"], "app-1");
  EXPECT_EQ(posts[0]["contents"]["en"], "Come back");
  EXPECT_EQ(posts[0]["include_player_ids"][0], push->user_id());
  EXPECT_EQ(posts[0]["data"]["coins"], "50");
  auto tray = push->tray();
  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray[0].id, "reminder-1");
  EXPECT_EQ(tray[0].data["coins"], "50");
  // A message for another device goes out but never reaches this tray.
  EXPECT_EQ(post_now(message("someone-else")), "");
  EXPECT_EQ(server->posts().size(), 2u);
  EXPECT_EQ(push->tray().size(), 1u);
}

TEST_F(PushTest, ARefusedOrMissingServiceFails) {
  std::optional<std::string> error;
  push->post(
      message(push->user_id()), [&](const json&) { error = ""; }, [&](const std::string& e) { error = e; });
  frames(1);
  EXPECT_EQ(error.value_or(""), "the push client has not started");

  push->start("app-1", "");
  json bad = message(push->user_id());
  bad.erase("send_after");
  EXPECT_NE(post_now(bad).find("HTTP 400"), std::string::npos);  // the service refuses it
  EXPECT_TRUE(push->tray().empty());

  set_setting("push_endpoint", "http://127.0.0.1:1/push");  // nobody listens
  EXPECT_NE(post_now(message(push->user_id())), "");
}

TEST_F(PushTest, AReminderOpenedBeforeTheStartIsHandedOverOnceAfterIt) {
  push->start("app-1", "");
  post_now(message(push->user_id(), {{"coins", "50"}}));
  post_now(message(push->user_id()));

  // A new run opens the first one at launch, before the game has started its client.
  engine_.reset();
  close_prefs();
  engine_ = std::make_unique<Engine>();
  push = system<PushClient>();
  std::string why;
  ASSERT_TRUE(push->open("reminder-1", &why)) << why;
  EXPECT_FALSE(push->open("reminder-1", &why));  // already being opened
  std::vector<PushNotification> opened;
  push->set_opened_handler([&](const PushNotification& n) { opened.push_back(n); });
  frames(2);
  EXPECT_TRUE(opened.empty());         // the client has not started
  EXPECT_EQ(push->tray().size(), 2u);  // and nothing is lost meanwhile
  push->start("app-1", "");
  frames(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].data["coins"], "50");
  EXPECT_EQ(push->tray().size(), 1u);
  EXPECT_FALSE(push->open("reminder-1", &why));
  EXPECT_NE(why.find("no reminder"), std::string::npos);

  ASSERT_TRUE(push->open("", &why));  // the newest
  frames(1);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].id, "reminder-2");
  EXPECT_FALSE(push->open("", &why));
  EXPECT_EQ(why, "the tray holds no reminder");
}

TEST(PushServer, MessagesItRefusesAndWhy) {
  json good = {{"contents", {{"en", "x"}}}, {"include_player_ids", {"a"}}, {"send_after", "t"}};
  EXPECT_EQ(ConfigServer::push_problem(good), "");
  struct Case {
    const char* field;
    json value;
  } cases[] = {
      {"contents", "x"},           {"contents", {{"de", "x"}}}, {"include_player_ids", json::array()},
      {"include_player_ids", {1}}, {"send_after", 5},           {"data", "coins"},
  };
  for (const Case& c : cases) {
    json m = good;
    m[c.field] = c.value;
    EXPECT_NE(ConfigServer::push_problem(m).find(c.field), std::string::npos) << c.field << " = " << c.value;
  }
  EXPECT_NE(ConfigServer::push_problem(json::array()), "");
}

}  // namespace
}  // namespace kx
