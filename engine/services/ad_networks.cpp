/*
 * Simulates advertising networks described by a JSON file: seeded random draws decide whether
 * loads and shows succeed, and a shown ad is a panel with a countdown. Each pair of ad kind and
 * network has a slot that goes from Empty to Loading, then to Ready or back to Empty, and from
 * Ready to Showing and back to Empty. load() or auto-loading starts that path, advance() moves the
 * timers, the show methods open the shared overlay and close() ends it. One ad shows at a time,
 * with game time stopped meanwhile.
 */
#include "engine/services/ad_networks.h"

#include <cmath>
#include <set>

#include "engine/core/asset.h"
#include "engine/core/clock.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/services/overlay.h"

namespace kx {

KX_SYSTEM(AdNetworks);

namespace {

using nlohmann::json;

// An auto-loading ad whose load failed waits this long before it tries again, so a network
// without fill is not asked every frame.
constexpr float kRetrySeconds = 30;

const char* kind_name(AdKind k) {
  return k == AdKind::Interstitial ? "interstitial" : "rewarded video";
}

// An absent key keeps the fallback. A bad value is reported by its place in the document, such as
// "/networks/0/rewarded/fill_rate".
float rate(const json& j, const std::string& path, const std::string& at, const char* key, float fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
    throw LoadError(path, at + "/" + key, "a share from 0 to 1");
  return v.get<float>();
}

// Works like rate(), with an upper limit of one hour.
float seconds(const json& j, const std::string& path, const std::string& at, const char* key,
              float fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600)
    throw LoadError(path, at + "/" + key, "seconds from 0 to 3600");
  return v.get<float>();
}

AdFormat read_format(const json& j, const std::string& path, const std::string& at) {
  if (!j.is_object()) throw LoadError(path, at, "an object of the ad kind's values");
  static const std::set<std::string> keys = {"fill_rate",       "load_seconds",    "timeout_rate",
                                             "timeout_seconds", "show_error_rate", "seconds",
                                             "auto_load"};
  // Unknown keys are refused because a misspelt one would otherwise leave its default in force
  // unnoticed.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!keys.count(it.key()))
      throw LoadError(
          path, at + "/" + it.key(),
          "one of fill_rate, load_seconds, timeout_rate, timeout_seconds, show_error_rate, seconds, "
          "auto_load");
  // Each read passes the field's own default as the fallback, so an empty object yields a default
  // AdFormat.
  AdFormat f;
  f.fill_rate = rate(j, path, at, "fill_rate", f.fill_rate);
  f.load_seconds = seconds(j, path, at, "load_seconds", f.load_seconds);
  f.timeout_rate = rate(j, path, at, "timeout_rate", f.timeout_rate);
  f.timeout_seconds = seconds(j, path, at, "timeout_seconds", f.timeout_seconds);
  f.show_error_rate = rate(j, path, at, "show_error_rate", f.show_error_rate);
  f.seconds = seconds(j, path, at, "seconds", f.seconds);
  if (j.contains("auto_load")) {
    if (!j["auto_load"].is_boolean()) throw LoadError(path, at + "/auto_load", "true or false");
    f.auto_load = j["auto_load"].get<bool>();
  }
  return f;
}

}  // namespace

// Reads and checks the whole file, throwing LoadError at the first wrong value, so a caller gets
// either a complete description or none. The seed, the colour and both ad kinds are optional;
// number and name are required.
AdNetworkFile read_ad_networks(const std::string& path) {
  json doc = read_json_file(path);
  if (!doc.is_object() || !doc.contains("networks") || !doc["networks"].is_array())
    throw LoadError(path, "", "an object with an array \"networks\"");
  AdNetworkFile out;
  if (doc.contains("seed")) {
    if (!doc["seed"].is_number_unsigned()) throw LoadError(path, "/seed", "a whole number of 0 or more");
    out.seed = doc["seed"].get<uint64_t>();
  }
  std::set<int> seen;
  const json& list = doc["networks"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& n = list[i];
    std::string at = "/networks/" + std::to_string(i);
    if (!n.is_object()) throw LoadError(path, at, "an object describing one network");
    for (auto it = n.begin(); it != n.end(); ++it)
      if (it.key() != "number" && it.key() != "name" && it.key() != "color" && it.key() != "interstitial" &&
          it.key() != "rewarded")
        throw LoadError(path, at + "/" + it.key(), "one of number, name, color, interstitial, rewarded");
    AdNetworkInfo info;
    // slot() turns this number into an array index, so it has to stay within 1..kNetworks.
    if (!n.contains("number") || !n["number"].is_number_integer() || n["number"].get<int>() < 1 ||
        n["number"].get<int>() > AdNetworks::kNetworks)
      throw LoadError(path, at + "/number", "the network number 1, 2 or 3");
    info.number = n["number"].get<int>();
    // network() returns the first match, so a second entry with the same number could not be
    // reached.
    if (!seen.insert(info.number).second)
      throw LoadError(path, at + "/number",
                      "a number no earlier network has, " + std::to_string(info.number) + " has one");
    if (!n.contains("name") || !n["name"].is_string() || n["name"].get<std::string>().empty())
      throw LoadError(path, at + "/name", "the network's name");
    info.name = n["name"].get<std::string>();
    if (n.contains("color")) {
      const json& c = n["color"];
      bool ok = c.is_array() && c.size() == 4;
      // The ok test in the loop condition keeps c[k] from being read unless c is an array of four.
      for (size_t k = 0; ok && k < 4; ++k)
        ok = c[k].is_number() && c[k].get<double>() >= 0 && c[k].get<double>() <= 1;
      if (!ok) throw LoadError(path, at + "/color", "a colour [r, g, b, a] of numbers from 0 to 1");
      info.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    }
    if (n.contains("interstitial"))
      info.interstitial = read_format(n["interstitial"], path, at + "/interstitial");
    if (n.contains("rewarded")) info.rewarded = read_format(n["rewarded"], path, at + "/rewarded");
    out.networks.push_back(std::move(info));
  }
  return out;
}

