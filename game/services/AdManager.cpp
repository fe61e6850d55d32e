/*
 * Decides when advertisements load and show, and turns watched videos and social actions into
 * coins. Pages report to RunActions, which loads ads ahead of need and schedules ShowAd; ShowAd
 * shows one only once AdDelay seconds have passed since LastAdShownTime. Interstitials and
 * rewarded videos each walk their own list of network numbers, and SetInitialAdIndex must place
 * both indexes before anything can show. A video's answer arrives later in
 * VideoWatchedSuccessfully, which calls the stored callback or else pays the stored coins.
 */
#include "game/services/AdManager.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/services/ad_networks.h"
#include "engine/services/share.h"
#include "engine/services/web_view.h"
#include "engine/store/store.h"
#include "game/services/AdCallbacks.h"
#include "game/services/LCMoreGamesStrip.h"
#include "game/services/MenuAdPage.h"
#include "game/services/PlayServicesController.h"
#include "game/services/RatePage.h"
#include "game/services/Serviceshelpers.h"
#include "game/services/SharePage.h"
#include "game/services/SocialPanel.h"
#include "game/services/Toast.h"
#include "game/services/WelcomeGiftPage.h"
#include "game/shared/Peers.h"

namespace {

// Indexed by the numeric value of PageType, so the names keep the enum's order; a new page without
// a name here would make the log line in RunActions read past the array.
const char* const kPagenames[] = {"Menu", "LvlSelection", "Upgrade", "InGame", "LC", "LF", "PreLF"};

// The fixed marker value of each AdInPages position when that page is on.
bool Pageon(const std::vector<int>& pages, size_t position) {
  // Position 3 is on only when it holds 4. The default {1, 0, 0, 4, 0, 6} turns on positions 0, 3
  // and 5; any other value, even a nonzero one, counts as off.
  return position < pages.size() && pages[position] == static_cast<int>(position) + 1;
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

kx::AdNetworks* Adapter() {
  kx::AdNetworks* a = kx::system<kx::AdNetworks>();
  if (!a) kx::log_error("AdManager: no advertising adapter runs");
  return a;
}

}  // namespace

// Trailing slashes go because the document paths begin with one: "host//" becomes "host". A
// setting of slashes alone ends up empty, which on_create treats as no host.
std::string AdManager::Confighost() {
  std::string host = kx::setting("config_host");
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// Other, and a number outside the enum, leave the switch and get the last path, so the result is
// never null.
const char* AdManager::Categorypath(GameCategory c) {
  switch (c) {
    case GameCategory::Driving:
      return "/ads2018/Driving.xml";
    case GameCategory::Simulation:
      return "/ads2018/Simulation.xml";
    case GameCategory::Action:
      return "/ads2018/Action.xml";
    case GameCategory::Racing:
      return "/ads2018/Racing.xml";
    case GameCategory::Casual:
      return "/ads2018/Casual.xml";
    case GameCategory::Tapping:
      return "/ads2018/Tapping.xml";
    case GameCategory::Match3:
      return "/ads2018/Match3.xml";
    case GameCategory::Other:
      break;
  }
  return "/ads2018/Innovative.xml";
}

// Zero is also the empty-slot value, so an unset index of -1, an index left behind by a shortened
// list and an empty slot all mean the same to callers: no network.
int AdManager::Entryat(const std::vector<int>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return 0;
  return list[static_cast<size_t>(index)];
}

// Advancing a rotation: repeat { count += 1; index += 1; past the end back to 0 } while the
// entry at the index is 0 (an empty slot) and fewer than three steps were taken. An empty
// list has no slot to land on: the index stays where it is.
void AdManager::Advancerotation(const std::vector<int>& list, int& index, int& count) {
  if (list.empty()) return;
  // At least one step is taken. From index 0, {1, 0, 3} passes the empty slot 1 and stops at 2
  // with count 2; {0, 0, 0} gives up after three steps on an empty slot. Callers reset count to 0
  // first, since a count left at 3 would allow a single step only.
  do {
    count += 1;
    index += 1;
    if (index >= static_cast<int>(list.size())) index = 0;
  } while (list[static_cast<size_t>(index)] == 0 && count < 3);
}

// ---- start-up ------------------------------------------------------------------------------

void AdManager::on_create() {
  // Nothing below may run when the claim fails: a second manager would add another scene listener
  // and configure the adapter again.
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().transform().root().object().keep_across_loads();
  // Puts the last ad one full spacing before time zero: with AdDelay 90 it is -90, so the first
  // ShowAd passes the spacing test.
  LastAdShownTime = static_cast<float>(-AdDelay);
  std::string host = Confighost();
  if (!host.empty()) {
    AllCommonUrl = host + kAllCommonPath;
    MenuAdUrl = host + Categorypath(Game_Category);
  }
  if (ShareUrl.empty()) ShareUrl = "https://play.google.com/store/apps/details?id=" + kx::application_id();
  if (AdInPages.size() != 6) {
    kx::log_error(object().path() + ":AdManager.AdInPages has " + std::to_string(AdInPages.size()) +
                  " entries, not 6; missing pages are off");
    // Short lists are filled with 0, which matches no marker; longer ones lose their tail.
    AdInPages.resize(6, 0);
  }
  // The listener holds a handle, not a bare pointer, so a scene load after the manager is gone
  // does nothing.
  kx::Handle<AdManager> self(this);
  kx::engine().on_scene_loaded([self](kx::Scene& scene) {
    if (self && self->is_active_and_enabled()) self->Sceneloaded(scene.build_index);
  });
  if (kx::AdNetworks* ads = Adapter()) ads->configure();
}

void AdManager::on_start() {
  kx::set_active(Loading, true);
  LoadFirstScene();
  kx::Store& store = kx::prefs();
  // The field holds the number of earlier starts, while the store already counts this one: the
  // first start leaves 0 here and 1 stored.
  SessionCount = store.get_int("SessionCount", 0);
  store.set_int("SessionCount", SessionCount + 1);
  object().set_name("AdManager");
  SetInitialAdIndex();
}

void AdManager::LoadFirstScene() {
  kx::set_active(Loading, false);
  kx::Store& store = kx::prefs();
  // The key's presence counts, not its text. The menu routine waits 0 s when the picture is
  // already here, otherwise the full 8 s.
  if (store.has("IsGotWelcomeGift")) {
    if (!IsMenuLoaded) {
      kx::set_active(Loading, true);
      start_routine(OpenMenuScene(menuAdImg ? 0.0f : kMenuwaitseconds, false), "OpenMenuScene");
    }
    return;
  }
  // Stored before the page is looked up: if there is no page, the call to LoadFirstScene below
  // finds the key and goes on to the menu instead of recursing without end.
  store.set_string("IsGotWelcomeGift", "true");
  if (WelcomeGiftPage* page = WelcomeGiftPage::instance.get()) {
    page->Open();
  } else {
    kx::log_error(object().path() + ":AdManager: no welcome-gift page in the start-up scene; the menu opens");
    LoadFirstScene();
  }
}

kx::Routine AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
  co_await kx::wait_seconds(waitTime);
  // Tested after the wait, because another run of this routine may have opened the menu meanwhile;
  // the flag keeps the scene from loading twice.
  if (!IsMenuLoaded) {
    cancel_invoke("OpenMenuScene");
    kx::engine().load_scene(kMenuscene);
    IsMenuLoaded = true;
  }
}

// The strip closes before the menu test, so it goes whichever scene was loaded. The menu ad needs
// position 0 on and a picture that has arrived. IsMenuAdOpened limits it to one opening per run,
// but a missing picture leaves the flag clear, so a later menu load can still open it.
void AdManager::Sceneloaded(int build_index) {
  HideLCMoreGames();
  if (build_index != kMenuscene) return;
  kx::set_active(Loading, false);
  if (Pageon(AdInPages, 0) && menuAdImg && !IsMenuAdOpened) {
    if (MenuAdPage* page = MenuAdPage::instance.get()) page->Open();
    IsMenuAdOpened = true;
  }
}

// ---- rotation ------------------------------------------------------------------------------

void AdManager::SetInitialAdIndex() {
  // Starting at -1 makes the first advance land on slot 0: {1, 2, 3} gives index 0, while {0, 2,
  // 3} skips the empty slot and gives index 1. With an empty list the index stays -1, which ShowAd
  // and Showrewardnow take as nothing to show.
  AdIndexAtRAdsList = -1;
  AdIndexAtVideoRAdsList = -1;
  RotationAdCheckCount = 0;
  RotationVideoAdCheckCount = 0;
  Advancerotation(RotationAdsList, AdIndexAtRAdsList, RotationAdCheckCount);
  Advancerotation(RotationVideoAdsList, AdIndexAtVideoRAdsList, RotationVideoAdCheckCount);
}

// ---- page actions --------------------------------------------------------------------------

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
  kx::log_info(std::string("----- RunActions pageType=") + kPagenames[static_cast<int>(CurrentPage)]);
  switch (CurrentPage) {
    case PageType::Menu:
      if (PlayServicesController* ps = PlayServicesController::instance.get()) ps->CheckAutoSignIn();
      // Requested one page early: positions 1 and 2 are LvlSelection and Upgrade, which schedule
      // ShowAd but request no interstitial themselves. InGame does the same for LC, PreLF and LF,
      // positions 3 to 5.
      if (Pageon(AdInPages, 1) || Pageon(AdInPages, 2)) RequestAd();
      RequestRewardVideo();
      break;
    case PageType::LvlSelection:
      RequestRewardVideo();
      if (Pageon(AdInPages, 1)) invoke("ShowAd", LsAdDelay);
      break;
    case PageType::Upgrade:
      RequestRewardVideo();
      if (Pageon(AdInPages, 2)) invoke("ShowAd", LsAdDelay);
      break;
    case PageType::InGame:
      RequestRewardVideo();
      if (Pageon(AdInPages, 3) || Pageon(AdInPages, 4) || Pageon(AdInPages, 5)) RequestAd();
      break;
    case PageType::LC:
      // True means a prompt is scheduled, not yet visible; it opens PopUpDelayTime seconds later.
      isPopUpOpened = CheckAndDisplayPopUp(LvlNo);
      if (Pageon(AdInPages, 3)) invoke("ShowAd", LcAdDelay);
      UnlockAchievements(LvlNo);
      if (score > 0) SubmitScore(score);
      ShowLCMoreGames();
      break;
    case PageType::LF:
      if (Pageon(AdInPages, 5)) invoke("ShowAd", LfAdDelay);
      break;
    case PageType::PreLF:
      if (Pageon(AdInPages, 4)) invoke("ShowAd", PreLfAdDelay);
      break;
  }
}

