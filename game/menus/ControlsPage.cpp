/*
 * Lists the keys and rebinds one row at a time. The state is waiting_for: rebind sets it to a row,
 * on_update gives the next usable key to the bindings, and a finished or cancelled wait puts it
 * back to -1. refresh redraws the rows and the idle hint from that state and from the bindings, so
 * it runs after each change.
 */
#include "game/menus/ControlsPage.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"

namespace {
const char* const kIdleHint = "Click an action, then press the key or mouse button for it.";
}

void ControlsPage::on_create() {
  obj = this;
  object().set_active(false);
}

// Closing the page in the middle of a wait drops the wait, so no later key press is taken for the
// old row.
void ControlsPage::on_disable() {
  waiting_for = -1;
}

void ControlsPage::open() {
  object().set_active(true);
  waiting_for = -1;
  refresh();
}

void ControlsPage::close() {
  object().set_active(false);
}

void ControlsPage::refresh() {
  kx::KeyBindings& keys = kx::key_bindings();
  const auto& actions = kx::KeyBindings::actions();
  // Bounded by both lists, so a text without an action, or an action without a text, is left out.
  for (size_t i = 0; i < key_texts.size() && i < actions.size(); ++i) {
    kx::Text* t = key_texts[i].get();
    if (!t) continue;
    if (static_cast<int>(i) == waiting_for) {
      t->text = "PRESS A KEY";
      continue;
    }
    std::string label = kx::KeyBindings::key_label(keys.key(actions[i].name));
    // Fixed keys follow the bound one, as in "X, Y"; pad inputs and labels already contained in
    // the text are skipped.
    for (const std::string& f : actions[i].fixed)
      if (!f.starts_with("pad ") && label.find(kx::KeyBindings::key_label(f)) == std::string::npos)
        label += ", " + kx::KeyBindings::key_label(f);
    t->text = label;
  }
  // This overwrites the hint when no row is waiting, so callers with a message of their own must
  // write it after refresh.
  if (hint_text && waiting_for < 0) hint_text->text = kIdleHint;
}

void ControlsPage::rebind(int index) {
  const auto& actions = kx::KeyBindings::actions();
  if (index < 0 || index >= static_cast<int>(actions.size())) return;
  if (!actions[static_cast<size_t>(index)].rebindable) {
    waiting_for = -1;
    refresh();
    if (hint_text) hint_text->text = "Escape always pauses and goes back.";
    return;
  }
  waiting_for = index;
  refresh();
  if (hint_text)
    hint_text->text = "Press a key for " + actions[static_cast<size_t>(index)].name + ". Escape cancels.";
}

void ControlsPage::reset_keys() {
  kx::key_bindings().reset();
  waiting_for = -1;
  refresh();
}

void ControlsPage::on_update() {
  if (waiting_for < 0) return;
  const kx::Input& in = kx::input();
  if (!in.any_key_down()) return;
  // Tested before the bindable keys, so Escape cancels whether or not that list holds it.
  if (in.key_down("escape")) {
    waiting_for = -1;
    refresh();
    return;
  }
  // A pressed key that is not in the list matches nothing, and the row goes on waiting.
  for (const std::string& k : kx::KeyBindings::bindable_keys()) {
    if (!in.key_down(k)) continue;
    const std::string action = kx::KeyBindings::actions()[static_cast<size_t>(waiting_for)].name;
    // The result is empty on success and otherwise the text for the hint; either way the wait is
    // over.
    std::string error = kx::key_bindings().bind(action, k);
    waiting_for = -1;
    refresh();
    if (hint_text && !error.empty()) hint_text->text = error;
    return;
  }
}

KX_COMPONENT(ControlsPage) {
  t.static_field("obj", &ControlsPage::obj);
  t.field("key_texts", &ControlsPage::key_texts);
  t.field("hint_text", &ControlsPage::hint_text);
  t.field("waiting_for", &ControlsPage::waiting_for);
  t.op("open", &ControlsPage::open);
  t.op("close", &ControlsPage::close);
  t.op("rebind", &ControlsPage::rebind);
  t.op("reset_keys", &ControlsPage::reset_keys);
  t.op("refresh", &ControlsPage::refresh);
}