// ---- the adapter ---------------------------------------------------------------------------

void AdNetworks::configure() {
  // Set whether or not the file can be read: after a failure there are simply no networks, and
  // later calls do not read the file and log the error again.
  configured_ = true;
  file_ = {};
  for (auto& kind : slots_)
    for (Slot& s : kind) s = Slot{};
  std::string name = setting("ad_networks");
  if (name.empty()) name = "ad_networks.json";
  // A leading slash marks an absolute path; other names are taken from the content directory.
  std::string path = name[0] == '/' ? name : content_dir() + "/" + name;
  try {
    file_ = read_ad_networks(path);
  } catch (const LoadError& e) {
    log_error(std::string("ads: no advertising network is available: ") + e.what());
    file_ = {};
  }
  // The same seed and the same sequence of draws give the same ad results in each run.
  random_.seed(file_.seed);
  for (const AdNetworkInfo& n : file_.networks) {
    // slot() cannot return null here, since the reader accepted only numbers within its range.
    slot(AdKind::Interstitial, n.number)->auto_load = n.interstitial.auto_load;
    slot(AdKind::Rewarded, n.number)->auto_load = n.rewarded.auto_load;
  }
}

// The pointer leads into file_ and is valid until configure() replaces it. Null means the file has
// no such network.
const AdNetworkInfo* AdNetworks::network(int number) {
  if (!configured_) configure();
  for (const AdNetworkInfo& n : file_.networks)
    if (n.number == number) return &n;
  return nullptr;
}

// Checks only the range, not whether the file describes the network; callers that need its values
// also test format(). Network 1 is at index 0.
AdNetworks::Slot* AdNetworks::slot(AdKind kind, int network) {
  if (network < 1 || network > kNetworks) return nullptr;
  return &slots_[kind == AdKind::Interstitial ? 0 : 1][static_cast<size_t>(network - 1)];
}

const AdFormat* AdNetworks::format(AdKind kind, int number) {
  const AdNetworkInfo* n = network(number);
  if (!n) return nullptr;
  return kind == AdKind::Interstitial ? &n->interstitial : &n->rewarded;
}

// Probabilities of 0 and 1 use no random number, so changing a rate to or from them shifts the
// results of later draws.
bool AdNetworks::draw(float probability) {
  if (probability <= 0) return false;
  if (probability >= 1) return true;
  return std::uniform_real_distribution<float>(0, 1)(random_) < probability;
}

// The outcome is decided here, but advance() reveals it once s.left has run out. The network must
// be configured, because f is used without a null test; the callers check that first.
void AdNetworks::start_load(AdKind kind, int network, Slot& s) {
  const AdFormat* f = format(kind, network);
  if (!network_reachable()) {
    s.state = State::Empty;
    s.error = "no connection";
    // This wait holds back auto-loading only; load() may try again at once.
    s.left = kRetrySeconds;
    log_info("ads: network " + std::to_string(network) + " " + kind_name(kind) +
             " not loaded: no connection");
    return;
  }
  s.state = State::Loading;
  // The timeout is drawn first, and fill only if there was none. With a timeout rate of 0.1 and a
  // fill rate of 0.8, a load succeeds with a chance of 0.9 * 0.8 = 0.72.
  if (draw(f->timeout_rate)) {
    s.fails = true;
    s.error = "timed out";
    s.left = f->timeout_seconds;
  } else {
    s.fails = !draw(f->fill_rate);
    s.error = s.fails ? "no fill" : "";
    s.left = f->load_seconds;
  }
}

