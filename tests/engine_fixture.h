// A fresh engine for each test: every static field at its class default, seed 1, the
// frame time 1/60 s, the log quiet (KX_TEST_LOG=1 shows it), no scene loaded, and an
// empty data directory of its own for the store, and a cache folder inside it
// (XDG_CACHE_HOME, where navigation meshes are kept between runs).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/store/store.h"

namespace kx::testing {

// A test name from the description of a row of a table of cases ("key twice" ->
// "key_twice"), for INSTANTIATE_TEST_SUITE_P.
inline std::string case_name(std::string what) {
  for (char& c : what)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return what;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kx-test-XXXXXX";
    data_dir_ = mkdtemp(tmpl);
    close_prefs();
    set_data_dir(data_dir_);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    saved_cache_home_ = cache ? std::optional<std::string>(cache) : std::nullopt;
    setenv("XDG_CACHE_HOME", (data_dir_ + "/cache").c_str(), 1);
    Registry::get().reset_statics();
    engine_ = std::make_unique<Engine>();
    engine_->log().set_level(getenv("KX_TEST_LOG") ? LogLevel::Debug : LogLevel::Off);
  }
  void TearDown() override {
    engine_.reset();
    close_prefs();
    if (saved_cache_home_)
      setenv("XDG_CACHE_HOME", saved_cache_home_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(data_dir_);
  }

  Engine& eng() { return *engine_; }
  // A path for a scratch file inside this test's own directory (tests run in parallel).
  std::string temp_file(const std::string& name) const { return data_dir_ + "/" + name; }
  // Advances n frames of the headless frame time.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->step();
  }
  // Advances frames until `seconds` of frame time have passed.
  void seconds(double s) {
    int n = static_cast<int>(s / engine_->headless_frame_time + 0.5);
    frames(n < 1 ? 1 : n);
  }

  std::unique_ptr<Engine> engine_;
  std::string data_dir_;
  std::optional<std::string> saved_cache_home_;
};

}  // namespace kx::testing
