// PlayServicesController: the game-services link. It signs the player in to the
// game-services account (engine/services/game_services.h), unlocks an achievement when one
// of the levels of UnlockAchievementsInLvls is completed (achievement i for the level at
// position i) and submits the score to the best-score leaderboard. Every operation does
// nothing while the player is not signed in, except the two screens, which start a sign-in.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

class PlayServicesController : public kx::Component {
 public:
  // The account's ids: achievement 1 to achievement 10 in order, and its one leaderboard.
  static const std::vector<std::string>& Accountachievements();
  static constexpr const char* kBestscoreleaderboard = "leaderboard_best_score";

  static inline kx::Handle<PlayServicesController> instance;

  // ---- scene values ----
  std::vector<int> UnlockAchievementsInLvls;

  // ---- working state ----
  std::vector<std::string> AchievementIds;
  bool IsCheckedSignIn = false;
  bool mAuthenticating = false;

  void CheckAutoSignIn();
  void SignIn();
  void SignInCallback(bool success);
  void Check_UnlockAchievement(int LvlNo);
  void SubmitScoreToLB(int score);
  void ShowLeaderBoards();
  void ShowAchievements();

  void on_create() override;
  void on_start() override;

 private:
  void Authenticate(bool silent);
};
