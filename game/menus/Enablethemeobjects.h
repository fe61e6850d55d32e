// Enablethemeobjects: switches every object of Allthemeobjets on when it is created.
#pragma once
#include <vector>

#include "engine/core/component.h"

class Enablethemeobjects : public kx::Component {
 public:
  std::vector<kx::Handle<kx::Object>> Allthemeobjets;

  void on_create() override;
};
