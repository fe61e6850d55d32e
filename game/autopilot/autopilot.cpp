/*
 * Plays a mission by feeding touches to the game's own input, and can run one from start to
 * result. On each frame AutopilotPlayer deals with pages and pauses first, then a throw under way,
 * then picks a target, steers the orbit camera onto it by drags and holds the fire button while a
 * ray from the camera meets it. drive creates or removes that player when the autopilot is
 * switched. run_autopilot_mission switches it on, steps the engine until the result page and
 * prints the outcome.
 */
#include "game/autopilot/autopilot.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/physics/queries.h"
#include "engine/scene/camera.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/autopilot/autopilot_eyes.h"
#include "game/autopilot/autopilot_soldier.h"
#include "game/mission/Levelshandler.h"
#include "game/mission/MouseOrbitImproved.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/Wavemanager.h"
#include "game/mission/WeaponManger.h"
#include "game/mission_ai/AIChopper.h"
#include "game/mission_ai/AIbehaviour.h"
#include "game/progress/Upgradepage.h"

namespace {

using autopilot::angles_of;
using autopilot::control_center;

constexpr int kTapFinger = 9;
constexpr float kAlignedDegrees = 0.08f;  // camera this close to the aim: the shot will tell

kx::Object* head_of(AIbehaviour& s) {
  if (s.Playeranim)
    if (kx::Transform* h = s.Playeranim->bone("Head")) return &h->object();
  return nullptr;
}

kx::Object* chopper_part(AIChopper& c) {
  for (kx::Transform* t : c.transform().children())
    if (t->object().compare_tag("Helicopter") && t->object().active_in_hierarchy()) return &t->object();
  return c.object().compare_tag("Helicopter") ? &c.object() : nullptr;
}

}  // namespace

void AutopilotPlayer::on_create() {
  current = this;
}

// Lifts both held fingers, so that no touch stays down in the input once nothing steers it.
void AutopilotPlayer::on_disable() {
  lift_drag();
  hold_fire(false);
}

// The first call only lands the finger in the middle and drops its delta; steer works out a new
// one later. On a screen 1000 wide the finger may go from 150 to 850, and a step past that lifts
// it instead.
void AutopilotPlayer::drag(kx::Vec2 delta) {
  kx::Input& in = kx::input();
  kx::Vec2 screen = in.screen_size();
  kx::Vec2 centre = screen * 0.5f;
  delta.x = kx::clamp(delta.x, -kMaxDragPixels, kMaxDragPixels);
  delta.y = kx::clamp(delta.y, -kMaxDragPixels, kMaxDragPixels);
  if (!dragging_) {
    drag_at_ = centre;
    in.feed_touch_down(kDragFinger, drag_at_);
    dragging_ = true;
    return;  // the finger lands this frame and moves from the next
  }
  kx::Vec2 next = drag_at_ + delta;
  if (next.x < 0.15f * screen.x || next.x > 0.85f * screen.x || next.y < 0.15f * screen.y ||
      next.y > 0.85f * screen.y) {
    lift_drag();  // off the edge: lift and land again in the middle
    return;
  }
  drag_at_ = next;
  in.feed_touch_move(kDragFinger, drag_at_);
}

void AutopilotPlayer::lift_drag() {
  if (!dragging_) return;
  kx::input().feed_touch_up(kDragFinger);
  dragging_ = false;
}

// Returns without setting firing_ when the button cannot be found, so the next call tries again.
// shots_held restarts at each press and release.
void AutopilotPlayer::hold_fire(bool on) {
  if (on == firing_) return;
  kx::Input& in = kx::input();
  if (on) {
    std::optional<kx::Vec2> at = control_center("Playercontrol", "Firenow", true);
    if (!at) return;
    in.feed_touch_down(kButtonFinger, *at);
  } else {
    in.feed_touch_up(kButtonFinger);
  }
  firing_ = on;
  shots_held = 0;
}

