/*
 * Sells grenade packs for coins. One index picks both the price in Prices and the size in
 * Addgrenadevalues, so the two lists must keep the same order. Coins are checked and deducted
 * through Upgradepage, the grenade count is a store value, and the labels are rewritten from those
 * sources instead of being tracked here.
 */
#include "game/menus/Grenadepurchasescript.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/progress/Counters.h"
#include "game/progress/Upgradepage.h"

void Grenadepurchasescript::show_grenades() {
  if (AvailableGrenadestext)
    AvailableGrenadestext->text = std::to_string(kx::prefs().get_int(Upgradepage::Grenadesavailable));
}

void Grenadepurchasescript::show_coins() {
  if (Availablecoinstext) Availablecoinstext->text = std::to_string(Upgradepage::CheckCash());
}

void Grenadepurchasescript::on_start() {
  // The grenade label is filled here, after a purchase attempt and on closing; on_enable refreshes
  // only the coins.
  show_grenades();
  object().set_active(false);
}

void Grenadepurchasescript::on_enable() {
  show_coins();
}

void Grenadepurchasescript::Purchasegreandesnow(int indexvalue) {
  // Both lists are checked, since either may be the shorter one.
  if (indexvalue < 0 || indexvalue >= static_cast<int>(Prices.size()) ||
      indexvalue >= static_cast<int>(Addgrenadevalues.size())) {
    kx::log_error(object().path() + ":Grenadepurchasescript has no pack " + std::to_string(indexvalue) +
                  " (" + std::to_string(Prices.size()) + " prices, " +
                  std::to_string(Addgrenadevalues.size()) + " pack sizes)");
  } else if (Upgradepage::CheckCash() >= Prices[static_cast<size_t>(indexvalue)]) {
    // The coins and the grenades are one store transaction.
    kx::Store& s = kx::prefs();
    kx::Transaction purchase(s);
    // The deduction and the new count must both stay before the commit, or coins could go without
    // grenades being added.
    Upgradepage::Deductcash(Prices[static_cast<size_t>(indexvalue)]);
    s.set_int(Upgradepage::Grenadesavailable,
              Counters::add(s.get_int(Upgradepage::Grenadesavailable),
                            Addgrenadevalues[static_cast<size_t>(indexvalue)], "grenades"));
    purchase.commit();
  }
  // Reached on every path: a balance equal to the price buys, while a smaller one changes nothing
  // and only redraws the labels.
  show_coins();
  show_grenades();
}

void Grenadepurchasescript::Closegrenadepopup() {
  object().set_active(false);
  show_grenades();
  // The handle is tested because the popup can close when no Upgradepage exists.
  if (Upgradepage::Obj) Upgradepage::Obj->CheckCashfunc();
}

void Grenadepurchasescript::openegrenadepopup() {
  object().set_active(true);
}

KX_COMPONENT(Grenadepurchasescript) {
  t.field("Availablecoinstext", &Grenadepurchasescript::Availablecoinstext);
  t.field("AvailableGrenadestext", &Grenadepurchasescript::AvailableGrenadestext);
  t.field("Prices", &Grenadepurchasescript::Prices);
  t.field("Addgrenadevalues", &Grenadepurchasescript::Addgrenadevalues);
  t.op("openegrenadepopup", &Grenadepurchasescript::openegrenadepopup);
  t.op("Purchasegreandesnow", &Grenadepurchasescript::Purchasegreandesnow);
  t.op("Closegrenadepopup", &Grenadepurchasescript::Closegrenadepopup);
}
