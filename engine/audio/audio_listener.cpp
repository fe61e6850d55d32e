#include "engine/audio/audio_listener.h"

namespace kx {

KX_COMPONENT(AudioListener) {}

}  // namespace kx