void AdManager::RequestAd() {
  kx::log_info("-------Gameconcontroller RequestAd");
  if (!isWifi_OR_Data_Availble()) return;
  // A new request replaces the waiting one, so at most one is pending. Offline, the return above
  // leaves a waiting request in place.
  cancel_invoke("RequestAdWithDelay");
  float now = static_cast<float>(kx::game_time());
  float ready_at = LastAdShownTime + static_cast<float>(AdDelay);
  // Inside the spacing, loading waits for half the time that remains. With the last ad at 100 s,
  // AdDelay 90 and now 130, 60 s remain: the load starts at 160 and has 30 s before an ad may show
  // at 190.
  if (now < ready_at)
    invoke("RequestAdWithDelay", (ready_at - now) * 0.5f);
  else
    RequestAdWithDelay();
}

void AdManager::RequestAdWithDelay() {
  kx::AdNetworks* ads = Adapter();
  if (!ads) return;
  const auto& list = RotationAdsList;
  // Networks 1 and 2 load only when the current slot names them; network 3 is set to load by
  // itself wherever it stands in the list. With {1, 2, 3} at index 0, network 1 loads, 3 goes on
  // auto-load and 2 waits for its turn. The size tests come first so that a short list is not read
  // past its end.
  int current = Entryat(list, AdIndexAtRAdsList);
  if (list.size() >= 2 && list[1] != 0 && current == 2) ads->load(kx::AdKind::Interstitial, 2);
  if (list.size() >= 1 && list[0] != 0 && current == 1) ads->load(kx::AdKind::Interstitial, 1);
  if (Contains(list, 3)) ads->set_auto_load(kx::AdKind::Interstitial, 3, true);
}

