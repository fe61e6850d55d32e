// Settings: the shipped defaults, the installation's file and the run's values, in that
// order of strength; broken files are skipped with a message.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/platform/settings.h"
#include "engine/store/store.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// Tests how setting() chooses between a shipped file, an installation file and values set during
// the run. The fixture points the content folder at a temporary one with known defaults and
// restores the old one afterwards; installation() writes the second file into data_dir(). The name
// rules are tested without the fixture.
class SettingsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng().log().set_level(LogLevel::Off);
    content_ = temp_file("content");
    std::filesystem::create_directories(content_);
    // Read before the swap, or TearDown would restore the temporary folder.
    before_ = content_dir();
    set_content_dir(content_);
    std::ofstream(content_ + "/settings.json") << R"({"config_host": "", "share_page": "https://share/?u="})";
  }
  void TearDown() override {
    set_content_dir(before_);
    EngineTest::TearDown();
  }
  // Each call replaces the file, and the unnamed stream closes at the end of the statement, so the
  // text is written before the next setting() call.
  void installation(const std::string& text) { std::ofstream(data_dir() + "/settings.json") << text; }
  std::string content_, before_;
};

TEST_F(SettingsTest, LaterSourcesWin) {
  EXPECT_EQ(setting("share_page"), "https://share/?u=");
  EXPECT_EQ(setting("config_host"), "");
  // An unknown name reads the same as one set to "".
  EXPECT_EQ(setting("never_set"), "");
  installation(R"({"config_host": "http://127.0.0.1:9000"})");
  EXPECT_EQ(setting("config_host"), "http://127.0.0.1:9000");
  EXPECT_EQ(setting("share_page"), "https://share/?u=");  // the installation does not name it
  set_setting("config_host", "http://127.0.0.1:9001");
  set_setting("config_host", "http://127.0.0.1:9002");
  EXPECT_EQ(setting("config_host"), "http://127.0.0.1:9002");
  set_setting("share_page", "");  // a run value hides the files'
  EXPECT_EQ(setting("share_page"), "");
  Registry::get().reset_statics();  // a new run
  // The reset drops the run's 9002, and the file's 9000 shows again.
  EXPECT_EQ(setting("config_host"), "http://127.0.0.1:9000");
}

TEST_F(SettingsTest, ABrokenInstallationFileIsSkippedAndSaysWhere) {
  // SetUp turned the log off; the message counted below needs it on.
  eng().log().set_level(LogLevel::Warning);
  // Text that is not JSON, JSON that is not an object, and a value that is not a string.
  for (const char* text : {"{not json", "[1, 2]", R"({"config_host": 8080})"}) {
    installation(text);
    eng().log().clear();
    EXPECT_EQ(setting("share_page"), "https://share/?u=") << text;
    EXPECT_EQ(eng().log().count(data_dir() + "/settings.json"), 1u) << text;
  }
}

TEST(SettingNames, WhatANameMayHold) {
  EXPECT_TRUE(valid_setting_name("push_app_id.action"));
  EXPECT_TRUE(valid_setting_name("a-b_C.9"));
  EXPECT_FALSE(valid_setting_name(""));
  EXPECT_FALSE(valid_setting_name("with space"));
  EXPECT_FALSE(valid_setting_name("a=b"));
  EXPECT_FALSE(valid_setting_name(std::string(65, 'a')));
}

}  // namespace
}  // namespace kx
