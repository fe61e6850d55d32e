// Game services: the player's account with a game-services provider (sign-in,
// achievements, leaderboards) and the provider's own screens that list them.
//
//   auto* gs = kx::system<kx::GameServices>();
//   gs->authenticate(/*silent=*/true, [](bool ok) { ... });
//   gs->report_progress("achievement_first_blood", 100, [](bool ok) { ... });
//   gs->report_score("leaderboard_best_score", 12500, [](bool ok) { ... });
//   gs->show_achievements();
//
// This build's provider is local. The account's achievements and leaderboards are those of
// content/game_services.json:
//   {"achievements": [{"id": "achievement_first_blood", "name": "First Blood",
//                      "description": "Complete mission 1"}, ...],
//    "leaderboards": [{"id": "leaderboard_best_score", "name": "Best score"}]}
// and the player's sign-in, achievement progress and best scores are kept in the data
// directory's "services" store (data_store), so they last from run to run.
//
// Sign-in: silent sign-in succeeds when the player signed in on this device before;
// interactive sign-in shows the provider's dialog (the layer "GameServicesOverlay":
// "Dialog/SignIn" and "Dialog/NotNow"), and the answer is the player's. Reports while not
// signed in, or for an id the account does not have, fail. Scores keep the best (highest).
//
// Screens: show_achievements and show_leaderboard list the account over the game, in the
// same layer ("Screen/Title", "Screen/Row 1" ... and "Screen/Close"); they need a signed-in
// player and show nothing otherwise.
//
// Callbacks run on the main thread in a later frame, never inside the call that asked.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"

namespace kx {

class Object;
class Text;

struct GameServicesAccount {
  struct Entry {
    std::string id, name, description;
  };
  std::vector<Entry> achievements, leaderboards;
};

// Reads an account file; throws LoadError naming the file, the JSON pointer and what was
// expected.
GameServicesAccount read_game_services_account(const std::string& path);

class GameServices : public System {
 public:
  // Sets up the provider (reads the account file); idempotent. The other operations do it
  // on first use.
  void activate();
  void set_debug_log(bool on) { debug_ = on; }
  const GameServicesAccount& account();

  bool authenticated();
  void authenticate(bool silent, std::function<void(bool)> done);
  // Cancels the sign-in: the next silent sign-in fails.
  void sign_out();
  bool dialog_showing() const;

  void report_progress(std::string_view achievement_id, double percent, std::function<void(bool)> done);
  void report_score(std::string_view leaderboard_id, int64_t score, std::function<void(bool)> done);
  void set_default_leaderboard(std::string id) { default_leaderboard_ = std::move(id); }
  const std::string& default_leaderboard() const { return default_leaderboard_; }

  // The player's progress (0 to 100) and whether it is unlocked (100).
  double progress(std::string_view achievement_id);
  bool unlocked(std::string_view achievement_id) { return progress(achievement_id) >= 100; }
  // The best score, or -1 when none was reported.
  int64_t best_score(std::string_view leaderboard_id);

  // The provider's screens; false when nothing shows (not signed in, no such leaderboard).
  bool show_achievements();
  bool show_leaderboard(std::string_view leaderboard_id = {});
  bool screen_showing() const;
  void close_screen();

  void advance(float dt) override;

 private:
  void later(std::function<void()> f) { later_.push_back(std::move(f)); }
  const GameServicesAccount::Entry* find(const std::vector<GameServicesAccount::Entry>& list,
                                         std::string_view id);
  void build_layer();
  void show_rows(const std::string& title, const std::vector<std::string>& rows);
  void answer_sign_in(bool ok);
  void debug(const std::string& line);

  bool active_ = false;
  bool debug_ = false;
  GameServicesAccount account_;
  std::string default_leaderboard_;
  std::function<void(bool)> pending_sign_in_;
  std::vector<std::function<void()>> later_;
  Handle<Object> layer_, dialog_, screen_;
  Handle<Text> title_;
  std::vector<Handle<Text>> rows_;
};

}  // namespace kx
