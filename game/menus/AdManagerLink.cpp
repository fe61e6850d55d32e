/*
 * Hands the operation name given by the button to page_steps::call_ads unchanged.
 */
#include "game/menus/AdManagerLink.h"

#include "game/menus/page_steps.h"

void AdManagerLink::Call(std::string op) {
  page_steps::call_ads(op);
}

KX_COMPONENT(AdManagerLink) {
  t.op("Call", &AdManagerLink::Call);
}
