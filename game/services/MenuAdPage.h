// MenuAdPage: the cross-promotion picture over the menu (AdManager opens it once per run,
// when the menu scene has loaded and the picture has arrived). Open waits menuAdDelay
// seconds, then the page shows: the picture fades in over 1 s and the close button pops
// in after 2.5 s. A tap on the picture opens AdManager.MenuAdLinkTo through the platform's
// allow-list and closes the page. The page hides itself when created.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/image.h"

class MenuAdPage : public kx::Component {
 public:
  static constexpr float kFadeseconds = 1;
  static constexpr float kClosepopseconds = 0.4f;
  static constexpr float kClosepopdelay = 2.5f;

  static inline kx::Handle<MenuAdPage> instance;

  kx::Handle<kx::Image> MenuAdImg;
  kx::Handle<kx::Object> CloseBtn;

  void Open();
  void showMenuAd();
  void MenuAdClick();
  void Close();
  void SetMenuAdTexture();
  // Value-tween step of the fade: the picture's alpha.
  void Setalpha(float a);

  void on_create() override;
};