void AdManager::RequestRewardVideo() {
  kx::AdNetworks* ads = Adapter();
  if (!ads) return;
  for (int entry : RotationVideoAdsList)
    if (entry == 2) ads->load(kx::AdKind::Rewarded, 2);
  if (Contains(RotationVideoAdsList, 3)) ads->set_auto_load(kx::AdKind::Rewarded, 3, true);
}

void AdManager::ShowAd() {
  kx::log_info("------------ Show Ad ----------- AdIndexAtRAdsList=" + std::to_string(AdIndexAtRAdsList));
  float now = static_cast<float>(kx::game_time());
  // The spacing is tested at show time because several pages may have scheduled a ShowAd; the
  // second of two close calls ends here without using up a turn.
  if (AdIndexAtRAdsList >= 0 && !RotationAdsList.empty() &&
      now >= LastAdShownTime + static_cast<float>(AdDelay)) {
    int network = Entryat(RotationAdsList, AdIndexAtRAdsList);
    if (network >= 1 && network <= 3) {
      if (kx::AdNetworks* ads = Adapter()) ads->show_interstitial(network);
    } else {
      kx::log_info("----------- Ads Not Activated");
    }
    // The turn is spent even when the slot named no network: the spacing restarts and the index
    // moves on. After a show at 200 s with AdDelay 90, the next comes no earlier than 290 s.
    LastAdShownTime = now;
    RotationAdCheckCount = 0;
    Advancerotation(RotationAdsList, AdIndexAtRAdsList, RotationAdCheckCount);
  } else {
    kx::log_info("------- Wait for addelay or Ads Not Activated");
  }
}

