/*
 * Runs a local game-services provider: the account's achievements and leaderboards come from a
 * JSON file, while sign-in, progress and best scores live in the services store. An operation
 * activates the provider first, then checks the sign-in, then looks the id up in the account, and
 * only then touches the store. Answers for callers are queued in `later_` and run by `advance`.
 * The sign-in dialog and the list screen share one overlay layer, so whichever closes hides the
 * layer only if the other is not showing.
 */
#include "engine/services/game_services.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/overlay.h"
#include "engine/services/services_store.h"
#include "engine/store/store.h"

namespace kx {

KX_SYSTEM(GameServices);

namespace {

using nlohmann::json;

constexpr const char* kSignedInKey = "games.signed_in";
// The screens list at most this many rows (the account's achievements fit).
constexpr int kRows = 10;

// The two prefixes keep an achievement and a leaderboard with the same id apart in the store.
// Changing either one would orphan the values that players already have.
std::string progress_key(std::string_view id) {
  return "games.progress." + std::string(id);
}
std::string best_key(std::string_view id) {
  return "games.best." + std::string(id);
}

// Checks one list strictly and turns it into entries, in file order. The first problem throws, so
// a caller gets a whole list or none.
std::vector<GameServicesAccount::Entry> read_entries(const json& doc, const char* list,
                                                     const std::string& path) {
  std::vector<GameServicesAccount::Entry> out;
  // A missing list counts as empty. The test must come first, because `doc` is const and indexing
  // a const json object with an absent key is undefined.
  if (!doc.contains(list)) return out;
  if (!doc[list].is_array()) throw LoadError(path, std::string("/") + list, "an array of entries");
  std::set<std::string> seen;
  for (size_t i = 0; i < doc[list].size(); ++i) {
    const json& e = doc[list][i];
    // The JSON pointer of this entry, extended below by the key at fault: a third achievement
    // without a name is reported at "/achievements/2/name".
    std::string at = std::string("/") + list + "/" + std::to_string(i);
    if (!e.is_object()) throw LoadError(path, at, "an object {\"id\", \"name\", \"description\"}");
    // Unknown keys are errors, so a misspelt "descripton" is reported instead of silently leaving
    // the description empty.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "id" && it.key() != "name" && it.key() != "description")
        throw LoadError(path, at + "/" + it.key(), "one of id, name, description");
    for (const char* key : {"id", "name"})
      if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty())
        throw LoadError(path, at + "/" + key, std::string("the entry's ") + key);
    // Checked before the entry is built, since `value` throws a json type error, not a LoadError,
    // when the key holds something other than a text.
    if (e.contains("description") && !e["description"].is_string())
      throw LoadError(path, at + "/description", "a text");
    GameServicesAccount::Entry entry{e["id"].get<std::string>(), e["name"].get<std::string>(),
                                     e.value("description", "")};
    // `seen` is local to this call, so ids must be unique within one list, but an achievement and
    // a leaderboard may share one. The set keeps its own copy of the id, which leaves the entry
    // free to be moved afterwards.
    if (!seen.insert(entry.id).second)
      throw LoadError(path, at + "/id", "an id no earlier entry has, \"" + entry.id + "\" has one");
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

GameServicesAccount read_game_services_account(const std::string& path) {
  json doc = read_json_file(path);
  if (!doc.is_object()) throw LoadError(path, "", "an object with \"achievements\" and \"leaderboards\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "achievements" && it.key() != "leaderboards")
      throw LoadError(path, "/" + it.key(), "one of achievements, leaderboards");
  GameServicesAccount a;
  a.achievements = read_entries(doc, "achievements", path);
  a.leaderboards = read_entries(doc, "leaderboards", path);
  return a;
}

void GameServices::activate() {
  if (active_) return;
  // Set before the file is read, so a broken file is logged once and not read again by each later
  // operation. The account then stays empty, and reports for its ids fail.
  active_ = true;
  std::string path = content_dir() + "/game_services.json";
  try {
    account_ = read_game_services_account(path);
  } catch (const LoadError& e) {
    log_error(std::string("game services: the account has no achievements or leaderboards: ") + e.what());
    account_ = {};
  }
  debug("activated with " + std::to_string(account_.achievements.size()) + " achievements and " +
        std::to_string(account_.leaderboards.size()) + " leaderboards");
}

const GameServicesAccount& GameServices::account() {
  activate();
  return account_;
}

void GameServices::debug(const std::string& line) {
  if (debug_) log_info("game services: " + line);
}

const GameServicesAccount::Entry* GameServices::find(const std::vector<GameServicesAccount::Entry>& list,
                                                     std::string_view id) {
  for (const auto& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

// Read from the store on each call, so the answer follows `sign_out` and the dialog at once and
// needs no copy in memory.
bool GameServices::authenticated() {
  activate();
  return services_store().get_int(kSignedInKey) == 1;
}

// Three ways lead to an answer: an earlier sign-in answers true, a silent request without one
// answers false, and an interactive request waits in `pending_sign_in_` until a dialog button
// calls `answer_sign_in`.
void GameServices::authenticate(bool silent, std::function<void(bool)> done) {
  activate();
  if (authenticated()) {
    later([done = std::move(done)] { done(true); });
    return;
  }
  if (silent) {
    debug("silent sign-in: the player has not signed in on this device");
    later([done = std::move(done)] { done(false); });
    return;
  }
  if (pending_sign_in_) {
    // One dialog at a time: the newer request waits for the same answer.
    auto first = std::move(pending_sign_in_);
    // Wrapping nests the older requests inside the newer one, so the callers hear in the order
    // they asked: after requests A, B and C the single answer reaches A, then B, then C.
    pending_sign_in_ = [first = std::move(first), done = std::move(done)](bool ok) {
      first(ok);
      done(ok);
    };
    return;
  }
  pending_sign_in_ = std::move(done);
  // The layer must exist before its handles are used. The list screen is hidden here because it
  // shares the layer with the dialog.
  build_layer();
  layer_->set_active(true);
  dialog_->set_active(true);
  screen_->set_active(false);
}

// Both dialog buttons end here. Declining leaves the store as it was, so a later interactive
// request shows the dialog again.
void GameServices::answer_sign_in(bool ok) {
  if (ok) services_store().set_int(kSignedInKey, 1);
  debug(ok ? "signed in" : "sign-in declined");
  if (dialog_) dialog_->set_active(false);
  // The layer carries the blocker that takes the game's touches, so it has to go too, unless the
  // list screen still needs it. The dialog is hidden first.
  if (layer_ && !screen_showing()) layer_->set_active(false);
  auto done = std::move(pending_sign_in_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  // `authenticate` would otherwise take it for a dialog still waiting.
  pending_sign_in_ = nullptr;
  if (done) later([done = std::move(done), ok] { done(ok); });
}

// Only the sign-in is withdrawn. Progress and best scores stay in the store and show again after
// the next sign-in.
void GameServices::sign_out() {
  services_store().set_int(kSignedInKey, 0);
}

bool GameServices::dialog_showing() const {
  return dialog_ && dialog_->active_in_hierarchy();
}

// The checks run from sign-in to id to number, and the first that fails decides the log line.
// `done` may be empty; otherwise it is queued with the result, whichever branch was taken.
void GameServices::report_progress(std::string_view id, double percent, std::function<void(bool)> done) {
  activate();
  bool ok = false;
  if (!authenticated()) {
    debug("progress of " + std::string(id) + " not reported: not signed in");
  } else if (!find(account_.achievements, id)) {
    log_error("game services: the account has no achievement \"" + std::string(id) + "\"");
  } else if (!std::isfinite(percent)) {
    log_error("game services: progress of " + std::string(id) + " is not a number");
  } else {
    // Fractions are cut off, not rounded: 99.9 is kept as 99 and does not unlock, 250 becomes 100
    // and -5 becomes 0.
    int p = static_cast<int>(std::clamp(percent, 0.0, 100.0));
    Store& s = services_store();
    // Progress never goes back.
    if (p > s.get_int(progress_key(id))) s.set_int(progress_key(id), p);
    ok = true;
  }
  if (done) later([done = std::move(done), ok] { done(ok); });
}

void GameServices::report_score(std::string_view id, int64_t score, std::function<void(bool)> done) {
  activate();
  bool ok = false;
  if (!authenticated()) {
    debug("score for " + std::string(id) + " not reported: not signed in");
  } else if (!find(account_.leaderboards, id)) {
    log_error("game services: the account has no leaderboard \"" + std::string(id) + "\"");
  } else {
    // With nothing kept `best_score` gives -1, so a first score of 0 is stored. An equal or lower
    // score changes nothing and still counts as reported.
    if (score > best_score(id)) services_store().set_string(best_key(id), std::to_string(score));
    ok = true;
  }
  if (done) later([done = std::move(done), ok] { done(ok); });
}

double GameServices::progress(std::string_view id) {
  return services_store().get_int(progress_key(id));
}

// Scores are kept as decimal text. Text that does not start with a number, or is out of range,
// makes `stoll` throw and reads as no score, so the next score of 0 or more replaces it.
int64_t GameServices::best_score(std::string_view id) {
  std::string v = services_store().get_string(best_key(id));
  if (v.empty()) return -1;
  try {
    return std::stoll(v);
  } catch (const std::exception&) {
    log_error("game services: the best score of " + std::string(id) + " kept in " + services_store().path() +
              " is not a number; read as none");
    return -1;
  }
}

// Builds the dialog and the list screen once, all hidden; callers then switch on the part they
// want. The button callbacks hold `this`, so this object must outlive the layer.
void GameServices::build_layer() {
  if (layer_) return;
  Object* layer = overlay::layer("GameServicesOverlay", overlay::kServicesOrder);
  overlay::blocker(layer->transform());

  Image* dialog =
      overlay::panel(layer->transform(), "Dialog", {0, 0}, {760, 420}, {0.12f, 0.16f, 0.2f, 0.98f});
  Transform& d = dialog->object().transform();
  overlay::label(d, "Title", "Sign in to game services", {0, 140}, {700, 60}, 40, {1, 0.85f, 0.3f, 1});
  overlay::label(d, "Body", "Keep your achievements and best score with your account.", {0, 40}, {700, 60},
                 24);
  overlay::button(d, "SignIn", "SIGN IN", {-160, -120}, {260, 80}, [this] { answer_sign_in(true); });
  overlay::button(d, "NotNow", "NOT NOW", {160, -120}, {260, 80}, [this] { answer_sign_in(false); });

  Image* screen =
      overlay::panel(layer->transform(), "Screen", {0, 0}, {1000, 660}, {0.12f, 0.16f, 0.2f, 0.98f});
  Transform& s = screen->object().transform();
  title_ = overlay::label(s, "Title", "", {0, 285}, {900, 60}, 40, {1, 0.85f, 0.3f, 1});
  // Emptied first so that building again would not append a second set of rows behind the old
  // ones.
  rows_.clear();
  // Rows step down by 48 and are 44 high, which leaves a gap of 4. The first is centred at 215 and
  // the tenth at -217, so its lower edge, -239, stays above the close button's top at -258. More
  // rows or a larger step need a new layout.
  for (int i = 0; i < kRows; ++i)
    rows_.emplace_back(
        overlay::label(s, "Row " + std::to_string(i + 1), "", {0, 215.0f - 48.0f * i}, {920, 44}, 24));
  overlay::button(s, "Close", "CLOSE", {0, -290}, {220, 64}, [this] { close_screen(); });

  dialog->object().set_active(false);
  screen->object().set_active(false);
  layer->set_active(false);
  layer_ = layer;
  dialog_ = &dialog->object();
  screen_ = &screen->object();
}

// Refills the fixed set of labels rather than creating new ones. With 3 texts, rows 4 to 10 are
// blanked and hidden, so nothing is left over from a longer list.
void GameServices::show_rows(const std::string& title, const std::vector<std::string>& rows) {
  build_layer();
  title_->text = title;
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->text = i < rows.size() ? rows[i] : "";
    rows_[i]->object().set_active(i < rows.size());
  }
  layer_->set_active(true);
  screen_->set_active(true);
}

bool GameServices::show_achievements() {
  activate();
  if (!authenticated()) {
    debug("achievements not shown: not signed in");
    return false;
  }
  std::vector<std::string> rows;
  for (const auto& a : account_.achievements) {
    std::string row = a.name + (a.description.empty() ? "" : " - " + a.description);
    double p = progress(a.id);
    // Progress is stored in whole percent, so the cast loses nothing: 100 shows UNLOCKED, 1 to 99
    // show the number, and 0 shows LOCKED.
    row += p >= 100 ? "   UNLOCKED"
           : p > 0  ? "   " + std::to_string(static_cast<int>(p)) + " %"
                    : "   LOCKED";
    rows.push_back(std::move(row));
  }
  show_rows("ACHIEVEMENTS", rows);
  return true;
}

bool GameServices::show_leaderboard(std::string_view id) {
  activate();
  if (!authenticated()) {
    debug("leaderboard not shown: not signed in");
    return false;
  }
  // An empty id stands for the default leaderboard. Either way the id must be in the account, or
  // the call logs an error and shows nothing.
  std::string which = id.empty() ? default_leaderboard_ : std::string(id);
  const auto* board = find(account_.leaderboards, which);
  if (!board) {
    log_error("game services: the account has no leaderboard \"" + which + "\"");
    return false;
  }
  int64_t best = best_score(which);
  show_rows(board->name, {best < 0 ? "No score yet" : "1.   You   " + std::to_string(best)});
  return true;
}

bool GameServices::screen_showing() const {
  return screen_ && screen_->active_in_hierarchy();
}

// The counterpart of `answer_sign_in`: the screen goes first, then the layer with its blocker,
// unless the sign-in dialog is still up.
void GameServices::close_screen() {
  if (screen_) screen_->set_active(false);
  if (layer_ && !dialog_showing()) layer_->set_active(false);
}

void GameServices::advance(float) {
  // The queue is taken out before any callback runs. A callback that makes another request appends
  // to the fresh `later_`, which is served next frame, and does not disturb this loop.
  auto now = std::move(later_);
  later_.clear();
  for (auto& f : now) f();
}

}  // namespace kx
