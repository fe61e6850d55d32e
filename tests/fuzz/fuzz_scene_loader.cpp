// Feeds arbitrary bytes to the scene loader: it must either load the scene or throw
// LoadError, never crash, leak objects or leave half a scene behind.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kx::Engine* engine = [] {
    auto* e = new kx::Engine();
    e->log().set_level(kx::LogLevel::Off);
    return e;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;
  size_t before = engine->roots().size();
  kx::LoadContext ctx("fuzz.json");
  try {
    std::vector<kx::Object*> roots = kx::SceneLoader::build_scene(doc, ctx);
    kx::SceneLoader::discard(roots);
  } catch (const kx::LoadError&) {
  }
  if (engine->roots().size() != before) std::abort();
  return 0;
}
