// Tween_LF: the level-fail screen. One second after its panel (GameManager's
// LevelFail_Obj) first shows, LF_In plays the fail jingle, grows the title, slides the
// lower panel in and opens the mask to a height of 400.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

class Tween_LF : public kx::Component {
 public:
  static constexpr float kOpenedMask = 400;

  static inline kx::Handle<Tween_LF> myScript;

  kx::Handle<kx::Object> Ttl, DownPanel;
  kx::Handle<kx::RectTransform> Mask_LF;

  void LF_In();
  void RectValueLF(float Value);

  void on_create() override;
  void on_start() override;
};
