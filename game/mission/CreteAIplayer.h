// CreteAIplayer: a spawn point of a wave. It creates one enemy from a packaged template,
// a soldier ("AIcharacter1") or the attack helicopter ("Chopper"), at its own position,
// and gives a soldier its cover points and patrol path, a helicopter its health and
// attack point.
#pragma once
#include "engine/core/component.h"

class CreteAIplayer : public kx::Component {
 public:
  enum class AItype { AIplayer = 0, AIchopper = 1 };

  static constexpr const char* kSoldierTemplate = "AIcharacter1";
  static constexpr const char* kChopperTemplate = "Chopper";

  AItype _CurrentAItype = AItype::AIplayer;
  kx::Handle<kx::Object> Reachpoint;
  kx::Handle<kx::Object> Nextpoint;
  kx::Handle<kx::Object> Patrolpath;
  int Assignhealthvalue = 200;
  kx::Handle<kx::Object> obj;

  void Createplayernow();
};