// ---- rewarded videos -----------------------------------------------------------------------

void AdManager::ShowRewardVideo(int coins, RewardType type) {
  // Amount and type wait in fields because the answer comes through a callback;
  // VideoWatchedSuccessfully reads them then, and a later call overwrites them.
  VideoRewardCoins = coins;
  VideoRewardType = type;
  Showrewardnow();
}

void AdManager::ShowRewardVideoWithCallback(std::function<void(bool)> callback) {
  // Stored before the video is asked for, so an answer finds it in place. It replaces a callback
  // that is still pending.
  RewardSuccessEvent = std::move(callback);
  Showrewardnow();
}

void AdManager::Showrewardnow() {
  if (AdIndexAtVideoRAdsList < 0 || RotationVideoAdsList.empty()) return;
  int network = Entryat(RotationVideoAdsList, AdIndexAtVideoRAdsList);
  if (network >= 1 && network <= 3) {
    if (kx::AdNetworks* ads = Adapter()) {
      kx::Handle<AdManager> self(this);
      bool shows = ads->show_rewarded(network, [self](bool earned) {
        if (self) self->VideoWatchedSuccessfully(earned);
      });
      // A video already on screen answers the callback just stored when it closes.
      if (!shows && !ads->showing()) ShowToast("No video available right now");
    }
  }
  // Moves on after a failed show too: with {1, 2, 3}, a failure on network 1 sends the next
  // request to network 2.
  RotationVideoAdCheckCount = 0;
  Advancerotation(RotationVideoAdsList, AdIndexAtVideoRAdsList, RotationVideoAdCheckCount);
}

void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
  // A pending callback takes the answer, earned or not, and no coins are paid here. It is moved
  // out and the field cleared before the call, because the callback may ask for another video;
  // clearing afterwards would wipe the callback stored by that request.
  if (RewardSuccessEvent) {
    auto callback = std::move(RewardSuccessEvent);
    RewardSuccessEvent = nullptr;
    callback(isRewarded);
    return;
  }
  // Reward types other than Coins pay nothing on this path.
  if (isRewarded && VideoRewardType == RewardType::Coins)
    if (AdCallbacks* cb = AdCallbacks::instance.get())
      cb->AddCoins(VideoRewardCoins, RewardDescType::WatchVideo, RewardType::Coins);
}

