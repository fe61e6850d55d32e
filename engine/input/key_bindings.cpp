/*
 * Maps player actions to key names and answers whether an action was pressed, is held or was
 * released. The fixed table in actions() supplies names and defaults, and chosen_ holds the
 * current key of each action, filled by load() on first use and written through to the store by
 * bind() and reset(). The queries down(), held() and up() get their keys from keys() and test them
 * against the key lists of the Input passed in, so their answers change when Input::apply() runs.
 */
#include "engine/input/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"

namespace kx {

namespace {

// Both bindable_key() and bindable_keys() draw on this table, so a name added here is accepted and
// listed at once. Letters and digits are spelled out in each of the two and must be kept in step
// by hand.
constexpr std::string_view kNamedKeys[] = {"space", "return", "tab",   "left shift", "left ctrl", "up",
                                           "down",  "left",   "right", "mouse 0",    "mouse 1",   "mouse 2"};

bool is_named_key(std::string_view k) {
  for (std::string_view n : kNamedKeys)
    if (k == n) return true;
  return false;
}

}  // namespace

const std::vector<KeyAction>& KeyBindings::actions() {
  static const std::vector<KeyAction> list = {
      {"Fire", "fire (hold)", "mouse 0", {"pad right trigger"}},
      {"Zoom", "zoom in and out", "mouse 1", {"wheel up", "wheel down", "pad left trigger"}},
      {"Reload", "reload", "r", {"pad x"}},
      {"Grenade", "throw a grenade", "g", {"pad y"}},
      {"Crouch", "crouch or stand up", "c", {"pad b"}},
      {"Left", "move left; the firing post to the left", "a", {"left", "pad left"}},
      {"Right", "move right; the firing post to the right", "d", {"right", "pad right"}},
      {"Forward", "move forward", "w", {"up", "pad up"}},
      {"Back", "move back", "s", {"down", "pad down"}},
      {"Pause", "pause; back from a page", "escape", {"pad start"}, false},
  };
  return list;
}

// The pointer leads into the static table, so it stays valid and callers may keep it.
const KeyAction* KeyBindings::find(std::string_view action) {
  for (const KeyAction& a : actions())
    if (a.name == action) return &a;
  return nullptr;
}

std::string KeyBindings::store_key(std::string_view action) {
  return "Key " + std::string(action);
}

bool KeyBindings::bindable_key(std::string_view k) {
  if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
  return is_named_key(k);
}

const std::vector<std::string>& KeyBindings::bindable_keys() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l;
    for (char c = 'a'; c <= 'z'; ++c) l.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) l.emplace_back(1, c);
    for (std::string_view n : kNamedKeys) l.emplace_back(n);
    return l;
  }();
  return list;
}

std::string KeyBindings::key_label(std::string_view k) {
  if (k == "mouse 0") return "Left mouse button";
  if (k == "mouse 1") return "Right mouse button";
  if (k == "mouse 2") return "Middle mouse button";
  if (k == "wheel up" || k == "wheel down") return "Mouse wheel";
  if (k.starts_with("pad ")) return "Pad " + std::string(k.substr(4));
  std::string s(k);
  if (s.size() == 1) {
    // The cast to unsigned char matters: toupper is undefined for a negative char.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
  }
  // "left shift" -> "Left shift"
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

void KeyBindings::load() {
  if (loaded_) return;
  // Set before the store is read, so a read that throws is not tried again on each query, only
  // after reload().
  loaded_ = true;
  chosen_.clear();
  for (const KeyAction& a : actions()) chosen_.emplace_back(a.name, a.default_key);
  // Input read without a running engine (tools, code between engines) keeps the defaults.
  if (!Engine::exists()) return;
  try {
    for (auto& [action, key] : chosen_) {
      const KeyAction* a = find(action);
      if (!a->rebindable) continue;
      std::string stored = prefs().get_string(store_key(action));
      // An empty string counts as no choice and leaves the default in place.
      if (stored.empty()) continue;
      if (bindable_key(stored))
        key = stored;
      else
        log_warning("controls: the stored key \"" + stored + "\" of " + store_key(action) +
                    " is not a key that can be bound; " + a->default_key + " is used");
    }
  } catch (const std::exception& e) {
    log_warning(std::string("controls: the chosen keys cannot be read, the defaults are used: ") + e.what());
  }
}

std::string KeyBindings::key(std::string_view action) {
  load();
  for (auto& [a, k] : chosen_)
    if (a == action) return k;
  return {};
}

std::vector<std::string> KeyBindings::keys(std::string_view action) {
  const KeyAction* a = find(action);
  // With no keys for an unknown action, down(), held() and up() all answer false for it.
  if (!a) return {};
  std::vector<std::string> out{key(action)};
  out.insert(out.end(), a->fixed.begin(), a->fixed.end());
  return out;
}

std::string KeyBindings::bind(std::string_view action, std::string_view new_key) {
  const KeyAction* a = find(action);
  if (!a) return "there is no action \"" + std::string(action) + "\"";
  if (!a->rebindable) return std::string(action) + " keeps its key (" + a->default_key + ")";
  if (!bindable_key(new_key)) return "\"" + std::string(new_key) + "\" is not a key that can be bound";
  load();
  // A copy, since the loops below overwrite the entry it came from.
  std::string old = key(action);
  if (old == new_key) return {};
  // The two actions swap keys. With Reload on r and Grenade on g, binding Reload to g moves
  // Grenade to r, and both are stored. Pause is never touched, because its escape cannot pass
  // bindable_key().
  for (auto& [other, k] : chosen_)
    if (k == new_key && other != action) {
      k = old;
      prefs().set_string(store_key(other), old);
    }
  for (auto& [name, k] : chosen_)
    if (name == action) k = std::string(new_key);
  prefs().set_string(store_key(action), new_key);
  return {};
}

void KeyBindings::reset() {
  // Fills chosen_ first; on a fresh object it is empty, and the loop would reset and store
  // nothing.
  load();
  for (auto& [action, k] : chosen_) {
    const KeyAction* a = find(action);
    k = a->default_key;
    if (a->rebindable) prefs().set_string(store_key(action), k);
  }
}

bool KeyBindings::down(const Input& in, std::string_view action) {
  // Down only when no key of the action was held already: a second key pressed while the
  // first is held does not press the action again.
  if (!in.any_key_down()) return false;  // the common case, without looking up the keys
  bool any_down = false;
  for (const std::string& k : keys(action)) {
    // Held but not pressed this frame means held from before: with w already down for Forward,
    // pressing up returns false here.
    if (in.key(k) && !in.key_down(k)) return false;
    any_down = any_down || in.key_down(k);
  }
  return any_down;
}

bool KeyBindings::held(const Input& in, std::string_view action) {
  if (!in.any_key_held()) return false;
  for (const std::string& k : keys(action))
    if (in.key(k)) return true;
  return false;
}

bool KeyBindings::up(const Input& in, std::string_view action) {
  // Up only once no key of the action is held any more: letting go of one of two held keys
  // does not release the action.
  if (!in.any_key_up()) return false;
  bool any_up = false;
  for (const std::string& k : keys(action)) {
    // A key released and pressed again within one frame is back in the held list, so the action
    // counts as pressed anew and not as released.
    if (in.key(k)) return false;
    any_up = any_up || in.key_up(k);
  }
  return any_up;
}

KeyBindings& key_bindings() {
  // When there is no input system, input() returns its static idle Input, and these are the
  // bindings of that one.
  return input().bindings();
}

}  // namespace kx
