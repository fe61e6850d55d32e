// The data directory's store of the outside services' own records (the push client's
// device id and tray, the local game-services account's sign-in, achievements and best
// scores), kept apart from the game's progress in prefs().
//
// The executable and the scenario runner open it before play, beside prefs(): one that
// cannot be opened (corrupt, locked, read-only) ends the run at once with its path and the
// reason, as the game's store does, instead of failing every service call later.
#pragma once
#include "engine/store/store.h"

namespace kx {

inline constexpr const char* kServicesStore = "services";

inline Store& services_store() {
  return data_store(kServicesStore);
}

}  // namespace kx