// ---- prompts and game services -------------------------------------------------------------

bool AdManager::CheckAndDisplayPopUp(int LvlNo) {
  kx::Store& store = kx::prefs();
  // Rating comes before sharing, and one call schedules at most one prompt. A level in both lists
  // brings up sharing only once "IsRated" no longer reads "false"; a key never stored reads as
  // "false" and so allows the prompt.
  if (isWifi_OR_Data_Availble() && Contains(RatingPopInLevels, LvlNo) &&
      store.get_string("IsRated", "false") == "false") {
    invoke("ShowRatePopUp", PopUpDelayTime);
    return true;
  }
  if (isWifi_OR_Data_Availble() && Contains(SharingPopInLevels, LvlNo) &&
      store.get_string("IsFBShared", "false") == "false") {
    invoke("ShowSharePopUp", PopUpDelayTime);
    return true;
  }
  return false;
}

void AdManager::ShowRatePopUp() {
  if (RatePage* page = RatePage::instance.get()) page->Open();
}

void AdManager::ShowSharePopUp() {
  if (SharePage* page = SharePage::instance.get()) page->Open();
}

// The null test on the instance is the pattern for the helper services and pages here: where one
// is absent, the call does nothing.
void AdManager::SubmitScore(int score) {
  if (PlayServicesController* ps = PlayServicesController::instance.get()) ps->SubmitScoreToLB(score);
}

void AdManager::UnlockAchievements(int LvlNo) {
  if (PlayServicesController* ps = PlayServicesController::instance.get()) ps->Check_UnlockAchievement(LvlNo);
}

void AdManager::ShowLeaderBoards() {
  if (PlayServicesController* ps = PlayServicesController::instance.get()) ps->ShowLeaderBoards();
}

void AdManager::ShowAchievements() {
  if (PlayServicesController* ps = PlayServicesController::instance.get()) ps->ShowAchievements();
}

// ---- sharing and the game's pages ----------------------------------------------------------

void AdManager::FacebookShare(int rewardCoins) {
  kx::share::FBShare(ShareUrl);
  AdCallbacks::Paylater(rewardCoins, RewardDescType::Sharing);
}

void AdManager::ShareIT() {
  // The description travels as its enum number, 2 for Sharing, so reordering RewardDescType would
  // change what the share call receives.
  kx::share::shareIt(static_cast<int>(RewardDescType::Sharing));
}

// Shared by the four page rewards: opens the link, stores the page's key as "true", then leaves
// the coins to Paylater, which pays them 2 s later as a Sharing reward.
void AdManager::Follow(const std::string& link, const char* key, int rewardCoins) {
  kx::open_url(link);
  kx::prefs().set_string(key, "true");
  AdCallbacks::Paylater(rewardCoins, RewardDescType::Sharing);
}

void AdManager::YoutubeSubscribe(int rewardCoins) {
  Follow(YoutubeLink, "YoutubeUsed", rewardCoins);
}
void AdManager::TwitterFollow(int rewardCoins) {
  Follow(TwitterLink, "TwitterUsed", rewardCoins);
}
void AdManager::FBLike(int rewardCoins) {
  Follow(FacebookLink, "FacebookUsed", rewardCoins);
}
void AdManager::InstagramFollow(int rewardCoins) {
  Follow(InstagramLink, "InstagramUsed", rewardCoins);
}

void AdManager::ShowMoreGames() {
  // MgLink is empty until the remote configuration fills it, so the toast also covers a run
  // without a configuration host.
  if (MgLink.empty()) {
    ShowToast("More games need a connection");
    return;
  }
  if (kx::WebView* web = kx::system<kx::WebView>()) web->show(MgLink);
}

