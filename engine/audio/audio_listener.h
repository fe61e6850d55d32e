// The audio listener: the ears of the scene, usually on the main camera. The window front
// end places voices relative to the first active one (AudioSystem::listener()).
#pragma once
#include "engine/core/component.h"

namespace kx {

class AudioListener : public Component {};

}  // namespace kx