// True means the touch was fed, not that the button acted. While an earlier tap is still down, a
// new one is refused.
bool AutopilotPlayer::tap(const char* component, const char* op) {
  std::optional<kx::Vec2> at = control_center(component, op, false);
  if (!at) return false;
  kx::Input& in = kx::input();
  if (in.finger_down(kTapFinger)) return false;
  in.feed_touch_down(kTapFinger, *at);
  in.feed_touch_up(kTapFinger);
  return true;
}

// The ray runs one unit past the point, so that a collider at or just behind it is still met. A
// soldier counts only when the head itself is hit first, a helicopter when the hit object has its
// tag.
bool AutopilotPlayer::visible(const Aim& a) const {
  kx::Camera* cam = kx::Camera::main();
  if (!cam || !a.object) return false;
  kx::Vec3 from = cam->transform().position();
  kx::Vec3 d = a.point - from;
  kx::RaycastHit hit;
  if (!kx::physics::raycast(from, d, hit, d.length() + 1, kx::kAllLayers)) return false;
  if (a.chopper) return hit.object && hit.object->compare_tag("Helicopter");
  return hit.object == a.object;
}

// A live, visible helicopter comes before every soldier. Among soldiers, one that heals gets 1000
// added: at distance 20 it scores 1020 and loses to one at 200.
bool AutopilotPlayer::choose_target(Aim& out) {
  double now = kx::game_time();
  kx::Camera* cam = kx::Camera::main();
  if (!cam) return false;
  kx::Vec3 eye = cam->transform().position();
  if (AIChopper* c = AIChopper::Obj.get(); c && !c->Isdead) {
    if (kx::Object* part = chopper_part(*c)) {
      Aim a{part, part->transform().position(), true, false};
      if (visible(a)) {
        out = a;
        return true;
      }
    }
  }
  UIcontrol* ui = UIcontrol::Obj.get();
  if (!ui) return false;
  bool found = false;
  float best = 0;
  for (auto& h : ui->AllAIagents) {
    auto* s = dynamic_cast<AIbehaviour*>(h.get());
    if (!s || s->IsDead) continue;
    kx::Object* head = head_of(*s);
    // on_update gives up a head it has aimed at for too long; it is passed over for 3 s so that
    // others get a turn.
    if (!head || (head == given_up_.get() && now < given_up_until_)) continue;
    Aim a{head, head->transform().position(), false,
          s->CurrentAIplayerStatus == AIbehaviour::AIplayerstatus::Run && s->Targetpoint};
    // Soldiers whose wounds stay come first, then the nearest. One that would not come
    // before the best so far is not looked at (the ray is the costly part).
    float score = kx::distance(eye, a.point) + (a.heals ? 1000.0f : 0.0f);
    if (found && !(score < best)) continue;
    if (!visible(a)) continue;
    out = a;
    best = score;
    found = true;
  }
  return found;
}

// Tries each live soldier as the middle and counts those within kBunchRadius, itself included. The
// first bunch that is large enough is taken, not the largest, and centre is the mean of its
// positions.
bool AutopilotPlayer::bunched_soldiers(kx::Vec3& centre) const {
  UIcontrol* ui = UIcontrol::Obj.get();
  if (!ui) return false;
  std::vector<kx::Vec3> at;
  for (auto& h : ui->AllAIagents)
    if (auto* s = dynamic_cast<AIbehaviour*>(h.get()); s && !s->IsDead)
      at.push_back(s->transform().position());
  for (kx::Vec3 c : at) {
    kx::Vec3 sum;
    int n = 0;
    for (kx::Vec3 p : at)
      if (kx::distance(p, c) < kBunchRadius) {
        sum += p;
        ++n;
      }
    if (n >= kBunchCount) {
      centre = sum / static_cast<float>(n);
      return true;
    }
  }
  return false;
}

