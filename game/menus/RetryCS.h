// RetryCS: reloads the scene that is loaded now, by its name, replacing it. A retry
// button binds LoadScene.
#pragma once
#include "engine/core/component.h"

class RetryCS : public kx::Component {
 public:
  static inline kx::Handle<RetryCS> myScript;

  void LoadScene();

  void on_create() override;
};
