// Serviceshelpers: what the services' components share.
//
// The start-up scene's service objects live once per run, kept across scene loads and
// reached through their static `instance`. A start-up scene loaded a second time in the
// same run brings copies; Claiminstance lets the running one stay and switches the copy off
// (its object is destroyed), so no flow runs twice.
//
// Pages (the prompts, the cross-promotion page, the coins-added popup) hide themselves
// when created, and open with the same entrance: the panel at its origin, then moved from a
// local height of 1000 to the origin in 0.4 s with the "spring" ease.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace Serviceshelpers {

// Seconds and distance of the pages' entrance.
inline constexpr float kEntranceseconds = 0.4f;
inline constexpr float kEntranceheight = 1000;

// Makes `self` the instance unless a live one already runs; false for a copy, which is
// then switched off and its root object destroyed.
template <class T>
bool Claiminstance(kx::Handle<T>& instance, T& self) {
  if (instance && instance.get() != &self && !instance->object().destroying()) {
    kx::log_info(self.object().path() + ":" + self.type_name() +
                 ": the start-up scene was loaded again; the running services stay");
    self.set_enabled(false);
    self.transform().root().object().destroy();
    return false;
  }
  instance = &self;
  return true;
}

void Playentrance(const kx::Handle<kx::Object>& popup);
// Scale 1, then a tween from scale 0 back to it over `seconds` after `delay`, "spring".
void Popscale(const kx::Handle<kx::Object>& obj, float seconds, float delay);

}  // namespace Serviceshelpers
