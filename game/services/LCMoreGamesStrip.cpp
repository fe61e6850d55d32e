/*
 * Makes one item per picture slot from a template and ties each to its slot by index. BuildList
 * creates the items once; Refresh pairs them with AdManager's pictures then and again at each
 * Show, while ItemClick looks up the link only at the tap. Until the list is built, Show does
 * nothing.
 */
#include "game/services/LCMoreGamesStrip.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

void LCMoreGamesStrip::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  kx::set_active(Strip, false);
  kx::set_active(ItemTemplate, false);
}

void LCMoreGamesStrip::BuildList(int count) {
  // IsListBuilt is set only when the template and the parent exist, so a call without them can be
  // repeated. After that a second call adds no duplicate items.
  if (IsListBuilt || !ItemTemplate || !Items) return;
  IsListBuilt = true;
  kx::Handle<LCMoreGamesStrip> self(this);
  for (int i = 0; i < count; ++i) {
    kx::Object* item = kx::engine().instantiate(*ItemTemplate, &Items->transform());
    item->set_name("Item " + std::to_string(i));
    // The listener keeps the slot number by value and the strip by handle, so a tap after the
    // strip is gone does nothing.
    if (auto* b = item->get_component<kx::Button>())
      b->listeners.push_back([self, i] {
        if (self) self->ItemClick(i);
      });
    Builtitems.emplace_back(item);
  }
  Refresh();
}

void LCMoreGamesStrip::Refresh() {
  AdManager* ad = AdManager::instance.get();
  for (size_t i = 0; i < Builtitems.size(); ++i) {
    kx::Object* item = Builtitems[i].get();
    if (!item) continue;
    // A slot past the end of MgImgList counts as having no picture: with 5 items and 3 pictures,
    // items 3 and 4 are hidden.
    const kx::Sprite* picture = ad && i < ad->MgImgList.size() ? ad->MgImgList[i] : nullptr;
    if (auto* img = item->get_component<kx::Image>()) img->sprite = picture;
    item->set_active(picture != nullptr);
  }
}

void LCMoreGamesStrip::Show() {
  if (!IsListBuilt) return;
  Refresh();
  kx::set_active(Strip, true);
}

void LCMoreGamesStrip::Hide() {
  kx::set_active(Strip, false);
}

void LCMoreGamesStrip::ItemClick(int index) {
  AdManager* ad = AdManager::instance.get();
  if (!ad || index < 0 || index >= static_cast<int>(ad->MgLinkToList.size())) {
    kx::log_warning("LCMoreGamesStrip: item " + std::to_string(index) + " has no link");
    return;
  }
  kx::open_url(ad->MgLinkToList[static_cast<size_t>(index)]);
}

KX_COMPONENT(LCMoreGamesStrip) {
  t.static_field("instance", &LCMoreGamesStrip::instance);
  t.field("Strip", &LCMoreGamesStrip::Strip);
  t.field("Items", &LCMoreGamesStrip::Items);
  t.field("ItemTemplate", &LCMoreGamesStrip::ItemTemplate);
  t.field("IsListBuilt", &LCMoreGamesStrip::IsListBuilt);
  t.field("Builtitems", &LCMoreGamesStrip::Builtitems);
  t.op("BuildList", &LCMoreGamesStrip::BuildList);
  t.op("Show", &LCMoreGamesStrip::Show);
  t.op("Hide", &LCMoreGamesStrip::Hide);
  t.op("ItemClick", &LCMoreGamesStrip::ItemClick);
}
