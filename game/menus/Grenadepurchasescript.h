// Grenadepurchasescript: the grenade shop popup. Each pack i costs Prices[i] coins and
// adds Addgrenadevalues[i] grenades to the sniper player's stock (the progress key
// Upgradepage::Grenadesavailable). A pack the balance cannot pay changes nothing.
//
// In the menu scene the upgrade page's grenade button opens it (openegrenadepopup). It
// switches itself off before its first frame, so the scene holds it switched on.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class Grenadepurchasescript : public kx::Component {
 public:
  // ---- scene values ----
  kx::Handle<kx::Text> Availablecoinstext;
  kx::Handle<kx::Text> AvailableGrenadestext;
  std::vector<int> Prices;
  std::vector<int> Addgrenadevalues;

  void openegrenadepopup();
  void Purchasegreandesnow(int indexvalue);
  void Closegrenadepopup();

  void on_enable() override;
  void on_start() override;

 private:
  void show_grenades();
  void show_coins();
};
