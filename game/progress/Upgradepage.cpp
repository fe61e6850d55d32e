#include "game/progress/Upgradepage.h"

#include "engine/core/log.h"
#include "engine/store/store.h"

void Upgradepage::Initializedata() {
  kx::Store& s = kx::prefs();
  if (!s.has(Gunsunlocked)) s.set_string(Gunsunlocked, kDefaultGunsunlocked);
  if (!s.has(Totalcash)) s.set_int(Totalcash, 0);
  if (!s.has(Totalmissionsunlocked)) s.set_int(Totalmissionsunlocked, 1);
  if (!s.has(Sensitivityvalue)) s.set_int(Sensitivityvalue, 5);
  if (!s.has(Grenadesavailable)) s.set_int(Grenadesavailable, 2);
}

int Upgradepage::CheckCash() { return kx::prefs().get_int(Totalcash); }

void Upgradepage::Addcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  s.set_int(Totalcash, s.get_int(Totalcash) + Cashvalue);
}

void Upgradepage::Deductcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  s.set_int(Totalcash, s.get_int(Totalcash) - Cashvalue);
}

void Upgradepage::Unlockbikenow(int indexvalue) {
  kx::Store& s = kx::prefs();
  std::string guns = s.get_string(Gunsunlocked);
  if (indexvalue < 0 || indexvalue >= static_cast<int>(guns.size())) {
    kx::log_warning("Upgradepage.Unlockbikenow: gun index " + std::to_string(indexvalue) +
                    " is outside the stored unlock string of " + std::to_string(guns.size()) +
                    " characters; nothing unlocked");
    return;
  }
  guns[static_cast<size_t>(indexvalue)] = '1';
  s.set_string(Gunsunlocked, guns);
}

KX_COMPONENT(Upgradepage) {
  t.static_field("Gunsunlocked", &Upgradepage::Gunsunlocked, "GunsunlockedCounterkorvantix");
  t.static_field("Totalcash", &Upgradepage::Totalcash, "TotalcashCounterkorvantix");
  t.static_field("Totalmissionsunlocked", &Upgradepage::Totalmissionsunlocked,
                 "TotalmissionsunlockedCounterkorvantix");
  t.static_field("Sensitivityvalue", &Upgradepage::Sensitivityvalue, "SensitivityvalueCounterkorvantix");
  t.static_field("Grenadesavailable", &Upgradepage::Grenadesavailable, "GrenadesavailableCounterkorvantix");
  t.static_field("Gunindexvalue", &Upgradepage::Gunindexvalue, 0);
  t.static_op("Initializedata", &Upgradepage::Initializedata);
  t.static_op("CheckCash", &Upgradepage::CheckCash);
  t.static_op("Addcash", &Upgradepage::Addcash);
  t.static_op("Deductcash", &Upgradepage::Deductcash);
  t.static_op("Unlockbikenow", &Upgradepage::Unlockbikenow);
}
