/*
 * Turns a spawn point into one enemy: it picks the template by type, creates it, then copies the
 * settings onto the component that the new object carries.
 */
#include "game/mission/CreteAIplayer.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/mission_ai/AIChopper.h"
#include "game/mission_ai/AIbehaviour.h"

void CreteAIplayer::Createplayernow() {
  const char* name = _CurrentAItype == AItype::AIchopper ? kChopperTemplate : kSoldierTemplate;
  // A template that cannot be created costs only this enemy: the error is logged and obj is
  // cleared, so it does not keep pointing at an earlier one.
  try {
    obj = kx::engine().instantiate_template(name, transform().position(), kx::Quat::identity());
  } catch (const std::exception& e) {
    kx::log_error(object().path() + ":CreteAIplayer cannot create \"" + name + "\": " + e.what());
    obj = nullptr;
    return;
  }
  if (_CurrentAItype == AItype::AIchopper) {
    if (AIChopper* c = obj->get_component<AIChopper>()) {
      c->Health = Assignhealthvalue;
      if (Reachpoint) c->Reachtargetpoint = Reachpoint;
    }
  }
  if (AIbehaviour* s = obj->get_component<AIbehaviour>()) {
    // Nextpoint counts only together with Reachpoint; without Reachpoint the soldier keeps both
    // values from its template. The patrol path is given independently of them.
    if (Reachpoint) {
      s->Targetpoint = Reachpoint;
      s->Nextpoint = Nextpoint;
    }
    if (Patrolpath) s->Pathcontainer = Patrolpath;
  }
}

KX_ENUM(CreteAIplayer::AItype, "AIplayer", "AIchopper");

KX_COMPONENT(CreteAIplayer) {
  t.field("_CurrentAItype", &CreteAIplayer::_CurrentAItype);
  t.field("Reachpoint", &CreteAIplayer::Reachpoint);
  t.field("Nextpoint", &CreteAIplayer::Nextpoint);
  t.field("Patrolpath", &CreteAIplayer::Patrolpath);
  t.field("Assignhealthvalue", &CreteAIplayer::Assignhealthvalue);
  t.field("obj", &CreteAIplayer::obj);
  t.op("Createplayernow", &CreteAIplayer::Createplayernow);
}
