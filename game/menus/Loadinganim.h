// Loadinganim: the loading screen of the scene "Loading". Each time it becomes active it
// loads the scene named Levelname in the background and shows the progress as a bar
// (_ProgressBarSlider's fill amount) and a number (_Loadingnumbertext): the load's
// progress plus 0.1, so the bar shows 10 as soon as a load has begun.
//
// Levelname is set by whoever sends the player to "Loading", before the scene is loaded
// (open_loading does both). With an empty Levelname the screen shows an empty bar and
// loads nothing.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Loadinganim : public kx::Component {
 public:
  static inline kx::Handle<Loadinganim> Obj;
  static inline std::string Levelname;

  // ---- scene values ----
  kx::Handle<kx::Image> _ProgressBarSlider;
  kx::Handle<kx::Text> _Loadingnumbertext;

  // ---- working state ----
  std::shared_ptr<kx::SceneLoadOperation> _async;

  // Levelname := `scene`, then loads the scene "Loading", which shows the load.
  static void open_loading(std::string scene);

  kx::Routine load_asynchronously();

  void on_create() override;
  void on_enable() override;
  void on_update() override;

 private:
  void show_progress();
};
