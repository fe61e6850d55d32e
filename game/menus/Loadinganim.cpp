/*
 * Carries one scene load from request to display. The target name sits in a static, so it outlives
 * the change to the "Loading" scene; enabling the component there starts the routine, which stores
 * the load operation in _async. The routine and the frame update both draw from that shared
 * operation.
 */
#include "game/menus/Loadinganim.h"

#include <cmath>

void Loadinganim::open_loading(std::string scene) {
  Levelname = std::move(scene);
  kx::engine().load_scene("Loading");
}

void Loadinganim::on_create() {
  Obj = this;
}

void Loadinganim::on_enable() {
  if (_ProgressBarSlider) _ProgressBarSlider->fill_amount = 0;
  start_routine(load_asynchronously(), "load_asynchronously");
}

// An empty name ends the routine before _async is set, so show_progress has nothing to draw.
kx::Routine Loadinganim::load_asynchronously() {
  if (Levelname.empty()) co_return;
  _async = kx::engine().load_scene_async(Levelname);
  // The frame that begins the load shows it too (10), before the load's first step.
  show_progress();
  while (_async && !_async->done && !_async->failed) co_await kx::next_frame();
}

void Loadinganim::on_update() {
  show_progress();
}

void Loadinganim::show_progress() {
  if (!_async) return;
  // Progress 0.5 gives a fill of 0.6 and the text "60"; fractions are cut, not rounded.
  float fill = _async->progress + 0.1f;
  if (_ProgressBarSlider) _ProgressBarSlider->fill_amount = fill;
  if (_Loadingnumbertext) _Loadingnumbertext->text = std::to_string(static_cast<int>(std::trunc(fill * 100)));
}

KX_COMPONENT(Loadinganim) {
  t.static_field("Obj", &Loadinganim::Obj);
  t.static_field("Levelname", &Loadinganim::Levelname, "");
  t.field("_ProgressBarSlider", &Loadinganim::_ProgressBarSlider);
  t.field("_Loadingnumbertext", &Loadinganim::_Loadingnumbertext);
  t.static_op("open_loading", &Loadinganim::open_loading);
  t.routine("load_asynchronously", &Loadinganim::load_asynchronously);
}
