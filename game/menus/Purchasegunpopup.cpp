/*
 * Chooses one gun to offer at activation and passes a purchase on to the upgrade page. Activation
 * scans the stored unlock string, keeps the chosen gun in SniperGunindexvalue and shows its
 * picture. The buy button copies that index into the page's static Gunindexvalue, because the
 * page's purchase works on that value.
 */
#include "game/menus/Purchasegunpopup.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/progress/Upgradepage.h"

void Purchasegunpopup::on_create() {
  IsSniperlevel = false;
}

void Purchasegunpopup::on_enable() {
  Lastsniperunlocked = -1;
  // The activation at scene load ends here without setting Ispageopened, so it does not use up the
  // single offer of the visit.
  if (Ispageopened || !IsSniperlevel) {
    object().set_active(false);
    return;
  }
  Ispageopened = true;
  std::string guns = kx::prefs().get_string(Upgradepage::Gunsunlocked);
  // The scan has no early exit, so the last owned entry wins. With the list {2, 5, 7} and the
  // string "00100100", guns 2 and 5 are owned, Lastsniperunlocked becomes 1 and gun 7 is offered.
  for (size_t i = 0; i < AlllsniperGunindexvalues.size(); ++i) {
    int gun = AlllsniperGunindexvalues[i];
    // The string holds one character per gun; an index outside it counts as not owned.
    bool in_string = gun >= 0 && gun < static_cast<int>(guns.size());
    kx::log_debug(std::string("Lastsniperunlocked:: 000") +
                  (in_string ? guns[static_cast<size_t>(gun)] : '?'));
    if (in_string && guns[static_cast<size_t>(gun)] == '1') {
      // This is a position in the offer list, not a gun index.
      Lastsniperunlocked = static_cast<int>(i);
      kx::log_debug("Lastsniperunlocked:: 111" + std::to_string(i));
    }
  }
  kx::log_debug("Lastsniperunlocked:: 222 " + std::to_string(Lastsniperunlocked));
  // Signed, because an empty list must give -1: both offer branches then fail and the popup
  // closes.
  const int last = static_cast<int>(AlllsniperGunindexvalues.size()) - 1;
  if (Lastsniperunlocked == -1 && last >= 0) {
    SniperGunindexvalue = AlllsniperGunindexvalues[0];
  } else if (Lastsniperunlocked < last) {
    SniperGunindexvalue = AlllsniperGunindexvalues[static_cast<size_t>(Lastsniperunlocked + 1)];
  } else {
    object().set_active(false);
  }
  kx::log_debug(" SniperGunindexvalue :: " + std::to_string(SniperGunindexvalue));
  if (SniperGunindexvalue != -1 && _Gunimage) {
    if (SniperGunindexvalue < static_cast<int>(Allsnipergunimages.size()))
      _Gunimage->sprite = Allsnipergunimages[static_cast<size_t>(SniperGunindexvalue)];
    else
      kx::log_error(object().path() + ":Purchasegunpopup.Allsnipergunimages has no picture for gun " +
                    std::to_string(SniperGunindexvalue));
  }
}

void Purchasegunpopup::Purchasegunnow() {
  if (SniperGunindexvalue < 0) {
    kx::log_error(object().path() + ":Purchasegunpopup.Purchasegunnow: no gun is offered");
    return;
  }
  // Must be set before the call, which reads the gun to buy from this static.
  Upgradepage::Gunindexvalue = SniperGunindexvalue;
  if (_Upgraderef) _Upgraderef->Purchasegunnow();
}

void Purchasegunpopup::Closepopup() {
  object().set_active(false);
}

KX_COMPONENT(Purchasegunpopup) {
  t.static_field("IsSniperlevel", &Purchasegunpopup::IsSniperlevel, false);
  t.field("AlllsniperGunindexvalues", &Purchasegunpopup::AlllsniperGunindexvalues);
  t.field("_Upgraderef", &Purchasegunpopup::_Upgraderef);
  t.field("_Gunimage", &Purchasegunpopup::_Gunimage);
  t.field("Allsnipergunimages", &Purchasegunpopup::Allsnipergunimages);
  t.field("SniperGunindexvalue", &Purchasegunpopup::SniperGunindexvalue);
  t.field("Ispageopened", &Purchasegunpopup::Ispageopened);
  t.field("Lastsniperunlocked", &Purchasegunpopup::Lastsniperunlocked);
  t.op("Purchasegunnow", &Purchasegunpopup::Purchasegunnow);
  t.op("Closepopup", &Purchasegunpopup::Closepopup);
}
