/*
 * Ends a tutorial hint while the player stands in the zone, by reading a flag and calling an
 * operation of the help manager, both by name.
 */
#include "game/thirdperson/HelpZone.h"

#include <vector>

#include "engine/physics/collider.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/HelpManager.h"
#include "game/thirdperson/TPS_Controls.h"

void HelpZone::on_trigger_stay(kx::Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  HelpManager* help = HelpManager::myScript.get();
  if (!help) return;
  kx::Value showing = Peers::get(help, while_flag);
  // A field that does not read as a bool counts as not set. HideHelp_MoveJoy clears
  // Is_MoveJoyStickHelp, so a zone with that pair stops here on later stays.
  if (showing.kind != kx::Value::Kind::Bool || !showing.boolean) return;
  if (in_cover) {
    TPS_Controls* tps = TPS_Controls::Obj.get();
    if (!tps || tps->PlayerState != TPS_Controls::PlayerStates::Crouch) return;
  }
  Peers::call(help, op);
}

void HelpZone::on_enable() {
  enabled_.emplace_back(this);
}

void HelpZone::on_disable() {
  // Handles whose zone is already gone are dropped along with this one.
  std::erase_if(enabled_, [this](const kx::Handle<HelpZone>& h) { return !h || h.get() == this; });
}

KX_COMPONENT(HelpZone) {
  t.field("op", &HelpZone::op);
  t.field("while_flag", &HelpZone::while_flag);
  t.field("in_cover", &HelpZone::in_cover);
}
