// Upgradepage: the gun upgrade page of the menu, and the home of the progress keys and coin
// operations that the menu and the sniper missions share.
//
// The key names are static strings fixed at start-up; every reader and writer names a key
// through them. The store is the engine's persistent key/value store (kx::prefs()): an
// absent integer reads 0, an absent string "".
//
//   Initializedata()    writes the default of each key that is absent (and only those)
//   CheckCash()         the stored coins
//   Addcash(n)          coins + n (no clamping)
//   Deductcash(n)       coins - n (no lower bound: callers compare CheckCash() first)
//   Unlockbikenow(i)    character i of the gun unlock string := '1'
//
// The gun unlock string holds one character per gun, gun index 0 first; '1' is owned. It is
// never lengthened: Unlockbikenow with an index outside the stored string logs a warning
// and changes nothing.
//
// Gunindexvalue is the gun chosen on the page; it lives for the whole run (not persisted)
// and tells the sniper player which gun to carry.
//
// The page's own fields and operations (showing, buying and playing guns, the grenade
// shop) belong to the menu scene and join this class there.
#pragma once
#include <string>

#include "engine/core/component.h"

class Upgradepage : public kx::Component {
 public:
  static inline std::string Gunsunlocked = "GunsunlockedCounterkorvantix";
  static inline std::string Totalcash = "TotalcashCounterkorvantix";
  static inline std::string Totalmissionsunlocked = "TotalmissionsunlockedCounterkorvantix";
  static inline std::string Sensitivityvalue = "SensitivityvalueCounterkorvantix";
  static inline std::string Grenadesavailable = "GrenadesavailableCounterkorvantix";

  // Only gun 0 owned; 23 characters, so gun indices range over 0 to 22 at most.
  static inline const std::string kDefaultGunsunlocked = "10000000000000000000000";

  static inline int Gunindexvalue = 0;

  static void Initializedata();
  static int CheckCash();
  static void Addcash(int Cashvalue);
  static void Deductcash(int Cashvalue);
  static void Unlockbikenow(int indexvalue);
};
