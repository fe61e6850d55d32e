// HelpManager: the tutorial of level 1, a chain of four hints that reveals the controls
// one by one: swipe to look around (ended by the camera rig once the view has turned 15
// degrees right of the start heading), move with the stick, take cover (both ended by the
// tutorial's own controls in the scene), fire (ended by the first shot: the weapon calls
// HideHelp_Fire on every shot while Is_FireHelp is set).
//
// The tutorial runs only in level 1 of a scene whose help manager has a ColliderObj (an
// object shown during the first three hints); any other level leaves every control as the
// scene has it. Every third-person level needs a help manager, tutorial or not, because
// the weapon asks it on every shot.
#pragma once
#include "engine/core/component.h"

class HelpManager : public kx::Component {
 public:
  static inline kx::Handle<HelpManager> myScript;

  bool Is_HelpNeed = false;
  kx::Handle<kx::Object> SwipeToRotateHelpObj, MoveJoyHelpObj, CrouchHelpObj, FireHelpObj;
  bool Is_SwipeToRotHelp = false, Is_MoveJoyStickHelp = false, Is_CrocuhHelp = false, Is_FireHelp = false;
  kx::Handle<kx::Object> ColliderObj;

  void OffAllControls();
  void ShowHelp_SwipeRotate();
  void HideHelp_SwipeRotate();
  void ShowHelp_MoveJoy();
  void HideHelp_MoveJoy();
  void ShowHelp_Crouch();
  void HideHelp_Crouch();
  void ShowHelp_Fire();
  void HideHelp_Fire();

  void on_create() override;
  void on_start() override;
};
