// Level_Info: the waves of enemies of a third-person level and the live list of the
// current wave's enemies.
//
// Every enemy of a wave, soldier or vehicle, is listed in Enemies_in_Wave while it lives.
// Whoever owns an enemy removes it from the list when it dies and then calls
// checkEnemies(): an empty list starts the next wave (Check_WaveEnemies), and after the
// last wave the level is won, 2 s later (GameManager.LevelWin_Call). MakingAlertEnemy()
// alerts the whole current wave once; a new wave can be alerted again.
//
// The enemies of wave 0 are active from the start; each enemy of a later wave sits under
// a parent object that is switched off until its wave begins, when Check_WaveEnemies
// switches that parent on.
//
// Choice where the level's rules leave it open: at level start the live list holds the
// enemies of the starting wave once, whatever wave that is (repeating them once per
// earlier wave would leave copies that no death removes, and the wave would never end).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

struct Waves {
  std::string WaveName;
  std::vector<kx::Handle<kx::Object>> Enemies;
};

class Level_Info : public kx::Component {
 public:
  static constexpr float kWinDelay = 2.0f;  // seconds from the last kill to the complete panel

  static inline kx::Handle<Level_Info> myScript;

  // ---- scene values ----
  std::vector<Waves> Total_Waves;

  // ---- state ----
  std::vector<kx::Handle<kx::Object>> Enemies_in_Wave;
  int CurrentWave = 0;
  bool Is_EnemiesAlert = false;

  void checkEnemies();
  void Check_WaveEnemies();
  void MakingAlertEnemy();

  // Removes a dead enemy from the live list (every entry naming it) and runs
  // checkEnemies, as every owner of an enemy does at its death.
  void remove_enemy(kx::Object* enemy);

  void on_create() override;
  void on_start() override;
};