// Feeds at most one drag toward the point and tells whether the camera already looks the right
// way, so callers call again each frame until it is true.
bool AutopilotPlayer::steer(kx::Vec3 point, const float* pitch_override) {
  Playercontrol* p = Playercontrol::Obj.get();
  MouseOrbitImproved* orbit = p ? p->_mouseorbitref.get() : nullptr;
  kx::Camera* cam = orbit ? orbit->_Cam.get() : nullptr;
  if (!orbit || !orbit->target || !cam) return false;

  // The orbit camera sits `distance` behind its target along its own view: find the view
  // from which that camera looks through the point.
  kx::Vec3 pivot = orbit->target->transform().position();
  kx::Vec2 want = angles_of(point - pivot);
  // The camera's place depends on the view and the view on the place, so each round works out the
  // angles again from the last round's result.
  for (int i = 0; i < 4; ++i) {
    kx::Vec3 from = pivot + kx::Quat::euler(want.x, want.y, 0) * kx::Vec3(0, 0, -orbit->distance);
    want = angles_of(point - from);
  }
  if (pitch_override) want.x = *pitch_override;
  want.x = kx::clamp(want.x, orbit->yMinLimit, orbit->yMaxLimit);

  // Degrees turned per pixel dragged: a field of view of 30 and a sensitivity of 0.2 give 0.1, so
  // 5 degrees take 50 pixels, before drag's clamp.
  float k = cam->field_of_view / 60.0f * orbit->current_sensitivity();
  if (k <= 0) return false;
  // A drag fed last frame is applied by the orbit this frame: steer again after it.
  if (kx::frame_count() != drag_frame_ + 1) {
    // The orbit keeps yaw in x and pitch in y, the other way round from want. delta_angle takes
    // the short way, from 350 to 10 as +20.
    float dyaw = kx::delta_angle(orbit->x, want.y);
    float dpitch = want.x - orbit->y;
    if (std::fabs(dyaw) > 0.005f || std::fabs(dpitch) > 0.005f) {
      drag({dyaw / k, -dpitch / k});
      drag_frame_ = kx::frame_count();
    }
  }
  // Measured against the clamped view: for a point beyond the pitch limits this can be true though
  // the camera does not look at it, so on_update casts a ray before firing.
  kx::Vec3 view = kx::Quat::euler(want.x, want.y, 0) * kx::Vec3::forward();
  return kx::angle_between(cam->transform().forward(), view) < kAlignedDegrees;
}

