/*
 * Looks the ad manager up by name on each call, so nothing is cached and a call made without an
 * instance is simply dropped.
 */
#include "game/menus/page_steps.h"

#include "game/shared/Peers.h"

namespace page_steps {

void run_actions(std::string_view page, int level, int score) {
  if (kx::Component* ad = Peers::instance("AdManager", "instance"))
    Peers::call(ad, "RunActions",
                {kx::Value::of(std::string(page)), kx::Value::of(level), kx::Value::of(score)});
}

void call_ads(std::string_view op) {
  if (kx::Component* ad = Peers::instance("AdManager", "instance")) Peers::call(ad, op);
}

}  // namespace page_steps
