// FullScreenController: switches the display to full screen once per installation. At the
// first start it leaves full-screen mode and enters it 1 s later, storing
// "EnableFullScreen" = 1; later starts leave the display as the player has it.
#pragma once
#include "engine/core/component.h"

class FullScreenController : public kx::Component {
 public:
  static constexpr float kDelayseconds = 1;
  static inline kx::Handle<FullScreenController> instance;

  void ShowFullScreen();

  void on_create() override;
};
