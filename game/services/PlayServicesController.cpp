/*
 * Passes sign-in, achievements and scores on to the game-services client, which is looked up anew
 * for each operation. on_start activates the client and fills AchievementIds, so levels can be
 * matched to achievements only after it. Both ways of signing in go through Authenticate, whose
 * result comes back later in SignInCallback. A stored flag remembers a successful sign-in and
 * decides how the next run signs in.
 */
#include "game/services/PlayServicesController.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/game_services.h"
#include "engine/store/store.h"
#include "game/services/Serviceshelpers.h"

namespace {
kx::GameServices* Client() {
  kx::GameServices* gs = kx::system<kx::GameServices>();
  if (!gs) kx::log_error("PlayServicesController: no game-services client runs");
  return gs;
}
// A missing client counts as not signed in. Where this has returned true, the methods below use
// Client() without a null check of their own.
bool Authenticated() {
  kx::GameServices* gs = Client();
  return gs && gs->authenticated();
}
}  // namespace

// The order matters: Check_UnlockAchievement picks an id by its position, so moving an entry
// changes which level unlocks it.
const std::vector<std::string>& PlayServicesController::Accountachievements() {
  static const std::vector<std::string> ids = {"achievement_first_blood",  "achievement_steady_aim",
                                               "achievement_marksman",     "achievement_night_watch",
                                               "achievement_chopper_down", "achievement_sharpshooter",
                                               "achievement_ghost",        "achievement_iron_will",
                                               "achievement_deadeye",      "achievement_legend"};
  return ids;
}

void PlayServicesController::on_create() {
  Serviceshelpers::Claiminstance(instance, *this);
}

void PlayServicesController::on_start() {
  kx::GameServices* gs = Client();
  if (!gs) return;
  gs->set_debug_log(true);
  gs->activate();
  // ShowLeaderBoards passes no leaderboard id, so the default is named here.
  gs->set_default_leaderboard(kBestscoreleaderboard);
  kx::log_info(std::string("---------- play services authenticated=") +
               (gs->authenticated() ? "True" : "False"));
  AchievementIds = Accountachievements();
}

// Acts once per component, however often it is called. A player who has never signed in gets the
// ordinary sign-in; one with the stored flag is signed in silently.
void PlayServicesController::CheckAutoSignIn() {
  if (IsCheckedSignIn) return;
  IsCheckedSignIn = true;
  if (kx::prefs().get_string("IsGoogleAuthenticate", "false") == "false")
    SignIn();
  else
    Authenticate(true);
}

void PlayServicesController::SignIn() {
  if (Authenticated()) return;
  Authenticate(false);
}

void PlayServicesController::Authenticate(bool silent) {
  kx::GameServices* gs = Client();
  if (!gs) return;
  // Set before the request, so that a callback that runs at once still leaves it false.
  mAuthenticating = true;
  kx::Handle<PlayServicesController> self(this);
  gs->authenticate(silent, [self](bool ok) {
    if (self) self->SignInCallback(ok);
  });
}

// A failure leaves the stored flag as it was, so a player who signed in once still gets the silent
// way at the next start.
void PlayServicesController::SignInCallback(bool success) {
  mAuthenticating = false;
  if (success) {
    kx::log_info(" Signed in!");
    kx::prefs().set_string("IsGoogleAuthenticate", "true");
  } else {
    kx::log_info("Sign-in failed");
  }
}

void PlayServicesController::Check_UnlockAchievement(int LvlNo) {
  // Finds the first position of the level, so a level listed twice unlocks only the earlier
  // achievement. With levels 5, 10, 15, completing level 10 gives position 1,
  // "achievement_steady_aim".
  auto it = std::find(UnlockAchievementsInLvls.begin(), UnlockAchievementsInLvls.end(), LvlNo);
  if (it == UnlockAchievementsInLvls.end()) return;
  size_t i = static_cast<size_t>(it - UnlockAchievementsInLvls.begin());
  // Also reached for a listed level while AchievementIds is still empty, before on_start or when
  // no client was running then.
  if (i >= AchievementIds.size()) {
    kx::log_error(object().path() + ":PlayServicesController.UnlockAchievementsInLvls lists level " +
                  std::to_string(LvlNo) + " at position " + std::to_string(i) + ", past the " +
                  std::to_string(AchievementIds.size()) + " achievements");
    return;
  }
  if (!Authenticated()) return;
  Client()->report_progress(AchievementIds[i], 100.0, [](bool ok) {
    kx::log_info(std::string("Achievement unlocked ") + (ok ? "True" : "False"));
  });
}

void PlayServicesController::SubmitScoreToLB(int score) {
  if (!Authenticated()) return;
  Client()->report_score(kBestscoreleaderboard, score, [](bool ok) {
    kx::log_info(std::string("Score submitted to LB ") + (ok ? "True" : "False"));
  });
}

void PlayServicesController::ShowLeaderBoards() {
  if (Authenticated()) {
    Client()->show_leaderboard();
    return;
  }
  // The leaderboard does not open by itself when this sign-in succeeds; the player has to ask for
  // it again. ShowAchievements works the same way.
  SignIn();
  kx::log_info("Cannot show leaderboard: not authenticated");
}

void PlayServicesController::ShowAchievements() {
  if (Authenticated()) {
    Client()->show_achievements();
    return;
  }
  SignIn();
  kx::log_info("Cannot show Achievements, not logged in");
}

KX_COMPONENT(PlayServicesController) {
  t.static_field("instance", &PlayServicesController::instance);
  t.field("UnlockAchievementsInLvls", &PlayServicesController::UnlockAchievementsInLvls);
  t.field("AchievementIds", &PlayServicesController::AchievementIds);
  t.field("IsCheckedSignIn", &PlayServicesController::IsCheckedSignIn);
  t.field("mAuthenticating", &PlayServicesController::mAuthenticating);
  t.op("CheckAutoSignIn", &PlayServicesController::CheckAutoSignIn);
  t.op("SignIn", &PlayServicesController::SignIn);
  t.op("SignInCallback", &PlayServicesController::SignInCallback);
  t.op("Check_UnlockAchievement", &PlayServicesController::Check_UnlockAchievement);
  t.op("SubmitScoreToLB", &PlayServicesController::SubmitScoreToLB);
  t.op("ShowLeaderBoards", &PlayServicesController::ShowLeaderBoards);
  t.op("ShowAchievements", &PlayServicesController::ShowAchievements);
}
