// A fresh engine for each test: every static field at its class default, seed 1, the
// frame time 1/60 s, the log quiet, no scene loaded.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace kx::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::get().reset_statics();
    engine_ = std::make_unique<Engine>();
    engine_->log().set_level(getenv("KX_TEST_LOG") ? LogLevel::Debug : LogLevel::Off);
  }
  void TearDown() override { engine_.reset(); }

  Engine& eng() { return *engine_; }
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
};

}  // namespace kx::testing