void AdNetworks::load(AdKind kind, int network) {
  if (!configured_) configure();
  Slot* s = slot(kind, network);
  if (!s || !format(kind, network)) {
    log_error("ads: no advertising network " + std::to_string(network) + " is configured; " +
              kind_name(kind) + " not loaded");
    return;
  }
  // An ad that is loading, ready or on screen is left alone, so repeated calls do not restart its
  // timer.
  if (s->state != State::Empty) return;
  start_load(kind, network, *s);
}

void AdNetworks::set_auto_load(AdKind kind, int network, bool on) {
  if (!configured_) configure();
  Slot* s = slot(kind, network);
  if (!s || !format(kind, network)) {
    log_error("ads: no advertising network " + std::to_string(network) + " is configured");
    return;
  }
  if (on && !s->auto_load) s->left = 0;  // load at the next frame
  s->auto_load = on;
}

bool AdNetworks::auto_load(AdKind kind, int network) {
  if (!configured_) configure();
  Slot* s = slot(kind, network);
  return s && s->auto_load;
}

// An unknown network reads as Empty, the same as one with nothing loaded.
AdNetworks::State AdNetworks::state(AdKind kind, int network) {
  if (!configured_) configure();
  Slot* s = slot(kind, network);
  return s ? s->state : State::Empty;
}

std::string AdNetworks::last_error(AdKind kind, int network) {
  Slot* s = slot(kind, network);
  return s ? s->error : "no such network";
}

bool AdNetworks::show_interstitial(int network) {
  if (!configured_) configure();
  Slot* s = slot(AdKind::Interstitial, network);
  std::string who = "ads: network " + std::to_string(network) + " interstitial ";
  if (showing()) {
    log_info(who + "not shown: another ad is on screen");
    return false;
  }
  if (!s || s->state != State::Ready) {
    log_info(who + "not shown: none is ready");
    return false;
  }
  // A Ready slot implies a configured network, because loading starts only after format() was
  // found, so the result needs no null test.
  if (draw(format(AdKind::Interstitial, network)->show_error_rate)) {
    s->state = State::Empty;
    s->error = "show error";
    // With no wait left, an auto-loading slot starts a new load at the next advance().
    s->left = 0;
    log_info(who + "failed to show");
    return false;
  }
  open_overlay(AdKind::Interstitial, network);
  return true;
}

// Returns false when nothing opens, and then drops the callback without calling it. After true,
// close() calls it with whether the reward was earned.
bool AdNetworks::show_rewarded(int network, std::function<void(bool)> closed) {
  if (!configured_) configure();
  Slot* s = slot(AdKind::Rewarded, network);
  std::string who = "ads: network " + std::to_string(network) + " rewarded video ";
  bool ok = false;
  if (showing()) {
    log_info(who + "not shown: another ad is on screen");
  } else if (!s || s->state != State::Ready) {
    log_info(who + "not shown: none is ready");
  } else if (draw(format(AdKind::Rewarded, network)->show_error_rate)) {
    s->state = State::Empty;
    s->error = "show error";
    s->left = 0;
    log_info(who + "failed to show");
  } else {
    ok = true;
  }
  if (!ok) return false;
  // Stored only once the ad is sure to open, so a refused call cannot replace the callback of the
  // ad on screen.
  closed_ = std::move(closed);
  open_overlay(AdKind::Rewarded, network);
  return true;
}

void AdNetworks::open_overlay(AdKind kind, int network) {
  const AdNetworkInfo* info = this->network(network);
  const AdFormat* f = format(kind, network);
  slot(kind, network)->state = State::Showing;
  showing_kind_ = static_cast<int>(kind);
  showing_network_ = network;
  left_ = f->seconds;
  // Both show methods refuse while an ad is up, so this saves the game's own scale and not the 0
  // set below.
  saved_time_scale_ = time_scale();
  set_time_scale(0);

  // The panel is built for the first ad and reused; what differs between ads is set after this
  // block.
  if (!overlay_) {
    Object* layer = overlay::layer("AdOverlay", overlay::kAdOrder);
    overlay::blocker(layer->transform(), {0, 0, 0, 0.9f});
    Image* creative = overlay::panel(layer->transform(), "Creative", {0, 0}, {1000, 560}, info->color);
    Transform& c = creative->object().transform();
    network_label_ = overlay::label(c, "Network", "", {0, 150}, {900, 90}, 64);
    kind_label_ = overlay::label(c, "Kind", "", {0, 40}, {900, 60}, 34);
    countdown_ = overlay::label(c, "Countdown", "", {0, -120}, {900, 60}, 34);
    close_button_ = overlay::button(c, "Close", "CLOSE", {400, 220}, {160, 70}, [this] { close(); });
    close_label_ = close_button_->object().transform().find("Label")->object().get_component<Text>();
    creative_ = creative;
    overlay_ = layer;
  }
  overlay_->set_active(true);
  creative_->color = info->color;
  network_label_->text = info->name;
  kind_label_->text = kind == AdKind::Interstitial ? "ADVERTISEMENT" : "REWARDED VIDEO";
  log_info("ads: network " + std::to_string(network) + " " + kind_name(kind) + " shows");
  // Fills in the countdown and the button at once instead of leaving the previous ad's text until
  // the next advance().
  update_overlay();
}

