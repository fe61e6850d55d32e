/*
 * Plays the level-complete sequence as batches of tweens whose delays, counted from the start of
 * each batch, set the order of events. Lc_In starts the first batch and books Lc_Out, which clears
 * the stage and calls Reward_IN directly. Reward_IN reads the results from the managers once and
 * gives each figure to a setter; the setter starts a delayed count that writes its label through a
 * matching Tween method. Objects are reached through handles, and the helpers here skip those that
 * are empty.
 */
#include "game/thirdperson/Tween_LC.h"

#include <cmath>
#include <optional>

#include "engine/tween/tween.h"
#include "game/thirdperson/AlphaScript.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/LevelDetailsManager.h"
#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/SoundsManager.h"

namespace {

void set_label(const kx::Handle<kx::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}

// A move of `o` to local x or y (the other coordinates kept, or the given x).
void move_local(const kx::Handle<kx::Object>& o, std::optional<float> x, std::optional<float> y, float time,
                float delay, const char* ease) {
  if (!o) return;
  // The position is read when the move is ordered, not when its delay ends, so a coordinate left
  // out keeps the value it has at the call.
  kx::Vec3 at = o->transform().local_position();
  kx::Tween::move_to(o, {x.value_or(at.x), y.value_or(at.y), at.z}, time,
                     {.ease = ease, .delay = delay, .local = true});
}

// One line of the reward sheet: its panel as a pointer to member, so that one constant table
// serves any instance, the start of its slide in seconds after Reward_IN, and the local y it
// settles at.
struct Row {
  kx::Handle<kx::Object> Tween_LC::*panel;
  float delay;
  float settled_y;
};
// The starts are 0.75 s apart. The delays in SetHS to SetTR2 are these starts plus the 0.5 s slide
// (0.75 + 0.5 = 1.25 for accuracy), so a change here has to be made there too.
constexpr Row kRows[] = {{&Tween_LC::Panel_HS, 0.0f, 145},
                         {&Tween_LC::Panel_Accu, 0.75f, 90},
                         {&Tween_LC::Panel_TK, 1.5f, 35},
                         {&Tween_LC::Panel_TR, 2.25f, -20}};

}  // namespace

void Tween_LC::on_create() {
  myScript = this;
  // The labels need a starting text because the counts write to them only after their delays.
  for (auto label : {&Tween_LC::Text_HS, &Tween_LC::Text_TK, &Tween_LC::Text_TR1, &Tween_LC::Text_TR2})
    set_label(this->*label, "0");
  set_label(Text_Accu, "0%");
}

void Tween_LC::on_start() {
  Lc_In();
}

void Tween_LC::show_gold(size_t i) {
  // An index past the end is ignored, so a scene may list fewer than three gold stars.
  if (i < StarsGold.size()) kx::set_active(StarsGold[i], true);
}
void Tween_LC::OnStar1() {
  show_gold(0);
}
void Tween_LC::OnStar2() {
  show_gold(1);
}
void Tween_LC::OnStar3() {
  show_gold(2);
}

void Tween_LC::fade_circle(float alpha, float seconds) {
  if (!Circle) return;
  // AlphFade takes no arguments: the target alpha and the duration have to be in the fields before
  // it is called.
  if (auto* fade = Circle->get_component<AlphaScript>()) {
    fade->AlphaValue = alpha;
    fade->TimeInSec = seconds;
    fade->AlphFade();
  }
}

