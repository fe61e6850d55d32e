// Purchasegunpopup: the sniper-gun offer over the upgrade page. When the chosen mission is
// a sniper mission (IsSniperlevel, set by mission selection) it offers the sniper gun
// after the highest one owned, in the order of AlllsniperGunindexvalues, once per visit
// of the menu scene; its buy button switches the page to that gun and buys it.
//
// Its creation clears IsSniperlevel: the scene holds the popup switched on so that this
// happens at every load of the menu scene, and its first activation then finds the flag
// false and switches the popup off. Place it beside the upgrade page, not inside it, so
// that the page switching itself off at creation does not hold the popup's creation back.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

class Upgradepage;

class Purchasegunpopup : public kx::Component {
 public:
  static inline bool IsSniperlevel = false;

  // ---- scene values ----
  std::vector<int> AlllsniperGunindexvalues;
  kx::Handle<Upgradepage> _Upgraderef;
  kx::Handle<kx::Image> _Gunimage;
  std::vector<const kx::Sprite*> Allsnipergunimages;  // by gun index, not by offer position

  // ---- working state ----
  int SniperGunindexvalue = -1;
  bool Ispageopened = false;
  int Lastsniperunlocked = -1;

  void Purchasegunnow();
  void Closepopup();

  void on_create() override;
  void on_enable() override;
};