void AutopilotPlayer::on_update() {
  Playercontrol* p = Playercontrol::Obj.get();
  UIcontrol* ui = UIcontrol::Obj.get();
  double now = kx::game_time();
  if (!p || !ui) {
    lift_drag();
    hold_fire(false);
    activity = "waiting";
    return;
  }
  if (ui->Levelcompleteset && ui->Levelcompleteset->active_in_hierarchy()) {
    lift_drag();
    hold_fire(false);
    activity = "done";
    return;
  }
  if (ui->Isresumepageopened) {
    hold_fire(false);
    tap("UIcontrol", "Watchvideobuttonclicked");
    activity = "waiting";
    return;
  }
  if (ui->Tutorialset && ui->Tutorialset->active_in_hierarchy()) {
    tap("UIcontrol", "Closetutorialsetnow");
    return;
  }
  if (UIcontrol::IsgamePaused || p->IsRunning) {
    hold_fire(false);
    activity = "waiting";
    nothing_since_ = -1;
    return;
  }
  // Counts frames with the fire finger down, not bullets.
  if (firing_) ++shots_held;

  // A grenade on its way: keep the throw's aim until it has left the hand.
  if (now < throw_until_) {
    hold_fire(false);
    float pitch = throw_pitch_;
    steer(throw_at_, &pitch);
    return;
  }

  Aim aim;
  bool have = choose_target(aim);
  if (!have) {
    hold_fire(false);
    activity = "waiting";
    if (nothing_since_ < 0) nothing_since_ = now;
    WeaponManger* w = WeaponManger::myScript.get();
    // Reloads in a lull once half the magazine is spent: of 30, 15 fired is enough and 14 is not.
    // The 3 s wait keeps the tap from repeating each frame.
    if (w && !p->IsReloading && w->FiredBullets * 2 >= w->MagazineSize && now >= next_reload_) {
      tap("Playercontrol", "Reloadnow");
      next_reload_ = now + 3;
    }
    // With four posts, index 3 turns the walk left and index 0 turns it right, so it goes to and
    // fro. Restarting nothing_since_ gives each post its full wait.
    if (now - nothing_since_ > kPostSeconds && !ui->AllAIagents.empty() && p->Movepoints.size() > 1) {
      int last = static_cast<int>(p->Movepoints.size()) - 1;
      if (p->indexvalue >= last) post_direction_ = -1;
      if (p->indexvalue <= 0) post_direction_ = 1;
      tap("Playercontrol", post_direction_ > 0 ? "Rightbuttonclicked" : "Leftbuttonclicked");
      nothing_since_ = now;
    }
    return;
  }
  nothing_since_ = -1;

  kx::Vec3 centre;
  if (!aim.chopper && kx::prefs().get_int(Upgradepage::Grenadesavailable) > 0 && bunched_soldiers(centre) &&
      p->Granadepos) {
    kx::Vec3 from = p->Granadepos->transform().position();
    float dx = centre.x - from.x, dz = centre.z - from.z;
    float d = std::sqrt(dx * dx + dz * dz), h = centre.y - from.y;
    float g = -kx::physics::gravity().y, v = kThrowSpeed;
    // Part of the flatter of the two arcs that reach the point; a negative value means it is out
    // of reach. With v 20, g 10, d 20 and h 0, disc is 120000 and up is atan((400 - 346.4) / 200),
    // about 15 degrees.
    float disc = v * v * v * v - g * (g * d * d + 2 * h * v * v);
    MouseOrbitImproved* orbit = p->_mouseorbitref.get();
    if (disc >= 0 && d > 1 && orbit) {
      float up = std::atan((v * v - std::sqrt(disc)) / (g * d)) * kx::kRad2Deg;
      // Looking up is a negative pitch. When the camera cannot tilt that far, the frame goes on to
      // shooting.
      if (-up >= orbit->yMinLimit) {
        throw_at_ = centre;
        throw_pitch_ = -up;
        // The tap is tried only once steer reports the aim; until then the frame ends here without
        // firing.
        if (steer(centre, &throw_pitch_) && tap("Playercontrol", "Throwgrenade")) {
          throw_until_ = now + Playercontrol::kThrowDelay + 0.1;
          activity = "throwing";
          return;
        }
        hold_fire(false);
        activity = "aiming";
        return;
      }
    }
  }

  if (aim.object != target_.get()) {
    target_ = aim.object;
    target_since_ = now;
  }
  bool aligned = steer(aim.point, nullptr);
  activity = "aiming";
  bool on_target = false;
  // A soldier who heals is followed but not fired at, and the ray along the camera's present view
  // keeps the finger up when something else stands in front.
  if (aligned && !aim.heals && !p->IsReloading) {
    kx::Camera* cam = kx::Camera::main();
    kx::RaycastHit hit;
    if (cam && kx::physics::raycast(cam->transform().position(), cam->transform().forward(), hit,
                                    WeaponManger::kRange, kx::kAllLayers))
      on_target =
          aim.chopper ? (hit.object && hit.object->compare_tag("Helicopter")) : hit.object == aim.object;
  }
  hold_fire(on_target);
  if (on_target) activity = "firing";
  if (!aim.chopper && now - target_since_ > kGiveUpSeconds) {
    given_up_ = aim.object;
    given_up_until_ = now + 3;
    target_ = nullptr;
  }
}

KX_COMPONENT(AutopilotPlayer) {
  t.static_field("current", &AutopilotPlayer::current);
  t.field("activity", &AutopilotPlayer::activity);
  t.field("shots_held", &AutopilotPlayer::shots_held);
}

namespace {
void drive(bool on) {
  if (!kx::Engine::exists()) return;
  if (on) {
    if (AutopilotPlayer::current) return;
    kx::Object* o = kx::engine().create_object("Autopilot");
    o->keep_across_loads();
    o->add_component<AutopilotPlayer>();
    o->add_component<AutopilotSoldier>();
  } else if (AutopilotPlayer* a = AutopilotPlayer::current.get()) {
    // Disabling comes first so that on_disable lifts the fingers now; clearing current lets a
    // switch back on make a new driver even before the old object is gone.
    a->set_enabled(false);
    if (AutopilotSoldier* s = AutopilotSoldier::current.get()) s->set_enabled(false);
    a->object().destroy();
    AutopilotPlayer::current = nullptr;
    AutopilotSoldier::current = nullptr;
  }
}
const bool installed = (install_autopilot(), true);
}  // namespace

