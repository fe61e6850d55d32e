/*
 * Asks for a star rating and sends high ratings to the store page. Open resets the page, StarClick
 * chooses which of two buttons appears, and either button stores "IsRated", tells the listeners
 * and closes the page. The listeners are kept apart from the page object, so they can be added
 * before it exists and stay when it goes.
 */
#include "game/services/RatePage.h"

#include <utility>

#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/services/AdCallbacks.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

namespace {
// Ids start at 1 and are not used again after a removal, so an old id cannot remove a newer
// listener.
struct Listeners {
  int next = 1;
  std::vector<std::pair<int, std::function<void()>>> all;
};
Listeners& RateSuccessCallBack() {
  static Listeners l;
  return l;
}
}  // namespace

int RatePage::AddRateSuccessListener(std::function<void()> f) {
  auto& l = RateSuccessCallBack();
  l.all.emplace_back(l.next, std::move(f));
  return l.next++;
}

void RatePage::RemoveRateSuccessListener(int id) {
  auto& all = RateSuccessCallBack().all;
  std::erase_if(all, [id](const auto& e) { return e.first == id; });
}

// Because the round runs over a copy, a listener added during it waits for the next round, and one
// removed during it is still called this time.
void RatePage::Notifylisteners() {
  auto copy = RateSuccessCallBack().all;  // a listener may remove itself
  for (auto& [id, f] : copy) f();
}

void RatePage::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().set_active(false);
}

void RatePage::Open() {
  object().set_active(true);
  for (auto& star : FillStars) kx::set_active(star, false);
  kx::set_active(ThankYouBtn, false);
  kx::set_active(RateBtn, false);
  // An empty RateDesc leaves the text that Desc already has.
  if (AdManager* ad = AdManager::instance.get())
    if (!ad->RateDesc.empty() && Desc) Desc->text = ad->RateDesc;
  Serviceshelpers::Playentrance(PopUp);
}

// Both buttons go off first, so only one shows after a change of mind. On a freshly opened page 4
// stars fill indices 0 to 3 and bring up RateBtn; 3 or fewer bring up ThankYouBtn.
void RatePage::StarClick(int StarCount) {
  kx::set_active(RateBtn, false);
  kx::set_active(ThankYouBtn, false);
  for (size_t i = 0; i < FillStars.size(); ++i)
    if (static_cast<int>(i) < StarCount) kx::set_active(FillStars[i], true);
  kx::set_active(StarCount > 3 ? RateBtn : ThankYouBtn, true);
}

// The flag is stored before the store page takes the player out of the game. The reward of
// RateCoins goes through Paylater and needs the manager; ThankYouClick pays nothing.
void RatePage::RateClick() {
  kx::prefs().set_string("IsRated", "true");
  kx::open_url("market://details?id=" + kx::application_id());
  if (AdManager* ad = AdManager::instance.get())
    AdCallbacks::Paylater(ad->RateCoins, AdManager::RewardDescType::Rating);
  Notifylisteners();
  Close();
}

void RatePage::ThankYouClick() {
  kx::prefs().set_string("IsRated", "true");
  Notifylisteners();
  Close();
}

void RatePage::Close() {
  object().set_active(false);
}

KX_COMPONENT(RatePage) {
  t.static_field("instance", &RatePage::instance);
  t.field("PopUp", &RatePage::PopUp);
  t.field("FillStars", &RatePage::FillStars);
  t.field("RateBtn", &RatePage::RateBtn);
  t.field("ThankYouBtn", &RatePage::ThankYouBtn);
  t.field("Desc", &RatePage::Desc);
  t.op("Open", &RatePage::Open);
  t.op("StarClick", &RatePage::StarClick);
  t.op("RateClick", &RatePage::RateClick);
  t.op("ThankYouClick", &RatePage::ThankYouClick);
  t.op("Close", &RatePage::Close);
}
