// Advertising networks behind one adapter: the game asks it to load and show interstitials
// and rewarded videos of network 1, 2 or 3, and hears once, when a rewarded video closes,
// whether the reward was earned.
//
//   auto* ads = kx::system<kx::AdNetworks>();
//   ads->load(kx::AdKind::Rewarded, 2);
//   ads->show_rewarded(2, [](bool earned) { if (earned) pay(); });
//
// The networks are simulated: content/ad_networks.json (or the file that the setting
// "ad_networks" names, relative to the content folder) gives each one its name, colour and,
// per kind of ad, its fill rate, load time and failure modes:
//
//   {"seed": 7, "networks": [{"number": 1, "name": "Brightline", "color": [0.9, 0.4, 0.2, 1],
//     "interstitial": {"fill_rate": 0.9, "load_seconds": 1, "timeout_rate": 0.05,
//                      "timeout_seconds": 8, "show_error_rate": 0.02, "seconds": 3},
//     "rewarded": {"fill_rate": 0.95, "load_seconds": 2, "seconds": 5, "auto_load": true}}]}
//
// Every key of a kind is optional (the defaults are those of AdFormat). A load ends after
// `load_seconds` with an ad ready, or with "no fill" (1 − fill_rate of the loads); a share
// `timeout_rate` of loads never answers and fails after `timeout_seconds`; without network
// a load fails at once. A ready ad fails to show in `show_error_rate` of the shows. Draws
// come from the adapter's own random source, seeded by "seed", so the game's own draws and
// a run's outcome do not depend on advertising. A broken file is logged with its path, the
// JSON pointer and what was expected, and no network is available.
//
// Showing covers the game with an overlay (the layer "AdOverlay": "Creative/Network",
// "Creative/Kind", "Creative/Countdown" and the button "Creative/Close") and freezes game
// time (time scale 0, put back on close), as a phone's ad covers and pauses the game. The
// countdown runs on frame time: an interstitial's close button appears after `seconds`; a
// rewarded video can be closed at any moment, and earns its reward only when closed after
// its `seconds` have run out.
//
// Callbacks: `closed(earned)` of a show_rewarded that returned true runs exactly once,
// when the video closes; a show that returned false (none ready, a show error, another ad
// on screen) shows nothing and never calls it.
//
// Lifecycle of one ad of a kind and network: empty -> loading -> ready -> showing -> empty.
// With auto_load (from the file, or set_auto_load) an empty one loads again by itself.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/math/color.h"

namespace kx {

class Object;
class Text;
class Button;
class Image;

enum class AdKind { Interstitial, Rewarded };

struct AdFormat {
  float fill_rate = 1;        // share of loads that end with an ad
  float load_seconds = 1;     // how long a load takes
  float timeout_rate = 0;     // share of loads that never answer...
  float timeout_seconds = 8;  // ...and fail after this long
  float show_error_rate = 0;  // share of shows of a ready ad that fail
  float seconds = 5;          // interstitial: until it can be closed; video: its length
  bool auto_load = false;     // loads again by itself whenever it is empty
};

struct AdNetworkInfo {
  int number = 0;  // 1, 2 or 3
  std::string name;
  Color color{0.3f, 0.3f, 0.3f, 1};
  AdFormat interstitial, rewarded;
};

struct AdNetworkFile {
  uint64_t seed = 1;
  std::vector<AdNetworkInfo> networks;
};

// Reads a network file; throws LoadError naming the file, the JSON pointer and what was
// expected.
AdNetworkFile read_ad_networks(const std::string& path);

class AdNetworks : public System {
 public:
  static constexpr int kNetworks = 3;
  enum class State { Empty, Loading, Ready, Showing };

  // Starts loading one ad, unless one is loading, ready or showing. The networks' SDKs call
  // this "request" or "load"; both mean this.
  void load(AdKind kind, int network);
  // Keeps one ad loaded: loads now, and again whenever it is empty.
  void set_auto_load(AdKind kind, int network, bool on);
  bool auto_load(AdKind kind, int network);
  State state(AdKind kind, int network);
  bool ready(AdKind kind, int network) { return state(kind, network) == State::Ready; }
  // Why the last load of that ad failed ("" after a success).
  std::string last_error(AdKind kind, int network);

  // Shows the ready interstitial; false (and nothing shows) when none is ready, another ad
  // is on screen or the show fails.
  bool show_interstitial(int network);
  // Shows the ready rewarded video; false when none shows (and `closed` is dropped).
  bool show_rewarded(int network, std::function<void(bool earned)> closed);

  bool showing() const { return showing_kind_ >= 0; }
  // Seconds of the countdown left (0 when nothing shows).
  float seconds_left() const { return showing() ? left_ : 0; }
  // The close button.
  void close();

  // Loads the network file now (otherwise done on first use); tests point the setting
  // "ad_networks" at a file of their own first.
  void configure();
  const AdNetworkInfo* network(int number);

  void advance(float dt) override;

 private:
  struct Slot {
    State state = State::Empty;
    float left = 0;      // loading: seconds until it answers
    bool fails = false;  // loading: how it answers
    bool auto_load = false;
    std::string error = "";
  };
  Slot* slot(AdKind kind, int network);
  const AdFormat* format(AdKind kind, int network);
  void start_load(AdKind kind, int network, Slot& s);
  bool draw(float probability);
  void open_overlay(AdKind kind, int network);
  void update_overlay();

  bool configured_ = false;
  AdNetworkFile file_;
  std::mt19937_64 random_{1};
  std::array<std::array<Slot, kNetworks>, 2> slots_{};
  int showing_kind_ = -1, showing_network_ = 0;
  float left_ = 0, saved_time_scale_ = 1;
  std::function<void(bool)> closed_;

  Handle<Object> overlay_;
  Handle<Image> creative_;
  Handle<Text> network_label_, kind_label_, countdown_, close_label_;
  Handle<Button> close_button_;
};

}  // namespace kx
