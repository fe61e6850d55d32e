// The start-up scene's services as the game runs them: the real Startup scene, an empty
// store, and advertising networks that always fill and load in 0.5 s
// (tests/scenes/ad_networks_always.json). A test may serve a folder of its own documents
// on 127.0.0.1 (serve-config) and point the configuration host at it.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/serve_config.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/services/ad_networks.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "game/services/AdManager.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

class ServicesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_setting("ad_networks", std::string(KX_SOURCE_DIR) + "/tests/scenes/ad_networks_always.json");
  }
  void TearDown() override {
    server.reset();
    EngineTest::TearDown();
  }

  // Loads the start-up scene and runs its first frame. Not a first start unless asked:
  // the welcome gift is then taken already.
  void start(bool first_start = false) {
    if (!first_start) prefs().set_string("IsGotWelcomeGift", "true");
    eng().load_scene_now("Startup");
    frames(1);
  }
  AdManager& ad() { return *AdManager::instance; }
  AdNetworks& ads() { return *system<AdNetworks>(); }

  // A folder of served files: path -> contents.
  void serve(const std::vector<std::pair<std::string, std::string>>& files, double delay = 0) {
    std::string root = temp_file("served");
    for (auto& [path, text] : files) {
      std::filesystem::path p = root + path;
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << text;
    }
    std::filesystem::create_directories(root);
    server = std::make_unique<ConfigServer>(ConfigServer::Options{.folder = root, .delay = delay});
    set_setting("config_host", server->url());
    set_setting("push_endpoint", server->push_url());
  }
  // Runs frames until `done` holds, at most `limit` seconds of real time.
  template <class F>
  bool run_until(F done, double limit = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (!done() && std::chrono::steady_clock::now() < until) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void click(const std::string& path) {
    Object* o = eng().find_path(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not showing";
    o->get_component<Button>()->click();
  }
  bool showing(const std::string& path) {
    Object* o = eng().find_path(path);
    return o && o->active_in_hierarchy();
  }
  size_t logged(const std::string& text) { return eng().log().count(text); }

  std::unique_ptr<ConfigServer> server;
};

}  // namespace kx::testing
