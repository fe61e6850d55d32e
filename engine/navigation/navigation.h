// Navigation: a navigation mesh built with Recast from the scene's walkable boxes, and
// agents that walk it with Detour.
//
//   nav_geometry.h       NavBox, NavGeometry and the geometry sources the mesh is built from
//   nav_mesh.h           NavMesh: building (cached by content), nearest points, paths
//   nav_mesh_surface.h   NavMeshSurface: agent size, slope, step and the area covered
//   nav_mesh_walkable.h  NavMeshWalkable: a box of walkable ground
//   nav_mesh_obstacle.h  NavMeshObstacle: a box that cuts a hole in the mesh
//   nav_mesh_agent.h     NavMeshAgent: destination, speed, halting, arrival, warp
//   navigation_system.h  NavigationSystem: builds on scene load or rebuild(), moves agents
//
// A scene with walkable boxes gets its mesh when it loads; code that makes its level by
// hand calls navigation()->rebuild(). Agents move on game time, in a fixed order, with no
// randomness: the same input gives the same walk.
#pragma once
#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/nav_mesh_walkable.h"
#include "engine/navigation/navigation_system.h"
