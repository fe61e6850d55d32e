// AdManager: the one long-lived service object of the game. It lives in the start-up scene
// (build index 0), is kept across every scene load and is reached through its static
// `instance`. Its jobs:
//   - the start-up flow: the start counter, the welcome gift at the very first start, then
//     the menu scene as soon as the cross-promotion picture has arrived, at the latest
//     after 8 s;
//   - advertisement placement: on which pages (RunActions) an interstitial is requested
//     and shown, under AdInPages and a spacing of at least AdDelay seconds across pages
//     and scenes;
//   - the rotation of interstitials and rewarded videos over the three advertising
//     networks of the adapter (engine/services/ad_networks.h);
//   - the reward paths: coins for a watched video, for rating, sharing and following the
//     game's pages, each paid through AdCallbacks.
// The remote configuration (XMLReader) overwrites the fields marked "remote" below.
//
// Choices of this game where the placement rules leave them open:
// - The configuration host is the setting "config_host" (engine/platform/settings.h),
//   empty by default: then AllCommonUrl and MenuAdUrl stay empty and the game runs offline
//   on the values below.
// - Rotation lists that are empty, or an index past a list that the remote configuration
//   shortened, name no network: nothing is shown or requested for them.
// - When the network cannot show a rewarded video (none loaded, no connection) the toast
//   says so and the callback stays pending, as with an empty rotation; a request while a
//   video is on screen leaves its callback to be answered when that video closes.
// - A second start-up scene in the same run keeps the running manager (Serviceshelpers).
// - The level-complete more-games strip opens with the level-complete page (RunActions LC)
//   and closes at the next scene load.
// - The social pages' addresses (YoutubeLink, TwitterLink, FacebookLink, InstagramLink)
//   are scene values; every address opens through the platform's allow-list.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/sprite.h"

class AdManager : public kx::Component {
 public:
  enum class PageType : int { Menu, LvlSelection, Upgrade, InGame, LC, LF, PreLF };
  enum class RewardType : int { WelcomeGift, Coins, DoubleCoins, Resume, WatchVideoAgain };
  enum class RewardDescType : int { WelcomeGift, WatchVideo, Sharing, Rating, Notification, Other };
  enum class GameCategory : int { Driving, Simulation, Action, Racing, Casual, Tapping, Match3, Other };

  // Build index of the menu scene "Menu".
  static constexpr int kMenuscene = 1;
  // The longest the start-up scene waits for the cross-promotion picture.
  static constexpr float kMenuwaitseconds = 8;
  // Paths of the remote documents on the configuration host.
  static constexpr const char* kAllCommonPath = "/ads2018/allcomman.xml";

  static inline kx::Handle<AdManager> instance;

  // ---- scene values ----
  kx::Handle<kx::Object> Loading;
  GameCategory Game_Category = GameCategory::Action;
  float menuAdDelay = 1;
  std::string AllCommonUrl;
  std::string MenuAdUrl;
  std::vector<int> RatingPopInLevels;              // remote
  std::vector<int> SharingPopInLevels;             // remote
  std::string ShareUrl;                            // remote; the store page when empty
  std::vector<int> AdInPages{1, 0, 0, 4, 0, 6};    // remote
  std::vector<int> RotationAdsList{1, 2, 3};       // remote
  std::vector<int> RotationVideoAdsList{1, 2, 3};  // remote
  int AdDelay = 90;                                // remote
  float LcAdDelay = 1, LfAdDelay = 1, PreLfAdDelay = 1, LsAdDelay = 1, UpgradeAdDelay = 1;  // remote
  int RateCoins = 0, ShareCoins = 0;                                                        // remote
  std::string RateDesc, ShareDesc;                                                          // remote
  int WelcomeGiftReward = 0;
  int RewardToWatchAnotherVideo = 0, VideoRewardPriority = 0;  // carried, not used
  std::string YoutubeLink, TwitterLink, FacebookLink, InstagramLink;

  // ---- working state ----
  int VideoRewardCoins = 0;
  RewardType VideoRewardType = RewardType::WelcomeGift;
  float LastAdShownTime = 0;
  const kx::Sprite* menuAdImg = nullptr;
  std::string MenuAdImgLink, MenuAdLinkTo, MgLink, ExitLink;  // remote
  std::vector<const kx::Sprite*> MgImgList;
  std::vector<std::string> MgImgLinkList, MgLinkToList;
  bool IsMenuLoaded = false, IsMenuAdOpened = false;
  // One-shot callback of the pending rewarded video.
  std::function<void(bool)> RewardSuccessEvent;
  float PopUpDelayTime = 1;
  int SessionCount = 0;
  int AdIndexAtRAdsList = -1, AdIndexAtVideoRAdsList = -1;
  int RotationAdCheckCount = 0, RotationVideoAdCheckCount = 0;
  bool isPopUpOpened = false;

  // ---- operations ----
  void RunActions(PageType CurrentPage, int LvlNo, int score);
  void ShowRewardVideoWithCallback(std::function<void(bool)> callback);
  void ShowRewardVideo(int coins, RewardType type);
  void VideoWatchedSuccessfully(bool isRewarded);
  void ShowAd();
  void RequestAd();
  void RequestAdWithDelay();
  void RequestRewardVideo();
  void SubmitScore(int score);
  void UnlockAchievements(int LvlNo);
  void ShowLeaderBoards();
  void ShowAchievements();
  void ShowRatePopUp();
  void ShowSharePopUp();
  void FacebookShare(int rewardCoins);
  void ShareIT();
  void YoutubeSubscribe(int rewardCoins);
  void TwitterFollow(int rewardCoins);
  void FBLike(int rewardCoins);
  void InstagramFollow(int rewardCoins);
  void ShowMoreGames();
  void ShowSocialBtns();
  void HideSocialBtns();
  void ShowLCMoreGames();
  void HideLCMoreGames();
  void ShowToast(std::string msg);
  bool isWifi_OR_Data_Availble();
  void LoadFirstScene();
  kx::Routine OpenMenuScene(float waitTime, bool IsFromXml);
  void SetInitialAdIndex();
  bool CheckAndDisplayPopUp(int LvlNo);

  // The configuration host of the setting "config_host", without a trailing '/'.
  static std::string Confighost();
  // The document path of a game category on the configuration host.
  static const char* Categorypath(GameCategory c);
  // The network number at `index` of `list`, or 0 when the index is outside it.
  static int Entryat(const std::vector<int>& list, int index);
  // One advance of a rotation over `list` (the rule above RunActions in AdManager.cpp).
  static void Advancerotation(const std::vector<int>& list, int& index, int& count);

  void on_create() override;
  void on_start() override;

 private:
  void Follow(const std::string& link, const char* key, int rewardCoins);
  void Sceneloaded(int build_index);
  void Showrewardnow();
};
