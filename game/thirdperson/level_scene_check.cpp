// A third-person level scene holds each of the level's managers (GameManager,
// LevelManager, LevelDetailsManager, Level_Info, TimerScript, PlayerManager): the level's
// rules reach them through their myScript without testing for them. A scene file with some
// of them and not all fails to load, naming the file and the managers it lacks.
// PlayerManager alone makes no level: it also serves the sniper missions.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_loader.h"

namespace {

constexpr const char* kManagers[] = {"GameManager", "LevelManager", "LevelDetailsManager",
                                     "Level_Info",  "TimerScript",  "PlayerManager"};

void collect(const kx::Object& o, std::vector<std::string>& types) {
  for (const auto& c : o.components())
    if (c->type()) types.push_back(c->type()->name);
  for (const kx::Transform* child : o.transform().children()) collect(child->object(), types);
}

kx::SceneCheckRegistrar level_managers([](const std::vector<kx::Object*>& roots, kx::LoadContext& ctx) {
  std::vector<std::string> types;
  for (const kx::Object* r : roots) collect(*r, types);
  std::string have, missing;
  bool level = false;
  for (const char* m : kManagers) {
    bool found = false;
    for (const std::string& t : types) found = found || t == m;
    std::string& list = found ? have : missing;
    list += (list.empty() ? "" : ", ") + std::string(m);
    level = level || (found && std::string(m) != "PlayerManager");
  }
  if (!level || missing.empty()) return;
  ctx.fail("a third-person level scene with every level manager; it has " + have + " and lacks " + missing);
});

}  // namespace
