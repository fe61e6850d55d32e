// Wavemanager: the wave director of a sniper mission. At its start it places the player at
// PlayerInitialpos, creates wave 0's enemies and, 0.1 s later, sends the player to wave
// 0's first post. Each soldier's death schedules CheckWavenow 3 s later: when the kills
// reach the number of enemies created in waves 0 to Wavenumber the next wave is created
// and the player runs to its posts, and after the last wave the mission is complete.
// Every pending check compares the counters at its own time.
#pragma once
#include <vector>

#include "engine/core/component.h"

class Wavemanager : public kx::Component {
 public:
  static constexpr float kMoveDelay = 0.1f;   // from the start to the first run
  static constexpr float kCheckDelay = 3.0f;  // from a soldier's death to the check

  static inline kx::Handle<Wavemanager> Obj;

  std::vector<kx::Handle<kx::Object>> Allwaves;
  kx::Handle<kx::Object> PlayerInitialpos;
  int Wavenumber = 0;
  int Checknextwavetarget = 0;

  void Moveplayernow();
  void CheckWavenow();
  void Testmoveplayer();

  void on_create() override;
  void on_start() override;

 private:
  class Checkwave* wave(int index) const;
};
