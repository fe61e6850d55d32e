// AdManagerLink: how a button of another scene reaches the ad placement manager, which
// lives in the start-up scene (a scene's bindings name objects of that scene only). A
// button binds to Call with the name of an AdManager operation without arguments
// ("ShowSocialBtns", "ShowMoreGames"); nothing happens when no manager runs.
#pragma once
#include <string>

#include "engine/core/component.h"

class AdManagerLink : public kx::Component {
 public:
  void Call(std::string op);
};
