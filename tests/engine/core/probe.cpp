/*
 * Registers the test components and the names under which scene text and calls by name reach
 * Probe's fields, operations and routine.
 */
#include "tests/engine/core/probe.h"

namespace kx::testing {
KX_COMPONENT(Probe) {
  t.field("label", &Probe::label);
  t.field("calls", &Probe::calls);
  t.field("value", &Probe::value);
  t.field("other", &Probe::other);
  t.field("peer", &Probe::peer);
  t.field("list", &Probe::list);
  t.op("Ping", &Probe::Ping);
  t.op("Add", &Probe::Add);
  t.op("Rearm", &Probe::Rearm);
  t.routine("Count", &Probe::Count);
}
KX_COMPONENT(PoseProbe) {}
}  // namespace kx::testing
