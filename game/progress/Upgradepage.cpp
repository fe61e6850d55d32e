// The progress part of Upgradepage. The page part and the registration of the class are in
// game/menus/Upgradepage.cpp.
#include "game/progress/Upgradepage.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/progress/Counters.h"

void Upgradepage::Initializedata() {
  kx::Store& s = kx::prefs();
  // A store that holds every key is left alone: it need not even be writable then.
  const std::string* keys[] = {&Gunsunlocked, &Totalcash, &Totalmissionsunlocked, &Sensitivityvalue,
                               &Grenadesavailable};
  if (std::all_of(std::begin(keys), std::end(keys), [&s](const std::string* k) { return s.has(*k); })) return;
  // The keys are looked at again inside one transaction, so that a read that fails cannot
  // pass for an absent key and reset what is stored.
  kx::Transaction defaults(s);
  if (!s.has(Gunsunlocked)) s.set_string(Gunsunlocked, kDefaultGunsUnlocked);
  if (!s.has(Totalcash)) s.set_int(Totalcash, 0);
  if (!s.has(Totalmissionsunlocked)) s.set_int(Totalmissionsunlocked, 1);
  if (!s.has(Sensitivityvalue)) s.set_int(Sensitivityvalue, 5);
  if (!s.has(Grenadesavailable)) s.set_int(Grenadesavailable, 2);
  defaults.commit();
}

int Upgradepage::CheckCash() {
  return kx::prefs().get_int(Totalcash);
}

void Upgradepage::Addcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  s.set_int(Totalcash, Counters::add(s.get_int(Totalcash), Cashvalue, "coins"));
  change.commit();
}

void Upgradepage::Deductcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  s.set_int(Totalcash, Counters::add(s.get_int(Totalcash), -static_cast<int64_t>(Cashvalue), "coins"));
  change.commit();
}

void Upgradepage::Unlockbikenow(int indexvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  std::string guns = s.get_string(Gunsunlocked);
  if (indexvalue < 0 || indexvalue >= static_cast<int>(guns.size())) {
    kx::log_warning("Upgradepage.Unlockbikenow: gun index " + std::to_string(indexvalue) +
                    " is outside the stored unlock string of " + std::to_string(guns.size()) +
                    " characters; nothing unlocked");
    return;
  }
  guns[static_cast<size_t>(indexvalue)] = '1';
  s.set_string(Gunsunlocked, guns);
  change.commit();
}

bool Upgradepage::is_gun_owned(int index) {
  std::string guns = kx::prefs().get_string(Gunsunlocked);
  return index >= 0 && index < static_cast<int>(guns.size()) && guns[static_cast<size_t>(index)] == '1';
}
