/*
 * Turns a switching-on into a delayed damage pass: on_enable schedules CheckPlayer by name, and
 * that measures from this object's position to the third-person player, the sniper player and the
 * listed soldiers in turn.
 */
#include "game/mission_ai/Checkexplosion.h"

#include "engine/core/object.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"
#include "game/shared/Peers.h"

void Checkexplosion::on_enable() {
  invoke("CheckPlayer", kDelay);
}

void Checkexplosion::CheckPlayer() {
  kx::Vec3 at = transform().position();
  UIcontrol* ui = UIcontrol::Obj.get();
  if (kx::Component* tps = Peers::instance("PlayerManager", "myScript")) {
    dist = kx::distance(tps->transform().position(), at);
    if (dist < kThirdPersonRange) {
      Peers::call(tps, "PlayerDamage", {kx::Value::of(kDamage)});
      if (ui) ui->CheckHealth();
    }
  }
  if (Playercontrol* p = Playercontrol::Obj.get()) {
    // Overwrites the distance measured above, so with both players present dist ends as the
    // sniper's; soldiers' distances are not kept.
    dist = kx::distance(p->transform().position(), at);
    if (dist < kSniperRange) {
      p->Checkhealth(kDamage);
      if (ui) ui->CheckHealth();
    }
  }
  // The soldier list belongs to the controller, so without one the check ends here, after the
  // players have taken their damage.
  if (!ui) return;
  // Soldiers killed here leave the controller's list; walk the list as it was.
  std::vector<kx::Handle<kx::Component>> listed = ui->AllAIagents;
  for (auto& h : listed) {
    auto* soldier = dynamic_cast<AIbehaviour*>(h.get());
    if (soldier && kx::distance(soldier->transform().position(), at) < kSoldierRange)
      soldier->CheckDamage(kDamage, {}, {});
  }
}

KX_COMPONENT(Checkexplosion) {
  t.field("dist", &Checkexplosion::dist);
  t.op("CheckPlayer", &Checkexplosion::CheckPlayer);
}
