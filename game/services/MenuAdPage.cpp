/*
 * Shows the advertisement picture after a wait and fades it in. Open hands the wait to a routine
 * on AdManager, which ends in showMenuAd; that switches the page on, takes the picture and starts
 * the fade and the close button's entrance. Tapping the picture opens the link and then closes the
 * page.
 */
#include "game/services/MenuAdPage.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/tween/tween.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

void MenuAdPage::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().set_active(false);
}

void MenuAdPage::Open() {
  float delay = AdManager::instance ? AdManager::instance->menuAdDelay : 1.0f;
  // The page is off until it shows: the delayed call runs on the manager, which stays on.
  if (AdManager* ad = AdManager::instance.get()) {
    kx::Handle<MenuAdPage> self(this);
    // The page and the wait are passed as parameters, which the coroutine keeps in its own frame;
    // captures would belong to the temporary lambda and be gone after the first suspension.
    ad->start_routine(
        [](kx::Handle<MenuAdPage> page, float wait) -> kx::Routine {
          co_await kx::wait_seconds(wait);
          if (page) page->showMenuAd();
        }(self, delay),
        "showMenuAd");
  } else {
    showMenuAd();
  }
}

void MenuAdPage::showMenuAd() {
  object().set_active(true);
  SetMenuAdTexture();
  // Alpha is set to 0 before the tween starts, so the picture does not flash at full strength. The
  // tween names its step by text, so "Setalpha" must match the name registered below.
  Setalpha(0);
  kx::Tween::value_to(object(), 0, 1, kFadeseconds, {.ease = "linear", .on_update = "Setalpha"});
  Serviceshelpers::Popscale(CloseBtn, kClosepopseconds, kClosepopdelay);
}

void MenuAdPage::Setalpha(float a) {
  if (MenuAdImg) MenuAdImg->color.a = a;
}

void MenuAdPage::MenuAdClick() {
  std::string link = AdManager::instance ? AdManager::instance->MenuAdLinkTo : "";
  kx::log_info("MenuAdLink=" + link);
  kx::open_url(link);
  Close();
}

void MenuAdPage::Close() {
  object().set_active(false);
}

void MenuAdPage::SetMenuAdTexture() {
  if (MenuAdImg && AdManager::instance) MenuAdImg->sprite = AdManager::instance->menuAdImg;
}

KX_COMPONENT(MenuAdPage) {
  t.static_field("instance", &MenuAdPage::instance);
  t.field("MenuAdImg", &MenuAdPage::MenuAdImg);
  t.field("CloseBtn", &MenuAdPage::CloseBtn);
  t.op("Open", &MenuAdPage::Open);
  t.op("showMenuAd", &MenuAdPage::showMenuAd);
  t.op("MenuAdClick", &MenuAdPage::MenuAdClick);
  t.op("Close", &MenuAdPage::Close);
  t.op("SetMenuAdTexture", &MenuAdPage::SetMenuAdTexture);
  t.op("Setalpha", &MenuAdPage::Setalpha);
}