void AdManager::ShowSocialBtns() {
  if (SocialPanel* p = SocialPanel::instance.get()) p->Open();
}
void AdManager::HideSocialBtns() {
  if (SocialPanel* p = SocialPanel::instance.get()) p->Close();
}
void AdManager::ShowLCMoreGames() {
  if (LCMoreGamesStrip* s = LCMoreGamesStrip::instance.get()) s->Show();
}
void AdManager::HideLCMoreGames() {
  if (LCMoreGamesStrip* s = LCMoreGamesStrip::instance.get()) s->Hide();
}
void AdManager::ShowToast(std::string msg) {
  if (Toast* t = Toast::instance.get()) t->Show(std::move(msg));
}

bool AdManager::isWifi_OR_Data_Availble() {
  return kx::network_reachable();
}

// Each name list follows the order of its enum in AdManager.h, so a value added or moved there
// needs the same change here; the PageType names also stand in kPagenames.
KX_ENUM(AdManager::PageType, "Menu", "LvlSelection", "Upgrade", "InGame", "LC", "LF", "PreLF");
KX_ENUM(AdManager::RewardType, "WelcomeGift", "Coins", "DoubleCoins", "Resume", "WatchVideoAgain");
KX_ENUM(AdManager::RewardDescType, "WelcomeGift", "WatchVideo", "Sharing", "Rating", "Notification", "Other");
KX_ENUM(AdManager::GameCategory, "Driving", "Simulation", "Action", "Racing", "Casual", "Tapping", "Match3",
        "Other");

