// Pictures for sprites that have none (no file and no bytes), drawn by the UI so that a
// scene made before its artwork still reads: what a sprite stands for is guessed from
// its name, and the picture is white (the image's colour tints it).
//
//   Scope...                          the scope mask: a clear lens in a dark surround, reticle
//   Crosshair                         a thin cross with an open centre
//   Ring                              a ring
//   Knob, Coin, Joystick..., Icon..., Touchpad, Star   a disc with a darker rim
//   HealthBar..., ProgressBar..., Crosshair_Part, Background, ..._Bg   a plain rectangle
//   anything else                     a panel: a rectangle with a darker border
#pragma once
#include <string_view>
#include <vector>

namespace kx {

enum class BuiltinPicture { Plain, Panel, Disc, Ring, Crosshair, Scope };

BuiltinPicture builtin_picture_for(std::string_view sprite_name);
// RGBA pixels, `size` x `size`, rows bottom first.
std::vector<unsigned char> make_builtin_picture(BuiltinPicture kind, int size);

}  // namespace kx
