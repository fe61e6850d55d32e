/*
 * Forwards page events to the ad component, found by name so that callers need none of its
 * headers; without that component both functions do nothing.
 */
#include "game/menus/Pagesteps.h"

#include "game/shared/Peers.h"

namespace Pagesteps {

void Runactions(std::string_view page, int level, int score) {
  if (kx::Component* ad = Peers::instance("AdManager", "instance"))
    Peers::call(ad, "RunActions",
                {kx::Value::of(std::string(page)), kx::Value::of(level), kx::Value::of(score)});
}

void Callads(std::string_view op) {
  if (kx::Component* ad = Peers::instance("AdManager", "instance")) Peers::call(ad, op);
}

}  // namespace Pagesteps
