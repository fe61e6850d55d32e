// Toast: a short message at the bottom of the screen, over every scene, for kShowseconds
// (AdManager.ShowToast). A newer message replaces the one showing and starts its time anew.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class Toast : public kx::Component {
 public:
  static constexpr float kShowseconds = 2.5f;
  static inline kx::Handle<Toast> instance;

  kx::Handle<kx::Object> Panel;
  kx::Handle<kx::Text> Message;

  void Show(std::string msg);
  void Hide();

  void on_create() override;
};
