/*
 * Serves requests by entry number in two phases: an entry that is short of its maximum grows by
 * one new copy a request, and a full one is searched for a copy that has gone inactive. Callers
 * reach the pool through the static Obj, which on_create sets.
 */
#include "game/mission/Poolmanager.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

// A short list is only reported here; GetPoolobject checks the range itself.
void Poolmanager::on_create() {
  Obj = this;
  if (static_cast<int>(Allbulletobjects.size()) < kMinimumEntries)
    kx::log_warning(object().path() + ":Poolmanager.Allbulletobjects holds " +
                    std::to_string(Allbulletobjects.size()) + " entries; the game asks for entries up to " +
                    std::to_string(kMinimumEntries - 1));
}

kx::Handle<kx::Object> Poolmanager::GetPoolobject(int indexvalue) {
  if (indexvalue < 0 || indexvalue >= static_cast<int>(Allbulletobjects.size())) {
    kx::log_error(object().path() + ":Poolmanager has no entry " + std::to_string(indexvalue));
    return {};
  }
  TypeofBullets& entry = Allbulletobjects[static_cast<size_t>(indexvalue)];
  // Growth comes before reuse: with a Maximumvalue of 10, ten copies are made even if the first is
  // already switched off.
  if (static_cast<int>(entry.Objectpool.size()) < entry.Maximumvalue) {
    if (entry.Objecttoinstantiate.empty()) return {};
    try {
      kx::Object* copy = kx::engine().instantiate_template(entry.Objecttoinstantiate);
      entry.Objectpool.emplace_back(copy);
      return copy;
    } catch (const std::exception& e) {
      kx::log_error(object().path() + ":Poolmanager.Allbulletobjects[" + std::to_string(indexvalue) +
                    "].Objecttoinstantiate: " + e.what());
      // Nothing was stored, so the next request tries the template again.
      return {};
    }
  }
  for (auto& h : entry.Objectpool) {
    kx::Object* o = h.get();
    // An empty handle is skipped, yet its slot still counts towards Maximumvalue.
    if (o && !o->active_self()) {
      o->set_active(true);
      return o;
    }
  }
  return {};
}

KX_RECORD(TypeofBullets) {
  t.field("Objecttoinstantiate", &TypeofBullets::Objecttoinstantiate);
  t.field("Maximumvalue", &TypeofBullets::Maximumvalue);
  t.field("Objectpool", &TypeofBullets::Objectpool);
}

KX_COMPONENT(Poolmanager) {
  t.static_field("Obj", &Poolmanager::Obj);
  t.field("Allbulletobjects", &Poolmanager::Allbulletobjects);
  t.op("GetPoolobject", &Poolmanager::GetPoolobject);
}