void install_autopilot() {
  kx::Autopilot::set_driver(&drive);
}

// Returns 0 when won, 1 when lost and 2 when the mission could not be run to its end. An engine
// that exists already is used; otherwise one is made for this call.
int run_autopilot_mission(int mission, uint64_t seed) {
  std::unique_ptr<kx::Engine> own;
  if (!kx::Engine::exists()) own = std::make_unique<kx::Engine>();
  kx::Engine& e = kx::engine();
  e.random().seed(seed);
  Upgradepage::Initializedata();
  // Read before the mission starts, as the reward is the difference in coins.
  int coins_before = Upgradepage::CheckCash();
  try {
    UIcontrol::start_mission(mission);
  } catch (const std::exception& err) {
    std::cerr << "korvantix: cannot load the mission scene " << UIcontrol::kMissionScene << ": " << err.what()
              << "\n";
    return 2;
  }
  if (std::string why = Levelshandler::mission_error(mission); !why.empty()) {
    std::cerr << "korvantix: --mission: " << why << "\n";
    return 2;
  }
  install_autopilot();
  kx::Autopilot::set(true);
  double start = kx::game_time();
  constexpr double kLongest = 3600;  // game seconds: a mission ends long before, won or lost
  UIcontrol* ui = nullptr;
  for (;;) {
    e.step();
    ui = UIcontrol::Obj.get();
    if (!ui) {
      std::cerr << "korvantix: the mission scene has no mission controller (UIcontrol)\n";
      kx::Autopilot::set(false);
      return 2;
    }
    if (ui->Levelcompleteset && ui->Levelcompleteset->active_in_hierarchy()) break;
    if (kx::game_time() - start > kLongest) {
      std::cerr << "korvantix: mission " << mission << " did not end within " << kLongest
                << " s of game time\n";
      kx::Autopilot::set(false);
      return 2;
    }
  }
  double took = kx::game_time() - start;
  bool won = ui->Levelstatustitle && ui->Levelcompletespr
                 ? ui->Levelstatustitle->sprite == ui->Levelcompletespr
                 : (ui->Nextbuttontext && ui->Nextbuttontext->text == "NEXT");
  int kills = UIcontrol::Noofenemieskilled, headshots = UIcontrol::Noofheadshots;
  // The player's hands come off first, so nothing taps the result page; then the
  // completions of the same mission already asked for run, as on a device: the wave
  // manager's wave checks (each may end in a completion), the controller's own delayed
  // calls (the helicopter's delayed completion) and a change of scene. Once none is
  // pending the reward is read; the outcome is final from the result page on, so a check
  // asked for later changes nothing. Six seconds at most, while the mission scene stays.
  kx::Autopilot::set(false);
  // This handle empties if a step destroys the controller, and the loop tests it before
  // completion_pending uses it. At 60 steps a second, the 360 steps are the 6 s.
  kx::Handle<UIcontrol> same(ui);
  auto completion_pending = [&] {
    const Wavemanager* waves = Wavemanager::Obj.get();
    return same->is_invoking() || (waves && waves->is_invoking()) || e.scene_change_pending();
  };
  for (int i = 0; i < 60 * 6 && same && completion_pending(); ++i) e.step();
  int reward = Upgradepage::CheckCash() - coins_before;
  std::printf("mission %d: %s, kills %d, head-shots %d, reward %d, mission time %.1f s\n", mission,
              won ? "won" : "failed", kills, headshots, reward, took);
  std::printf("store: missions unlocked %d, coins %d\n",
              kx::prefs().get_int(Upgradepage::Totalmissionsunlocked), Upgradepage::CheckCash());
  std::fflush(stdout);
  return won ? 0 : 1;
}
