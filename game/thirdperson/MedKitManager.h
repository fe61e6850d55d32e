// MedKitManager: the medical-kit button and its counter. A kit from the player's stock
// (MyGamePrefs.TotalMedKit) restores full health; none is spent at full health, and with
// no kit nothing changes. The label shows the kits in stock as last read.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/text.h"

class MedKitManager : public kx::Component {
 public:
  static constexpr int kFullHealth = 100;

  int MedKitCount = 0;
  kx::Handle<kx::Text> Text_MedKitCount;

  void CheckMedKit();

  void on_start() override;
  void on_update() override;
};
