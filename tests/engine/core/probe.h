// Test components that record what the engine does to them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace kx::testing {

// Every hook and call appends "<name>.<event>" to one shared journal.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
 public:
  std::string label = "p";
  int calls = 0;
  int value = 0;
  Handle<Object> other;
  Handle<Probe> peer;
  std::vector<Handle<Object>> list;
  void on_create() override { journal().push_back(label + ".create"); }
  void on_enable() override { journal().push_back(label + ".enable"); }
  void on_start() override { journal().push_back(label + ".start"); }
  void on_update() override { journal().push_back(label + ".update"); }
  void on_disable() override { journal().push_back(label + ".disable"); }
  void on_destroy() override { journal().push_back(label + ".destroy"); }
  void Ping() {
    ++calls;
    journal().push_back(label + ".Ping");
  }
  void Add(int v) { value += v; }
  // Calls itself again after `again` seconds, as a shooting loop does (a thousand times at
  // most, so that a scheduler that runs it for ever within one frame fails instead of hanging).
  float again = 0;
  void Rearm() {
    if (++calls < 1000) invoke("Rearm", again);
  }
  Routine Count(int n) {
    for (int i = 0; i < n; ++i) {
      ++calls;
      co_await wait_seconds(1);
    }
  }
};

// Remembers the world pose its object had when the component was created.
class PoseProbe : public Component {
 public:
  Vec3 created_position;
  Quat created_rotation;
  void on_create() override {
    created_position = transform().position();
    created_rotation = transform().rotation();
  }
};

}  // namespace kx::testing
