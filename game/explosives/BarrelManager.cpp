/*
 * Sets off a planted barrel: the test key and blasts from Blast.cpp both end in one call, which
 * hands the barrel's scene values and its rule list to go_off_planted.
 */
#include "game/explosives/BarrelManager.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

void BarrelManager::on_create() {
  // Each barrel overwrites this handle, so it names the one created last; blasts look the
  // component up on the struck object instead.
  myScript = this;
}

void BarrelManager::on_update() {
  if (kx::input().test_key_down("t")) Explosion_Call();
}

void BarrelManager::Explosion_Call() {
  using R = Blast::Rule;
  go_off_planted(BarrelExp_Radius, BarrelExp_Effect, BarrelExp_Lift,
                 {R::Player, R::Enemy, R::Barrel, R::Mine, R::Push}, BarrelExpParticle);
}

KX_COMPONENT(BarrelManager) {
  t.static_field("myScript", &BarrelManager::myScript);
  t.field("BarrelExp_Radius", &BarrelManager::BarrelExp_Radius);
  t.field("BarrelExp_Effect", &BarrelManager::BarrelExp_Effect);
  t.field("BarrelExp_Lift", &BarrelManager::BarrelExp_Lift);
  t.field("BarrelExpParticle", &BarrelManager::BarrelExpParticle);
  t.field("Barrel_Health", &BarrelManager::Barrel_Health);
  explosives::Explosive::add_fields(t);
  t.op("Explosion_Call", &BarrelManager::Explosion_Call);
}