KX_COMPONENT(AdManager) {
  // The sniper missions and the third-person offers reach the rewarded video through
  // Peers; this is how it is shown.
  Peers::set_reward_video([](kx::Component* ad, std::function<void(bool)> done) {
    // The cast is unchecked, so the component handed over must be an AdManager.
    static_cast<AdManager*>(ad)->ShowRewardVideoWithCallback(std::move(done));
  });

  t.static_field("instance", &AdManager::instance);
  t.field("Loading", &AdManager::Loading);
  t.field("Game_Category", &AdManager::Game_Category);
  t.field("menuAdDelay", &AdManager::menuAdDelay);
  t.field("AllCommonUrl", &AdManager::AllCommonUrl);
  t.field("MenuAdUrl", &AdManager::MenuAdUrl);
  t.field("RatingPopInLevels", &AdManager::RatingPopInLevels);
  t.field("SharingPopInLevels", &AdManager::SharingPopInLevels);
  t.field("ShareUrl", &AdManager::ShareUrl);
  t.field("AdInPages", &AdManager::AdInPages);
  t.field("RotationAdsList", &AdManager::RotationAdsList);
  t.field("RotationVideoAdsList", &AdManager::RotationVideoAdsList);
  t.field("AdDelay", &AdManager::AdDelay);
  t.field("LcAdDelay", &AdManager::LcAdDelay);
  t.field("LfAdDelay", &AdManager::LfAdDelay);
  t.field("PreLfAdDelay", &AdManager::PreLfAdDelay);
  t.field("LsAdDelay", &AdManager::LsAdDelay);
  t.field("UpgradeAdDelay", &AdManager::UpgradeAdDelay);
  t.field("RateCoins", &AdManager::RateCoins);
  t.field("ShareCoins", &AdManager::ShareCoins);
  t.field("RateDesc", &AdManager::RateDesc);
  t.field("ShareDesc", &AdManager::ShareDesc);
  t.field("WelcomeGiftReward", &AdManager::WelcomeGiftReward);
  t.field("RewardToWatchAnotherVideo", &AdManager::RewardToWatchAnotherVideo);
  t.field("VideoRewardPriority", &AdManager::VideoRewardPriority);
  t.field("YoutubeLink", &AdManager::YoutubeLink);
  t.field("TwitterLink", &AdManager::TwitterLink);
  t.field("FacebookLink", &AdManager::FacebookLink);
  t.field("InstagramLink", &AdManager::InstagramLink);

  t.field("VideoRewardCoins", &AdManager::VideoRewardCoins);
  t.field("VideoRewardType", &AdManager::VideoRewardType);
  t.field("LastAdShownTime", &AdManager::LastAdShownTime);
  t.field("menuAdImg", &AdManager::menuAdImg);
  t.field("MenuAdImgLink", &AdManager::MenuAdImgLink);
  t.field("MenuAdLinkTo", &AdManager::MenuAdLinkTo);
  t.field("MgLink", &AdManager::MgLink);
  t.field("ExitLink", &AdManager::ExitLink);
  t.field("MgImgList", &AdManager::MgImgList);
  t.field("MgImgLinkList", &AdManager::MgImgLinkList);
  t.field("MgLinkToList", &AdManager::MgLinkToList);
  t.field("IsMenuLoaded", &AdManager::IsMenuLoaded);
  t.field("IsMenuAdOpened", &AdManager::IsMenuAdOpened);
  // Exposes only whether a callback is pending, since a std::function has no plain value to list
  // like the other fields.
  t.property("HasRewardSuccessEvent",
             [](const AdManager& a) { return static_cast<bool>(a.RewardSuccessEvent); });
  t.field("PopUpDelayTime", &AdManager::PopUpDelayTime);
  t.field("SessionCount", &AdManager::SessionCount);
  t.field("AdIndexAtRAdsList", &AdManager::AdIndexAtRAdsList);
  t.field("AdIndexAtVideoRAdsList", &AdManager::AdIndexAtVideoRAdsList);
  t.field("RotationAdCheckCount", &AdManager::RotationAdCheckCount);
  t.field("RotationVideoAdCheckCount", &AdManager::RotationVideoAdCheckCount);
  t.field("isPopUpOpened", &AdManager::isPopUpOpened);

  // ShowAd, RequestAdWithDelay, ShowRatePopUp and ShowSharePopUp are also passed to invoke as
  // strings, which the compiler does not check; a rename must reach RunActions, RequestAd and
  // CheckAndDisplayPopUp too.
  t.op("RunActions", &AdManager::RunActions);
  t.op("ShowRewardVideo", &AdManager::ShowRewardVideo);
  t.op("VideoWatchedSuccessfully", &AdManager::VideoWatchedSuccessfully);
  t.op("ShowAd", &AdManager::ShowAd);
  t.op("RequestAd", &AdManager::RequestAd);
  t.op("RequestAdWithDelay", &AdManager::RequestAdWithDelay);
  t.op("RequestRewardVideo", &AdManager::RequestRewardVideo);
  t.op("SubmitScore", &AdManager::SubmitScore);
  t.op("UnlockAchievements", &AdManager::UnlockAchievements);
  t.op("ShowLeaderBoards", &AdManager::ShowLeaderBoards);
  t.op("ShowAchievements", &AdManager::ShowAchievements);
  t.op("ShowRatePopUp", &AdManager::ShowRatePopUp);
  t.op("ShowSharePopUp", &AdManager::ShowSharePopUp);
  t.op("FacebookShare", &AdManager::FacebookShare);
  t.op("ShareIT", &AdManager::ShareIT);
  t.op("YoutubeSubscribe", &AdManager::YoutubeSubscribe);
  t.op("TwitterFollow", &AdManager::TwitterFollow);
  t.op("FBLike", &AdManager::FBLike);
  t.op("InstagramFollow", &AdManager::InstagramFollow);
  t.op("ShowMoreGames", &AdManager::ShowMoreGames);
  t.op("ShowSocialBtns", &AdManager::ShowSocialBtns);
  t.op("HideSocialBtns", &AdManager::HideSocialBtns);
  t.op("ShowLCMoreGames", &AdManager::ShowLCMoreGames);
  t.op("HideLCMoreGames", &AdManager::HideLCMoreGames);
  t.op("ShowToast", &AdManager::ShowToast);
  t.op("isWifi_OR_Data_Availble", &AdManager::isWifi_OR_Data_Availble);
  t.op("LoadFirstScene", &AdManager::LoadFirstScene);
  t.routine("OpenMenuScene", &AdManager::OpenMenuScene);
  t.op("SetInitialAdIndex", &AdManager::SetInitialAdIndex);
  t.op("CheckAndDisplayPopUp", &AdManager::CheckAndDisplayPopUp);
}
