#include "game/mission_ai/CheckAIalertnow.h"

#include "engine/core/object.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"

void CheckAIalertnow::on_enable() {
  cancel_invoke();
  invoke("Checknow", kDelay);
}

void CheckAIalertnow::Checknow() {
  UIcontrol* ui = UIcontrol::Obj.get();
  if (AIbehaviour::AlerteveryAI || !ui) return;
  kx::Vec3 at = transform().position();
  // Alerting takes no soldier off the list, but copy it all the same: the list is the
  // controller's.
  std::vector<kx::Handle<kx::Component>> listed = ui->AllAIagents;
  for (auto& h : listed) {
    auto* soldier = dynamic_cast<AIbehaviour*>(h.get());
    if (soldier && kx::distance(soldier->transform().position(), at) < kRadius) soldier->CheckAlertnow();
  }
}

KX_COMPONENT(CheckAIalertnow) {
  t.op("Checknow", &CheckAIalertnow::Checknow);
}
