/*
 * Shows a health fraction by filling one image and toggling another behind it.
 */
#include "game/thirdperson/EnemyHealthBar.h"

void EnemyHealthBar::on_create() {
  myScript = this;
}

void EnemyHealthBar::ShowBarPercentage(float Value) {
  // Each image is optional by itself, and Value is passed on unclamped.
  if (HealthBarBG) HealthBarBG->set_enabled(Value > 0);
  if (HealthBar) HealthBar->fill_amount = Value;
}

KX_COMPONENT(EnemyHealthBar) {
  t.static_field("myScript", &EnemyHealthBar::myScript);
  t.field("HealthBar", &EnemyHealthBar::HealthBar);
  t.field("HealthBarBG", &EnemyHealthBar::HealthBarBG);
  t.op("ShowBarPercentage", &EnemyHealthBar::ShowBarPercentage);
}
