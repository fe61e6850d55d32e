/*
 * Opens the social pages through the manager and keeps each button's reward line in step with the
 * stored follow keys. Rewardfor decides both what a tap pays and whether the line shows, so the
 * two agree as long as a button and its line use the same key. The keys are only read here.
 */
#include "game/services/SocialPanel.h"

#include "engine/store/store.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

namespace {
// What a follow button pays: the reward the first time only.
int Rewardfor(const char* key, int coins) {
  // A missing key counts as not paid: with Followcoins 50 it gives 50, and a stored "true" gives
  // 0.
  return kx::prefs().get_string(key) == "true" ? 0 : coins;
}
}  // namespace

void SocialPanel::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().set_active(false);
}

// A Followcoins of 0 hides all four lines, whatever the keys say.
void SocialPanel::Refresh() {
  kx::set_active(YoutubeReward, Rewardfor("YoutubeUsed", Followcoins) > 0);
  kx::set_active(TwitterReward, Rewardfor("TwitterUsed", Followcoins) > 0);
  kx::set_active(FacebookReward, Rewardfor("FacebookUsed", Followcoins) > 0);
  kx::set_active(InstagramReward, Rewardfor("InstagramUsed", Followcoins) > 0);
}

void SocialPanel::Open() {
  object().set_active(true);
  Refresh();
  Serviceshelpers::Playentrance(PopUp);
}

void SocialPanel::Close() {
  object().set_active(false);
}

void SocialPanel::Follow(void (AdManager::*follow)(int), const char* key) {
  // The amount is worked out before the manager's operation runs, so it rests on the key as it was
  // before this tap.
  if (AdManager* ad = AdManager::instance.get()) (ad->*follow)(Rewardfor(key, Followcoins));
  // Reads the keys again, so the line goes at once if the call has set its key.
  Refresh();
}

void SocialPanel::Youtube() {
  Follow(&AdManager::YoutubeSubscribe, "YoutubeUsed");
}
void SocialPanel::Twitter() {
  Follow(&AdManager::TwitterFollow, "TwitterUsed");
}
void SocialPanel::Facebook() {
  Follow(&AdManager::FBLike, "FacebookUsed");
}
void SocialPanel::Instagram() {
  Follow(&AdManager::InstagramFollow, "InstagramUsed");
}

KX_COMPONENT(SocialPanel) {
  t.static_field("instance", &SocialPanel::instance);
  t.field("Followcoins", &SocialPanel::Followcoins);
  t.field("PopUp", &SocialPanel::PopUp);
  t.field("YoutubeReward", &SocialPanel::YoutubeReward);
  t.field("TwitterReward", &SocialPanel::TwitterReward);
  t.field("FacebookReward", &SocialPanel::FacebookReward);
  t.field("InstagramReward", &SocialPanel::InstagramReward);
  t.op("Open", &SocialPanel::Open);
  t.op("Close", &SocialPanel::Close);
  t.op("Youtube", &SocialPanel::Youtube);
  t.op("Twitter", &SocialPanel::Twitter);
  t.op("Facebook", &SocialPanel::Facebook);
  t.op("Instagram", &SocialPanel::Instagram);
}
