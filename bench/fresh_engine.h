// A fresh engine for a benchmark: an empty data folder of its own under /tmp (removed with
// it), the preferences closed before and after, every game static at its default, logging
// off. Members declared after it in a fixture are destroyed before the engine goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/store/store.h"

struct FreshEngine {
  std::string dir;
  std::unique_ptr<kx::Engine> engine;
  FreshEngine() {
    char tmpl[] = "/tmp/kx-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    kx::close_prefs();
    kx::set_data_dir(dir);
    kx::Registry::get().reset_statics();
    engine = std::make_unique<kx::Engine>();
    engine->log().set_level(kx::LogLevel::Off);
  }
  ~FreshEngine() {
    engine.reset();
    kx::close_prefs();
    std::filesystem::remove_all(dir);
  }
  FreshEngine(const FreshEngine&) = delete;
  FreshEngine& operator=(const FreshEngine&) = delete;
};
