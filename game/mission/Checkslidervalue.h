// Checkslidervalue: the camera sensitivity slider. The slider's whole range is the
// sensitivity index, 0 to 11 (MouseOrbitImproved::Sensitivityvalues); the player's choice is
// stored as the slider value rounded up to a whole number, and Sensitivityvalue, the index
// the orbit camera reads on every touch, follows the stored value at once.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/slider.h"

class Checkslidervalue : public kx::Component {
 public:
  static inline int Sensitivityvalue = 5;

  kx::Handle<kx::Slider> _Slidervalue;

  // The slider's value-changed event.
  void CheckSlidervaluefunc();

  void on_create() override;
  void on_enable() override;
};
