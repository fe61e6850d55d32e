/*
 * Passes a wave's posts to the player and sets off its spawn points, skipping whatever is missing.
 */
#include "game/mission/Checkwave.h"

#include "game/mission/CreteAIplayer.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"

// The posts reach Playercontrol before UIcontrol is told to start the move. An empty list sends an
// empty handle, since element 0 must not be read then.
void Checkwave::MoveplayertoWaveposition() {
  if (Playercontrol* p = Playercontrol::Obj.get()) p->Movepoints = Playerposition;
  if (UIcontrol* ui = UIcontrol::Obj.get())
    ui->Moveplayertowave(Playerposition.empty() ? kx::Handle<kx::Object>() : Playerposition[0]);
}

void Checkwave::CreateAIplayersnow() {
  for (auto& spawn : AIplayerpostions)
    if (CreteAIplayer* s = spawn.get()) s->Createplayernow();
}

KX_COMPONENT(Checkwave) {
  t.field("Playerposition", &Checkwave::Playerposition);
  t.field("AIplayerpostions", &Checkwave::AIplayerpostions);
  t.op("MoveplayertoWaveposition", &Checkwave::MoveplayertoWaveposition);
  t.op("CreateAIplayersnow", &Checkwave::CreateAIplayersnow);
}
