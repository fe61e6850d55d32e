// Desktop controls: the player's actions and the keys that work them, kept in the store.
//
// Every action has one key the player chooses (its default below, changed with bind())
// and fixed keys that always work besides it: the arrows, the wheel and the game pad.
// Escape is the fixed back key and cannot be bound to anything else, so that a player
// can always leave a page.
//
//   action     default   fixed
//   Fire       mouse 0   pad right trigger
//   Zoom       mouse 1   wheel up, wheel down, pad left trigger
//   Reload     r         pad x
//   Grenade    g         pad y
//   Crouch     c         pad b
//   Left       a         left, pad left
//   Right      d         right, pad right
//   Forward    w         up, pad up
//   Back       s         down, pad down
//   Pause      escape    pad start           (fixed: cannot be rebound)
//
// Left/Right and Forward/Back make the "Horizontal" and "Vertical" axes (input.h). The
// window feeds mouse buttons as "mouse 0" (left) and "mouse 1" (right), each scroll of
// the wheel as a one-frame "wheel up" or "wheel down", and game-pad buttons as
// "pad a", "pad b", "pad x", "pad y", "pad start", "pad back", "pad left" ... and the
// triggers as "pad left trigger", "pad right trigger".
//
// Buttons on the screen take an action with a KeyShortcut (engine/ui/key_shortcut.h), so
// a key presses the same button a finger would.
//
// A chosen key is stored as a string under "Key <action>" ("Key Fire") when bind() returns;
// the bindings are read from the store the first time they are needed in an engine's run.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Input;

struct KeyAction {
  std::string name;                // "Fire"
  std::string description;         // what it does, for help texts and the controls page
  std::string default_key;         // "mouse 0"
  std::vector<std::string> fixed;  // keys that also work and cannot be changed
  bool rebindable = true;
};

class KeyBindings {
 public:
  // Every action, in the order a controls page lists them.
  static const std::vector<KeyAction>& actions();
  static const KeyAction* find(std::string_view action);
  // The store key of an action's binding: "Key Fire".
  static std::string store_key(std::string_view action);
  // Whether `key` is a key name a binding can take (letters, digits, named keys, mouse
  // buttons; not escape, which is fixed as the back key, nor the pad's or wheel's keys).
  static bool bindable_key(std::string_view key);
  // Every key bindable_key accepts, in a fixed order (for a page that waits for a key).
  static const std::vector<std::string>& bindable_keys();
  // How a key reads on a controls page: "mouse 0" -> "Left mouse button", "r" -> "R".
  static std::string key_label(std::string_view key);

  // The key the player chose for `action` (else its default); "" for an unknown action.
  std::string key(std::string_view action);
  // Every key that works `action` now: the chosen one, then the fixed ones.
  std::vector<std::string> keys(std::string_view action);
  // Binds `key` to `action` and stores it. An action that held the key before takes this
  // action's old key, so that no key does two things. Returns an error ("" on success):
  // an unknown action, an action that cannot be rebound, a key that cannot be bound.
  std::string bind(std::string_view action, std::string_view key);
  // Every action back to its default, stored.
  void reset();
  // Forgets what was read from the store (the next use reads it again).
  void reload() { loaded_ = false; }

  // Whether a key of `action` went down this frame, is held, went up this frame.
  bool down(const Input& in, std::string_view action);
  bool held(const Input& in, std::string_view action);
  bool up(const Input& in, std::string_view action);

 private:
  void load();
  bool loaded_ = false;
  std::vector<std::pair<std::string, std::string>> chosen_;  // action, key
};

// The running engine's bindings (a fresh set, read from the store, for every engine).
KeyBindings& key_bindings();

}  // namespace kx
