// Peers: a game subsystem's calls into components of other subsystems, made by name
// through the component registry, so that no subsystem needs another's headers for them.
//
// The menus, the mission controller, the weapon and the sniper player talk to the ad
// placement manager (AdManager.instance); the mission also to the third-person player and
// controls (PlayerManager.myScript, TPS_Controls.Obj, GameManager.myScript) and the
// tutorial and sound managers (HelpManager.myScript, SoundsManager.myScript). Each of
// those calls is made only when the other component exists; reaching them by name keeps a
// subsystem complete and testable in a build, or a scene, that lacks the others, and needs
// no change here when they arrive.
//
//   if (kx::Component* ad = Peers::instance("AdManager", "instance"))
//     Peers::call(ad, "RunActions", {kx::Value::of("InGame"), kx::Value::of(level), kx::Value::of(0)});
//
// Enumeration arguments may be passed by member name. A call that the other side does not
// offer, or that fails, is logged as an error and yields none: it is a wiring fault, not a
// state the game expects.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/value.h"

namespace Peers {

// The component held by the static field `field` of the registered type `type`, or null
// when the type is not registered, has no such static field, or the field reads none.
kx::Component* instance(std::string_view type, std::string_view field);
// Calls the operation `op` of `c` with `args`.
kx::Value call(kx::Component* c, std::string_view op, std::vector<kx::Value> args = {});
// The first component on `o` or one of its ancestors, nearest first, whose type offers the
// operation `op` taking `args` arguments; null when none does.
kx::Component* find_upwards(kx::Object* o, std::string_view op, int args);
// Reads and writes a field of `c` by name; a missing field reads none and writes nothing.
kx::Value get(kx::Component* c, std::string_view field);
void set(kx::Component* c, std::string_view field, const kx::Value& v);

// The ad placement manager's rewarded video. The services layer installs how one is shown
// (AdManager.ShowRewardVideoWithCallback); `done` is told once whether the video was
// watched to its end. Without an ad placement manager, or before one is installed, no
// video is shown and `done` is never called.
using RewardVideo = std::function<void(kx::Component* ad_manager, std::function<void(bool)> done)>;
void set_reward_video(RewardVideo show);
void show_reward_video(std::function<void(bool)> done);

}  // namespace Peers
