/*
 * Checks how named actions such as Fire or Left follow the keys, by pressing keys through Input
 * and asking KeyBindings whether the action went down, is held or came up. An action has one key
 * that bind() can change, unless it is refused as for Pause, and may answer to further keys as
 * well. Chosen keys are kept in prefs() under "Key " and the action's name, and a new engine or
 * reload() picks them up from there. The movement axes go through the same bindings.
 */
#include "engine/input/key_bindings.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/store/store.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

class KeyBindingsTest : public testing::EngineTest {
 protected:
  KeyBindings& keys() { return key_bindings(); }
  // Runs the frame as well, because a fed key shows only after one. The down and up answers hold
  // for that frame, so they are checked right after the call.
  void press(const char* key) {
    input().feed_key_down(key);
    frames();
  }
  void release(const char* key) {
    input().feed_key_up(key);
    frames();
  }
};

TEST_F(KeyBindingsTest, EveryActionWorksByItsDefaultAndItsFixedKeys) {
  struct Case {
    const char* action;
    const char* key;
  };
  for (Case c : {Case{"Fire", "mouse 0"}, Case{"Fire", "pad right trigger"}, Case{"Zoom", "mouse 1"},
                 Case{"Zoom", "wheel up"}, Case{"Reload", "r"}, Case{"Grenade", "g"}, Case{"Crouch", "c"},
                 Case{"Left", "a"}, Case{"Left", "left"}, Case{"Right", "d"}, Case{"Forward", "up"},
                 Case{"Back", "s"}, Case{"Pause", "escape"}, Case{"Pause", "pad start"}}) {
    press(c.key);
    EXPECT_TRUE(keys().down(input(), c.action)) << c.key << " does not press " << c.action;
    EXPECT_TRUE(keys().held(input(), c.action)) << c.key;
    // Each key is let go before the next is tried. Were "mouse 0" still down, "pad right trigger"
    // would not count as a new press of Fire.
    release(c.key);
    EXPECT_TRUE(keys().up(input(), c.action)) << c.key << " does not release " << c.action;
    EXPECT_FALSE(keys().held(input(), c.action)) << c.key;
  }
}

TEST_F(KeyBindingsTest, ASecondKeyOfAHeldActionNeitherPressesNorReleasesIt) {
  press("a");
  press("left");
  // An action goes down with the first of its keys and up with the last. Here a already holds
  // Left, and after a is released the left arrow still does.
  EXPECT_FALSE(keys().down(input(), "Left"));
  release("a");
  EXPECT_FALSE(keys().up(input(), "Left"));
  EXPECT_TRUE(keys().held(input(), "Left"));
  release("left");
  EXPECT_TRUE(keys().up(input(), "Left"));
}

TEST_F(KeyBindingsTest, AChosenKeyIsStoredAppliedAndReadByTheNextRun) {
  // An empty string means the key was taken; otherwise bind() returns the reason it was not.
  EXPECT_EQ(keys().bind("Grenade", "h"), "");
  EXPECT_EQ(prefs().get_string("Key Grenade"), "h");
  press("g");
  EXPECT_FALSE(keys().down(input(), "Grenade")) << "the old key still throws";
  release("g");
  press("h");
  EXPECT_TRUE(keys().down(input(), "Grenade"));
  release("h");

  // A new engine on the same store: the bindings are read from it.
  engine_.reset();
  engine_ = std::make_unique<Engine>();
  EXPECT_EQ(key_bindings().key("Grenade"), "h");
  EXPECT_EQ(key_bindings().key("Reload"), "r");
}

TEST_F(KeyBindingsTest, TakingAnotherActionsKeySwapsTheTwo) {
  EXPECT_EQ(keys().bind("Reload", "g"), "");
  EXPECT_EQ(keys().key("Reload"), "g");
  // Grenade had g and gets Reload's old r, so neither action is left without a key and no key
  // works both.
  EXPECT_EQ(keys().key("Grenade"), "r");
  // The action that lost its key is stored too, not just the one named in the call.
  EXPECT_EQ(prefs().get_string("Key Grenade"), "r");
  // The axes follow the movement keys.
  EXPECT_EQ(keys().bind("Left", "j"), "");
  press("j");
  EXPECT_EQ(input().axis("Horizontal"), -1);
  release("j");
  press("a");
  EXPECT_EQ(input().axis("Horizontal"), 0) << "A still moves left after Left took J";
}

TEST_F(KeyBindingsTest, WhatCannotBeBoundIsRefusedWithWhy) {
  struct Case {
    const char* action;
    const char* key;
    const char* error_part;
  };
  for (Case c : {Case{"Jump", "j", "no action"}, Case{"Pause", "p", "keeps its key"},
                 Case{"Fire", "escape", "not a key that can be bound"},
                 Case{"Fire", "pad a", "not a key that can be bound"}, Case{"Fire", "", "not a key"},
                 Case{"Fire", "F", "not a key"}}) {
    std::string error = keys().bind(c.action, c.key);
    // Looks for a part of the message, so the rest of its wording may change.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.action << " " << c.key << ": " << error;
  }
  // A refused key leaves the binding as it was.
  EXPECT_EQ(keys().key("Fire"), "mouse 0");
  EXPECT_EQ(keys().key("Pause"), "escape");
}

TEST_F(KeyBindingsTest, ABrokenStoredKeyFallsBackToTheDefault) {
  prefs().set_string("Key Fire", "the moon");
  prefs().set_string("Key Pause", "p");  // Escape stays the back key whatever is stored
  prefs().set_string("Key Zoom", "z");
  keys().reload();
  EXPECT_EQ(keys().key("Fire"), "mouse 0");
  EXPECT_EQ(keys().key("Pause"), "escape");
  EXPECT_EQ(keys().key("Zoom"), "z");
  keys().reset();
  EXPECT_EQ(keys().key("Zoom"), "mouse 1");
  // reset() writes the default to the store, replacing the "z" put there before, so a later
  // reload() does not bring it back.
  EXPECT_EQ(prefs().get_string("Key Zoom"), "mouse 1");
}

TEST_F(KeyBindingsTest, KeysReadAsAPlayerNamesThem) {
  EXPECT_EQ(KeyBindings::key_label("mouse 0"), "Left mouse button");
  EXPECT_EQ(KeyBindings::key_label("r"), "R");
  EXPECT_EQ(KeyBindings::key_label("left shift"), "Left shift");
  // Keeps the list of keys on offer in step with the check that bindable_key() makes.
  for (const std::string& k : KeyBindings::bindable_keys()) EXPECT_TRUE(KeyBindings::bindable_key(k)) << k;
}

}  // namespace
}  // namespace kx
