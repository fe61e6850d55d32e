/*
 * Steps through a list of textures on a mesh's material at a pace set by travel speed: on_update
 * swaps the texture and uses frame_seconds to set the game time before which no further step
 * happens.
 */
#include "game/vehicles/MoveTrackTest.h"

#include "engine/core/clock.h"
#include "engine/scene/renderer.h"

float MoveTrackTest::frame_seconds(float speed) {
  // Single precision, in this order: 4 cm at (speed * 1000 / 3600) m/s, in centimetres.
  const float metres_per_second = (speed * 1000.0f) / 3600.0f;
  // At 40 km/h this is 4 / 1111.1, about 0.0036 s. A speed of 0 would divide by zero, so on_update
  // raises the speed to kSlowest before calling.
  return 4.0f / (metres_per_second * 100.0f);
}

void MoveTrackTest::on_update() {
  if (GearStatus != 1 && GearStatus != 2) return;
  if (speed < kSlowest) speed = kSlowest;
  const float now = static_cast<float>(kx::game_time());
  if (now <= moveTick || trackTexturs.empty()) return;
  const int n = static_cast<int>(trackTexturs.size());
  // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: with 4
  // textures, index 0 steps back to 3.
  currentTTIdx = GearStatus == 1 ? (currentTTIdx + 1) % n : (currentTTIdx + n - 1) % n;
  if (kx::MeshRenderer* r = object().get_component<kx::MeshRenderer>())
    r->material().main_texture = trackTexturs[static_cast<size_t>(currentTTIdx)];
  moveTick = now + frame_seconds(speed);
}

KX_COMPONENT(MoveTrackTest) {
  t.field("currentTTIdx", &MoveTrackTest::currentTTIdx);
  t.field("trackTexturs", &MoveTrackTest::trackTexturs);
  t.field("speed", &MoveTrackTest::speed);
  t.field("moveTick", &MoveTrackTest::moveTick);
  t.field("GearStatus", &MoveTrackTest::GearStatus);
}
