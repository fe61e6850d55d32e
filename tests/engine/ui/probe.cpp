/*
 * Exposes the probe's operations by name for bindings to call; Fail throws where the others record
 * their call.
 */
#include "tests/engine/ui/probe.h"

namespace kx::testing {

KX_COMPONENT(UiProbe) {
  t.op("Pausegame", &UiProbe::Pausegame);
  t.op("Resume", &UiProbe::Resume);
  t.op("Sensitivity", &UiProbe::Sensitivity);
  t.op("Down", &UiProbe::Down);
  t.op("Up", &UiProbe::Up);
  t.op("Enter", &UiProbe::Enter);
  t.op("Exit", &UiProbe::Exit);
  t.op("Fail", &UiProbe::Fail);
}

}  // namespace kx::testing
