/*
 * Keeps three copies of the sensitivity in step: the store fills the slider and the static index
 * on enabling, and a slider change goes to the store first, then back into the index.
 */
#include "game/mission/Checkslidervalue.h"

#include <cmath>

#include "engine/store/store.h"
#include "game/progress/Upgradepage.h"

void Checkslidervalue::on_create() {
  Sensitivityvalue = kx::prefs().get_int(Upgradepage::Sensitivityvalue);
}

void Checkslidervalue::on_enable() {
  int stored = kx::prefs().get_int(Upgradepage::Sensitivityvalue);
  // Set without notifying, so showing the stored value does not count as a player's change.
  if (_Slidervalue) _Slidervalue->set_value_without_notify(static_cast<float>(stored));
  Sensitivityvalue = stored;
}

void Checkslidervalue::CheckSlidervaluefunc() {
  if (!_Slidervalue) return;
  kx::Store& s = kx::prefs();
  // Rounds up: 4.2 is stored as 5, 4.0 stays 4.
  s.set_int(Upgradepage::Sensitivityvalue, static_cast<int>(std::ceil(_Slidervalue->value)));
  Sensitivityvalue = s.get_int(Upgradepage::Sensitivityvalue);
}

KX_COMPONENT(Checkslidervalue) {
  t.static_field("Sensitivityvalue", &Checkslidervalue::Sensitivityvalue, 5);
  t.field("_Slidervalue", &Checkslidervalue::_Slidervalue);
  t.op("CheckSlidervaluefunc", &Checkslidervalue::CheckSlidervaluefunc);
}
