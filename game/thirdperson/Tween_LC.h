// Tween_LC: the level-complete screen. It runs when its panel (GameManager's
// LevelComplete_Obj) is first shown:
//   Lc_In      the completion jingle; the circle fades and grows, the title grows, the
//              frame bars close in, the grey stars show and the gold stars bounce in as
//              the level state lights them (OnStar1..3 at 1.0, 1.5 and 2.0 s);
//   Lc_Out     4 s later: circle, title and stars leave, the bars open;
//   Reward_IN  at once: the reward sheet's jingle and title, then its rows (head-shots,
//              accuracy, kills, reward) slide in one after another and count up from 0.
// The figures are what the level state credits: the coins are the level slot's coin
// reward plus 100 per head-shot (500 and 4 head-shots show 900).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class Tween_LC : public kx::Component {
 public:
  static constexpr float kOutAfter = 4.0f;  // seconds from Lc_In to Lc_Out

  static inline kx::Handle<Tween_LC> myScript;

  kx::Handle<kx::Object> Ttl1, Circle, UpFrame, DownFrame;
  std::vector<kx::Handle<kx::Object>> StarsGrey, StarsGold;
  kx::Handle<kx::Object> Ttl2;
  std::vector<kx::Handle<kx::Object>> Lines;
  kx::Handle<kx::Object> Panel_HS, Panel_Accu, Panel_TK, Panel_TR;
  kx::Handle<kx::Text> Text_HS, Text_Accu, Text_TK, Text_TR1, Text_TR2;
  kx::Handle<kx::Object> DownBar;

  void OnStar1();
  void OnStar2();
  void OnStar3();
  void Lc_In();
  void Lc_Out();
  void Reward_IN();
  void SetHS(int value);
  void SetAccu(float value);
  void SetKT(int value);
  void SetTR1(int value);
  void SetTR2(int value);
  void TweenHS(int value);
  void TweenAccu(int value);
  void TweenTK(int value);
  void TweenTR1(int value);
  void TweenTR2(int value);

  void on_create() override;
  void on_start() override;

 private:
  void show_gold(size_t i);
  void fade_circle(float alpha, float seconds);
  void count_up(float to, float delay, const char* update);
};
