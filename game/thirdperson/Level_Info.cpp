/*
 * Keeps the live list of the current wave's enemies and moves the level on when that list runs
 * empty. remove_enemy takes a dead enemy out and calls checkEnemies, which steps CurrentWave and
 * lets Check_WaveEnemies either fill the list from the next wave or report the win.
 */
#include "game/thirdperson/Level_Info.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/GameManager.h"

void Level_Info::on_create() {
  myScript = this;
}

void Level_Info::on_start() {
  if (CurrentWave < 0 || CurrentWave >= static_cast<int>(Total_Waves.size())) return;
  for (const auto& enemy : Total_Waves[static_cast<size_t>(CurrentWave)].Enemies)
    Enemies_in_Wave.push_back(enemy);
}

void Level_Info::checkEnemies() {
  // Entries are counted, not living objects: a handle whose object is gone still holds the wave
  // open until it is removed.
  if (!Enemies_in_Wave.empty()) return;
  kx::log_info("LevelInfo---NextWave");
  // With two waves the index goes 0, 1, 2; at 2 no wave is left and Check_WaveEnemies goes on to
  // the win.
  ++CurrentWave;
  Check_WaveEnemies();
  Is_EnemiesAlert = false;
}

void Level_Info::Check_WaveEnemies() {
  kx::log_info("Current Wave---" + std::to_string(CurrentWave + 1));
  if (CurrentWave >= 0 && CurrentWave < static_cast<int>(Total_Waves.size())) {
    const Waves& wave = Total_Waves[static_cast<size_t>(CurrentWave)];
    for (size_t j = 0; j < wave.Enemies.size(); ++j) {
      Enemies_in_Wave.push_back(wave.Enemies[j]);
      // j indexes the live list as well as the wave, which matches when the list was empty on
      // entry, as checkEnemies ensures.
      if (j < Enemies_in_Wave.size())
        if (kx::Object* e = Enemies_in_Wave[j].get())
          if (kx::Object* parent = e->parent_object()) parent->set_active(true);
    }
    return;
  }
  GameManager* gm = GameManager::myScript.get();
  if (!gm) return;
  // A level already failed or completed is not won again.
  if (gm->CurrentGameState == GameManager::GameStates::At_LF ||
      gm->CurrentGameState == GameManager::GameStates::At_LC)
    return;
  gm->LevelWin_Call(kWinDelay);
}

void Level_Info::MakingAlertEnemy() {
  if (Is_EnemiesAlert) return;
  // Set before the loop, so further calls do nothing until checkEnemies clears it for the next
  // wave.
  Is_EnemiesAlert = true;
  for (const auto& h : Enemies_in_Wave) {
    kx::Object* enemy = h.get();
    if (!enemy) continue;
    // The enemy soldiers' state (EnemyStatus) belongs to their own subsystem.
    kx::Component* status = enemy->get_component("EnemyStatus");
    if (!status) continue;
    Peers::set(status, "CurrentEnemyState", kx::Value::of("Alert"));
    kx::log_info("All Alerted");
  }
}

void Level_Info::remove_enemy(kx::Object* enemy) {
  std::erase_if(Enemies_in_Wave, [enemy](const kx::Handle<kx::Object>& h) { return h.get() == enemy; });
  checkEnemies();
}

KX_RECORD(Waves) {
  t.field("WaveName", &Waves::WaveName);
  t.field("Enemies", &Waves::Enemies);
}

KX_COMPONENT(Level_Info) {
  t.static_field("myScript", &Level_Info::myScript);
  t.field("Total_Waves", &Level_Info::Total_Waves);
  t.field("Enemies_in_Wave", &Level_Info::Enemies_in_Wave);
  t.field("CurrentWave", &Level_Info::CurrentWave);
  t.field("Is_EnemiesAlert", &Level_Info::Is_EnemiesAlert);
  t.op("checkEnemies", &Level_Info::checkEnemies);
  t.op("Check_WaveEnemies", &Level_Info::Check_WaveEnemies);
  t.op("MakingAlertEnemy", &Level_Info::MakingAlertEnemy);
}
