// DestroyObjectList: each time its object is switched on, removes every object of DelObj.
#pragma once
#include <vector>

#include "engine/core/component.h"

class DestroyObjectList : public kx::Component {
 public:
  static inline kx::Handle<DestroyObjectList> myScript;

  std::vector<kx::Handle<kx::Object>> DelObj;

  void on_create() override;
  void on_enable() override;
};
