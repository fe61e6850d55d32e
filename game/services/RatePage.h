// RatePage: the rate prompt (AdManager.ShowRatePopUp, after a level listed in
// RatingPopInLevels). The player taps one of five stars: more than three offers the store
// page (RateBtn), three or fewer a thank-you (ThankYouBtn). Either answer stores "IsRated"
// and tells the RateSuccessCallBack listeners; rating opens the store page
// ("market://details?id=" + the application id) and pays AdManager.RateCoins 2 s later.
// The close button leaves "IsRated" alone, so the prompt may come again. The page hides
// itself when created.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class RatePage : public kx::Component {
 public:
  static inline kx::Handle<RatePage> instance;
  // Listeners told when the player answered the prompt; remove one by the number
  // AddRateSuccessListener returned.
  static int AddRateSuccessListener(std::function<void()> f);
  static void RemoveRateSuccessListener(int id);

  kx::Handle<kx::Object> PopUp;
  std::vector<kx::Handle<kx::Object>> FillStars;
  kx::Handle<kx::Object> RateBtn, ThankYouBtn;
  kx::Handle<kx::Text> Desc;

  void Open();
  void StarClick(int StarCount);
  void RateClick();
  void ThankYouClick();
  void Close();

  void on_create() override;

 private:
  static void Notifylisteners();
};
