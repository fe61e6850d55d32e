// ControlsPage: the desktop controls, listed and rebound. It opens over the settings popup
// of the menu and over the pause page of a mission. Each row names an action of
// engine/input/key_bindings.h (in the order listed there) and shows the key that works it;
// clicking a row waits for the next key pressed and binds it, stored at once, so the
// choice holds in every scene and in the next run. Escape cancels the wait; a key taken
// from another action swaps with it. DEFAULTS puts every key back.
//
// Like the other pages it switches itself off when it is created, so the scene holds it
// switched on for its creation to run at load.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class ControlsPage : public kx::Component {
 public:
  static inline kx::Handle<ControlsPage> obj;

  // ---- scene values ----
  std::vector<kx::Handle<kx::Text>> key_texts;  // one per action, in the bindings' order
  kx::Handle<kx::Text> hint_text;

  // ---- working state ----
  int waiting_for = -1;  // the row waiting for a key, -1 for none

  // ---- operations ----
  void open();
  void close();
  void rebind(int index);
  void reset_keys();
  void refresh();

  void on_create() override;
  void on_disable() override;
  void on_update() override;
};
