/*
 * Shows the share prompt and turns a tap on the share button into a stored flag, a share request
 * and a delayed payment before hiding the page.
 */
#include "game/services/SharePage.h"

#include "engine/store/store.h"
#include "game/services/AdCallbacks.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

void SharePage::on_create() {
  // A copy returns here, as Claiminstance has already switched it off.
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().set_active(false);
}

void SharePage::Open() {
  object().set_active(true);
  // An empty ShareDesc leaves the label with the text it already has.
  if (AdManager* ad = AdManager::instance.get())
    if (!ad->ShareDesc.empty() && Desc) Desc->text = ad->ShareDesc;
  Serviceshelpers::Playentrance(PopUp);
  Serviceshelpers::Popscale(CloseBtn, kClosepopseconds, kClosepopdelay);
}

void SharePage::ShareClick() {
  kx::prefs().set_string("IsFBShared", "true");
  if (AdManager* ad = AdManager::instance.get()) {
    ad->FacebookShare(0);
    AdCallbacks::Paylater(ad->ShareCoins, AdManager::RewardDescType::Sharing);
  }
  Close();
}

void SharePage::Close() {
  object().set_active(false);
}

KX_COMPONENT(SharePage) {
  t.static_field("instance", &SharePage::instance);
  t.field("PopUp", &SharePage::PopUp);
  t.field("CloseBtn", &SharePage::CloseBtn);
  t.field("Desc", &SharePage::Desc);
  t.op("Open", &SharePage::Open);
  t.op("ShareClick", &SharePage::ShareClick);
  t.op("Close", &SharePage::Close);
}