void Tween_LC::Lc_In() {
  SoundsManager::stop_all_and_play(&SoundsManager::Sound_LC);
  fade_circle(1, 0.5f);
  kx::Tween::scale_to(Circle, {1, 1, 1}, 0.5f, {.ease = "easeOutElastic"});
  kx::Tween::scale_to(Ttl1, {1.75f, 1.6f, 1}, 0.75f,
                      {.ease = "easeInOutElastic", .delay = 0.25f, .local = true});
  move_local(UpFrame, std::nullopt, 163, 0.5f, 0.01f, "linear");
  move_local(DownFrame, std::nullopt, -163, 0.5f, 0.01f, "linear");
  // At most three stars of each colour are handled. The gold ones shrink from 10 in x and y to
  // their own scale, with z kept, and finish 0.25 + 0.75 = 1 s after this call; switching them on
  // is left to show_gold.
  for (size_t i = 0; i < 3; ++i) {
    if (i < StarsGrey.size()) kx::set_active(StarsGrey[i], true);
    if (i < StarsGold.size())
      if (kx::Object* gold = StarsGold[i].get())
        kx::Tween::scale_from(gold, {10, 10, gold->transform().local_scale().z}, 0.75f,
                              {.ease = "easeOutBounce", .delay = 0.25f, .local = true});
  }
  // The longest entrance tweens end at 1 s, so the finished picture stands for about 3 s before it
  // leaves.
  invoke("Lc_Out", kOutAfter);
}

// The exit tweens are only started here and Reward_IN follows in the same call, so the frame bars
// are still opening while the first row slides in; both take 0.5 s.
void Tween_LC::Lc_Out() {
  fade_circle(0, 0.1f);
  kx::Tween::scale_to(Circle, {0, 0, 0}, 0.1f, {.ease = "easeOutElastic", .local = true});
  kx::Tween::scale_to(Ttl1, {0, 0, 0}, 0.1f, {.ease = "easeInOutElastic", .local = true});
  move_local(UpFrame, std::nullopt, 1500, 0.5f, 0, "linear");
  move_local(DownFrame, std::nullopt, -1500, 0.5f, 0, "linear");
  for (auto& s : StarsGrey) kx::set_active(s, false);
  for (auto& s : StarsGold) kx::set_active(s, false);
  Reward_IN();
}

void Tween_LC::Reward_IN() {
  SoundsManager::stop_all_and_play(&SoundsManager::Sound_GO);
  kx::Tween::scale_to(Ttl2, {1, 1, 1}, 0.75f, {.ease = "easeInOutElastic", .local = true});
  for (size_t i = 0; i < 2 && i < Lines.size(); ++i) kx::set_active(Lines[i], true);
  for (const Row& row : kRows) {
    const kx::Handle<kx::Object>& panel = this->*row.panel;
    // The slide keeps the panel's y. 0.25 s after it ends, the panel moves to settled_y and
    // reaches full scale in the same 0.1 s. For the kills row this means sliding from 1.5 to 2.0 s
    // and settling from 2.25 to 2.35 s.
    move_local(panel, 0.0f, std::nullopt, 0.5f, row.delay, "easeInOutElastic");
    move_local(panel, 0.0f, row.settled_y, 0.1f, row.delay + 0.75f, "linear");
    kx::Tween::scale_to(panel, {1, 1, 1}, 0.1f,
                        {.ease = "linear", .delay = row.delay + 0.75f, .local = true});
  }
  GameManager* gm = GameManager::myScript.get();
  // Read once because both the head-shot row and the coin figure use it, which keeps the two in
  // agreement.
  int head_shots = gm ? gm->HeadShotCount : 0;
  kx::Vec2 reward;
  // The slot's reward needs both managers; when either is absent, reward keeps its default value.
  if (LevelManager* levels = LevelManager::myScript.get())
    if (LevelDetailsManager* details = LevelDetailsManager::myScript.get())
      reward = details->reward_of(levels->level_slot());
  SetHS(head_shots);
  SetAccu(gm ? gm->Accuracy : 0);
  SetKT(gm ? gm->TotalKills : 0);
  SetTR1(static_cast<int>(reward.x));
  SetTR2(static_cast<int>(reward.y + static_cast<float>(GameManager::kCoinsPerHeadShot * head_shots)));
}

// Counts from 0 to the figure in 0.25 s once the delay is over. The update argument is the name of
// a method registered at the end of the file, so renaming one means changing the string as well.
void Tween_LC::count_up(float to, float delay, const char* update) {
  kx::Tween::value_to(object(), 0, to, 0.25f, {.ease = "linear", .delay = delay, .on_update = update});
}

