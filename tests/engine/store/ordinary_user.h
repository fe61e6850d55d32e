// For tests of file permissions, which do not hold for root: in a child process that is
// about to end anyway, leaves root for the unprivileged user "nobody" (65534). Files the
// child must reach need permissions for others.
#pragma once
#include <grp.h>
#include <unistd.h>

namespace kx::testing {

// True when the process now runs as an ordinary user (it already did, or left root).
inline bool become_ordinary_user() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace kx::testing
