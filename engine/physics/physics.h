// The physics module in one include: colliders, rigid bodies, joints, queries, contacts,
// layers.
#pragma once
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/queries.h"
#include "engine/physics/rigidbody.h"
