// Feeds arbitrary bytes to the remote configuration's reader as the two documents (the
// common one before the first NUL byte, the per-category one after it): it must read what
// it can and keep the rest, never crash, and keep the manager's tables in shape.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/services/AdManager.h"
#include "game/services/NotificationController.h"
#include "game/services/XMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kx::Engine* engine = [] {
    auto* e = new kx::Engine();
    e->log().set_level(kx::LogLevel::Off);
    // The reminder pass writes to the store: a scratch data directory, not the player's.
    char dir[] = "/tmp/kx-fuzz-config-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    kx::set_data_dir(dir);
    // Offline: any picture address the documents name fails at once.
    kx::set_network_reachable(false);
    kx::Object* o = kx::Object::create("Services");
    o->add_component<AdManager>();
    o->add_component<XMLReader>();
    o->add_component<NotificationController>();
    return e;
  }();
  AdManager& ad = *AdManager::instance;
  XMLReader& reader = *XMLReader::instance;
  ad.AdInPages = {1, 0, 0, 4, 0, 6};
  ad.MgImgLinkList.clear();
  ad.MgLinkToList.clear();
  ad.MgImgList.clear();

  std::string text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  reader.Commonloaded(text.substr(0, nul));
  if (nul != std::string::npos) reader.Menuadloaded(text.substr(nul + 1));
  for (int i = 0; i < 3; ++i) engine->step();  // the failed picture fetches and their chain
  // The log keeps every line for the scenarios' expectations; a run keeps none, so that
  // each run frees what it took and the leak check stays quiet between real leaks.
  engine->log().clear();

  if (ad.AdInPages.size() != 6) std::abort();
  if (ad.MgImgList.size() != ad.MgImgLinkList.size()) std::abort();
  if (ad.MgLinkToList.size() > ad.MgImgLinkList.size()) std::abort();
  if (ad.MgImgLinkList.size() > XMLReader::kMoregames) std::abort();
  return 0;
}