void AdNetworks::update_overlay() {
  if (!overlay_ || !showing()) return;
  // Rounded up, so 4.2 s reads as 5 and the text does not reach 0 while time remains.
  int whole = static_cast<int>(std::ceil(left_));
  bool rewarded = showing_kind_ == static_cast<int>(AdKind::Rewarded);
  Object& close_obj = close_button_->object();
  Text* close_label = close_label_.get();
  if (rewarded) {
    countdown_->text = left_ > 0 ? "Reward in " + std::to_string(whole) + " s" : "Reward earned";
    close_label->text = left_ > 0 ? "SKIP" : "CLOSE";
    // A rewarded video can be left early, at the price of the reward.
    close_obj.set_active(true);
  } else {
    countdown_->text = left_ > 0 ? "Close in " + std::to_string(whole) : "";
    close_label->text = "CLOSE";
    // An interstitial has no way out until its countdown ends.
    close_obj.set_active(left_ <= 0);
  }
}

void AdNetworks::close() {
  if (!showing()) return;
  auto kind = static_cast<AdKind>(showing_kind_);
  bool interstitial = kind == AdKind::Interstitial;
  if (interstitial && left_ > 0) return;  // its close button is not there yet
  // Only a rewarded video watched to the end earns; leaving at 0.1 s left counts as skipped.
  bool earned = !interstitial && left_ <= 0;
  Slot* s = slot(kind, showing_network_);
  s->state = State::Empty;
  s->error = "";
  // Lets an auto-loading slot fetch its next ad without the retry wait.
  s->left = 0;
  // Marks that no ad is showing. showing_network_ keeps its value, which the log line below still
  // needs.
  showing_kind_ = -1;
  if (overlay_) overlay_->set_active(false);
  set_time_scale(saved_time_scale_);
  log_info("ads: network " + std::to_string(showing_network_) + " " + kind_name(kind) + " closed" +
           (interstitial ? ""
            : earned     ? ", reward earned"
                         : ", skipped"));
  // The callback is moved out and the member cleared before the call, so that the callback can
  // itself show another rewarded video without its new callback being wiped. For the same reason
  // the state and time scale are restored first.
  auto done = std::move(closed_);
  closed_ = nullptr;
  if (done) done(earned);
}

void AdNetworks::advance(float) {
  // Nothing runs until the networks have been configured, so auto-loading begins only after that.
  if (!configured_) return;
  // An open ad sets the time scale to 0, so scaled time would freeze its own countdown.
  float dt = unscaled_delta_time();

  for (int k = 0; k < 2; ++k) {
    auto kind = static_cast<AdKind>(k);
    for (int n = 1; n <= kNetworks; ++n) {
      Slot& s = *slot(kind, n);
      // A slot takes one branch per call, so a load started below is first counted down in the
      // next call, and even a load time of 0 is not ready at once.
      if (s.state == State::Loading) {
        s.left -= dt;
        if (s.left > 0) continue;
        std::string who = "ads: network " + std::to_string(n) + " " + kind_name(kind);
        if (s.fails) {
          s.state = State::Empty;
          s.left = kRetrySeconds;
          log_info(who + " failed to load: " + s.error);
        } else {
          s.state = State::Ready;
          log_info(who + " loaded");
        }
      } else if (s.state == State::Empty && s.auto_load && format(kind, n)) {
        // A fresh slot has its auto-load wait counted here too; a failed one waits out
        // kRetrySeconds first.
        s.left -= dt;
        if (s.left <= 0) start_load(kind, n, s);
      }
    }
  }
  if (showing()) {
    // Stops at 0, the value that update_overlay() and close() take as the end of the ad.
    left_ = std::max(0.0f, left_ - dt);
    update_overlay();
  }
}

}  // namespace kx