void Tween_LC::SetHS(int value) {
  count_up(static_cast<float>(value), 0.5f, "TweenHS");
}
void Tween_LC::SetAccu(float value) {
  count_up(value, 1.25f, "TweenAccu");
}
void Tween_LC::SetKT(int value) {
  count_up(static_cast<float>(value), 2.0f, "TweenTK");
}
// Shares its delay with SetTR2, so the two figures of the reward row count together.
void Tween_LC::SetTR1(int value) {
  count_up(static_cast<float>(value), 2.75f, "TweenTR1");
}
void Tween_LC::SetTR2(int value) {
  count_up(static_cast<float>(value), 2.75f, "TweenTR2");
}

void Tween_LC::TweenHS(int value) {
  set_label(Text_HS, std::to_string(value));
}
void Tween_LC::TweenAccu(int value) {
  set_label(Text_Accu, std::to_string(value) + "%");
}
void Tween_LC::TweenTK(int value) {
  set_label(Text_TK, std::to_string(value));
}
void Tween_LC::TweenTR1(int value) {
  set_label(Text_TR1, std::to_string(value));
}
void Tween_LC::TweenTR2(int value) {
  set_label(Text_TR2, std::to_string(value));
  // Ordered on each update of the count, with the same target x every time; the 0.35 s delay
  // brings the bar in after the coin figure has begun to count.
  move_local(DownBar, 0.0f, std::nullopt, 0.5f, 0.35f, "easeInOutElastic");
}

KX_COMPONENT(Tween_LC) {
  t.static_field("myScript", &Tween_LC::myScript);
  t.field("Ttl1", &Tween_LC::Ttl1);
  t.field("Circle", &Tween_LC::Circle);
  t.field("UpFrame", &Tween_LC::UpFrame);
  t.field("DownFrame", &Tween_LC::DownFrame);
  t.field("StarsGrey", &Tween_LC::StarsGrey);
  t.field("StarsGold", &Tween_LC::StarsGold);
  t.field("Ttl2", &Tween_LC::Ttl2);
  t.field("Lines", &Tween_LC::Lines);
  t.field("Panel_HS", &Tween_LC::Panel_HS);
  t.field("Panel_Accu", &Tween_LC::Panel_Accu);
  t.field("Panel_TK", &Tween_LC::Panel_TK);
  t.field("Panel_TR", &Tween_LC::Panel_TR);
  t.field("Text_HS", &Tween_LC::Text_HS);
  t.field("Text_Accu", &Tween_LC::Text_Accu);
  t.field("Text_TK", &Tween_LC::Text_TK);
  t.field("Text_TR1", &Tween_LC::Text_TR1);
  t.field("Text_TR2", &Tween_LC::Text_TR2);
  t.field("DownBar", &Tween_LC::DownBar);
  t.op("OnStar1", &Tween_LC::OnStar1);
  t.op("OnStar2", &Tween_LC::OnStar2);
  t.op("OnStar3", &Tween_LC::OnStar3);
  t.op("Lc_In", &Tween_LC::Lc_In);
  t.op("Lc_Out", &Tween_LC::Lc_Out);
  t.op("Reward_IN", &Tween_LC::Reward_IN);
  t.op("SetHS", &Tween_LC::SetHS);
  t.op("SetAccu", &Tween_LC::SetAccu);
  t.op("SetKT", &Tween_LC::SetKT);
  t.op("SetTR1", &Tween_LC::SetTR1);
  t.op("SetTR2", &Tween_LC::SetTR2);
  t.op("TweenHS", &Tween_LC::TweenHS);
  t.op("TweenAccu", &Tween_LC::TweenAccu);
  t.op("TweenTK", &Tween_LC::TweenTK);
  t.op("TweenTR1", &Tween_LC::TweenTR1);
  t.op("TweenTR2", &Tween_LC::TweenTR2);
}
