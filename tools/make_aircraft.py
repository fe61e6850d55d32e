#!/usr/bin/env python3
"""Makes the enemy aircraft of the third-person levels and the trigger door:
content/templates/<name>.json for the attack helicopter, the drone, the bomber and its bomb,
their tracer, muzzle flash, crash fire and explosions, and the door that opens when the
player walks up to it. Also the test scenes tests/scenes/air_yard_<kind>.json: a flat yard
with the player at the origin facing +z and one aircraft in wave 1 (a soldier far away is
wave 2), and a door in the helicopter's yard.

An aircraft's parts that the player's gun can hit are tagged "Helicopter" and sit on the
layer "Enemy" (its root carries no collider and no such tag); before its crash an aircraft has no rigid body (its flight sets its
position), so nothing it flies past reports a contact. The bomber's parts stay more than
1.5 units above its origin's underside, so a bomb dropped 2 units below it falls clear.

wave_entry(e, level) is what tools/make_levels.py calls for a wave entry with an "aircraft"
key ("Helicopter", "Drone" or "Bomber").

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_aircraft.py
With --check it writes nothing and fails, naming the file, when a file differs from what
this script makes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402
import make_soldiers  # noqa: E402

from content_files import TEST_SCENES, obj, ref  # noqa: E402
from make_soldiers import mesh  # noqa: E402

OLIVE = [0.25, 0.3, 0.22, 1]
GREY = [0.36, 0.38, 0.4, 1]
DARK = [0.12, 0.12, 0.12, 1]
SAND = [0.55, 0.5, 0.38, 1]
STRIPE = [0.85, 0.2, 0.15, 1]
WHITE = [0.9, 0.9, 0.88, 1]

# The approach's sway: sideways (entry 0) and vertical (entry 1), sampled at the curve time,
# which grows by 0.001 per approach tick; 5 units of sway per unit of value.
SWAY_SIDE = [[0, 0], [0.05, 0.5], [0.1, 0], [0.15, -0.5], [0.2, 0], [0.25, 0.4], [0.3, 0]]
SWAY_UP = [[0, 0], [0.08, 0.3], [0.16, -0.2], [0.24, 0.25], [0.3, 0]]


def part_collider(name, pos, size):
    return obj(name, pos=pos, tag="Helicopter", layer="Enemy",
               comps=[{"type": "BoxCollider", "size": size}])


def effects():
    def burst(name, look, colour, size, seconds, clip=None, volume=1.0, pitch=1.0):
        comps = [{"type": "ParticleSystem", "look": look, "duration": seconds, "loop": False,
                  "startSize": size, "startColor": colour},
                 {"type": "SelfDestroy", "m_time": seconds + 0.5}]
        if clip:
            comps.append({"type": "AudioSource", "clip": clip, "playOnAwake": True, "spatialBlend": 1,
                          "minDistance": 10, "maxDistance": 200, "volume": volume, "pitch": pitch})
        return obj(name, comps=comps)

    tracer = obj("AircraftTracer", scale=[0.05, 0.05, 0.6], comps=[
        mesh("box", [1, 0.8, 0.3, 1]),
        {"type": "TrailRenderer", "time": 0.08, "startWidth": 0.05, "startColor": [1, 0.85, 0.4, 1]},
        {"type": "SelfDestroy", "m_time": 0.15}])
    # Fire and smoke for as long as the wreck lasts: it is a child of the wreck.
    crash = obj("AircraftCrashFire", comps=[
        {"type": "ParticleSystem", "look": "Fire", "duration": 2, "loop": True, "startSize": 3,
         "startColor": [1, 0.5, 0.15, 1]},
        {"type": "AudioSource", "clip": "ChopperDestroyed", "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 15, "maxDistance": 250}])
    return {
        "AircraftTracer": tracer,
        "AircraftMuzzleFlash": burst("AircraftMuzzleFlash", "Flash", [1, 0.8, 0.3, 1], 0.5, 0.06, "ChopperGun", 0.6),
        "AircraftCrashFire": crash,
        "BomberBlast": burst("BomberBlast", "Fire", [1, 0.5, 0.12, 1], 8, 2, "Explosion"),
        "AircraftBombBlast": burst("AircraftBombBlast", "Fire", [1, 0.55, 0.15, 1], 6, 1.5, "Explosion"),
    }


def helicopter():
    """The attack helicopter: hull, tail and rotor that the player's gun can hit, and two
    guns under the nose. Its root is the body that flies and turns."""
    root = obj("AttackHelicopter", id="heli", layer="Enemy", comps=[
        {"type": "HelicopterManager",
         "mAnimationCurves": [SWAY_SIDE, SWAY_UP],
         "Helicopter": ref("heli"),
         "Player_Offset": 0.6, "ShootHoverspeed": 0.8,
         "SideHoverMovementOffset": 8, "ForwardHoverMovementOffset": 3,
         "HelicopterHealth": 60, "HelicopterStartDelay": 2, "OffsetDistance": 22, "Helicopterspeed": 0.004,
         "Bullet": "AircraftTracer", "Bullet_Pos1": ref("heli_gun1"), "Bullet_Pos2": ref("heli_gun2"),
         "Muzzle_Effect": "AircraftMuzzleFlash", "CrashParticle": "AircraftCrashFire"},
        {"type": "AudioSource", "clip": "ChopperRotor", "loop": True, "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 15, "maxDistance": 250, "volume": 0.7},
        {"type": "MinimapMarker", "color": [1, 0.3, 0.1, 1], "size": 0.09}], children=[
        part_collider("Hull", [0, 0, 0.2], [2.2, 2.0, 5.0]),
        part_collider("Tail", [0, 0.2, -4.0], [0.6, 1.4, 3.2]),
        obj("Rotor", tag="Helicopter", layer="Enemy", pos=[0, 1.2, 0], scale=[9, 0.08, 0.4],
            comps=[{"type": "BoxCollider", "size": [1, 1, 1]}, mesh("box", DARK)]),
        obj("Body", pos=[0, -1.75, -0.9], scale=[1.4, 1.4, 1.4], comps=[mesh("Helicopter", OLIVE)]),
        obj("Gun1", id="heli_gun1", pos=[-1.0, -0.9, 2.3]),
        obj("Gun2", id="heli_gun2", pos=[1.0, -0.9, 2.3]),
    ])
    return {"AttackHelicopter": root}


def drone():
    """The drone: its children 1, 2 and 10 are the body, the tail and the wings that break
    apart at the crash; 0 and 3 are its muzzles; the rest are the rotors, the camera ball and
    the skids."""
    def model(name, shape_model, collider_size, pos=(0, 0, 0)):
        return obj(name, pos=list(pos), tag="Helicopter", layer="Enemy", comps=[
            {"type": "BoxCollider", "size": collider_size}, mesh(shape_model, GREY)])
    rotors = [obj("Rotor%d" % i, pos=[x, 0.22, z], scale=[0.7, 0.02, 0.7], comps=[mesh("cylinder", DARK)])
              for i, (x, z) in enumerate([(-0.9, 0.5), (0.9, 0.5), (-0.9, -0.5), (0.9, -0.5)])]
    children = [
        obj("Muzzle1", id="drone_muzzle1", pos=[-0.3, -0.25, 0.75]),                      # 0
        model("Body", "Drone_Body", [0.8, 0.4, 1.3]),                  # 1
        model("Tail", "Drone_Tail", [0.3, 0.3, 1.0], (0, 0.05, -1.1)),  # 2
        obj("Muzzle2", id="drone_muzzle2", pos=[0.3, -0.25, 0.75]),                       # 3
    ] + rotors + [                                                    # 4 to 7
        obj("Eye", pos=[0, -0.3, 0.5], scale=[0.25, 0.25, 0.25], comps=[mesh("sphere", DARK)]),  # 8
        obj("Skids", pos=[0, -0.35, 0], scale=[0.7, 0.04, 0.9], comps=[mesh("box", DARK)]),      # 9
        model("Wings", "Drone_Wings", [2.4, 0.1, 0.5], (0, 0.15, 0)),  # 10
    ]
    root = obj("Drone", id="drone", layer="Enemy", comps=[
        {"type": "DroneManager",
         "mAnimationCurves": [SWAY_SIDE, SWAY_UP],
         "Drone": ref("drone"),
         "ShootHoverspeed": 1.2, "SideHoverMovementOffset": 6, "ForwardHoverMovementOffset": 2,
         "DroneHealth": 30, "DroneStartDelay": 1.5, "OffsetDistance": 16, "Dronespeed": 0.005,
         "Bullet": "AircraftTracer", "Bullet_Pos1": ref("drone_muzzle1"), "Bullet_Pos2": ref("drone_muzzle2"),
         "Muzzle_Effect": "AircraftMuzzleFlash", "CrashParticle": "AircraftCrashFire"},
        {"type": "AudioSource", "clip": "ChopperRotor", "loop": True, "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 8, "maxDistance": 120, "volume": 0.5, "pitch": 2.2},
        {"type": "MinimapMarker", "color": [1, 0.55, 0.1, 1], "size": 0.06}], children=children)
    assert [c["name"] for c in children].index("Wings") == 10
    return {"Drone": root}


def bomber():
    """The bomber: fuselage and wings the player's gun can hit, none of it lower than 0.8
    below its origin. Its base and exit points are set by the level (siblings of the
    bomber, so that their local positions compare)."""
    root = obj("Bomber", id="bomber", layer="Enemy", comps=[
        {"type": "AircraftTest", "Bomb": "AircraftBomb", "CrashParticle": "AircraftCrashFire",
         "ExplosionTemplate": "BomberBlast", "Plane_Health": 40, "Bomb_Delay": 1.5, "Aircraft_Speed": 0.1,
         "Start_Delay": 3},
        {"type": "AudioSource", "clip": "ChopperRotor", "loop": True, "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 20, "maxDistance": 300, "volume": 0.8, "pitch": 0.55},
        {"type": "MinimapMarker", "color": [1, 0.2, 0.2, 1], "size": 0.1}], children=[
        part_collider("Fuselage", [0, 0, 0], [1.6, 1.6, 9]),
        part_collider("Wings", [0, 0.2, 0.5], [13, 0.3, 2.2]),
        part_collider("Tailplane", [0, 0.6, -4], [4.5, 0.2, 1.2]),
        obj("Model", comps=[mesh("Bomber", SAND)]),
    ])
    bomb = obj("AircraftBomb", comps=[
        {"type": "SphereCollider", "radius": 0.3},
        {"type": "Rigidbody", "mass": 40, "angularDrag": 0.5},
        {"type": "DisableAirCraftBomb", "ExplosionTemplate": "AircraftBombBlast", "BombExp_Radius": 5,
         "BombExp_Effect": 600, "Bomb_ExpLift": 1}], children=[
        obj("Model", scale=[0.35, 0.35, 0.8], comps=[mesh("capsule", DARK)])])
    return {"Bomber": root, "AircraftBomb": bomb}


def door():
    """A barrier across a way 16 wide: an arm on a hinge at the right (+x) end, which swings
    up when the player walks into the trigger under it. The arm has no collider of its own,
    and the trigger lies low, under the line of fire (the gun's ray meets triggers)."""
    root = obj("TriggerDoor", comps=[
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.3, 0], "size": [18, 0.6, 6]},
        {"type": "DoorRotate", "Rotate_obj": ref("door_hinge")}], children=[
        obj("Post", pos=[8.3, 0.6, 0], scale=[0.3, 1.2, 0.3], comps=[mesh("box", GREY)]),
        obj("Hinge", id="door_hinge", pos=[8.3, 1.1, 0], children=[
            obj("Arm", pos=[-8, 0, 0], scale=[16, 0.18, 0.18], comps=[mesh("box", WHITE)]),
            obj("Stripe", pos=[-8, 0, 0], scale=[4, 0.2, 0.2], comps=[mesh("box", STRIPE)])]),
    ])
    return {"TriggerDoor": root}


# ---- in the levels ----------------------------------------------------------------------

def wave_entry(e, level):
    """The objects of an aircraft wave entry, the aircraft first (it is the wave's enemy).
    Keys: name, aircraft ("Helicopter", "Drone", "Bomber"), x, z, height; a bomber also base
    [x, z] and exit [x, z] (at its height; by default its own place and 60 beyond the
    player's way along +z from it)."""
    name, x, z = e["name"], e["x"], e["z"]
    kind = e["aircraft"]
    template = {"Helicopter": "AttackHelicopter", "Drone": "Drone", "Bomber": "Bomber"}[kind]
    y = e.get("height", {"Helicopter": 50, "Drone": 30, "Bomber": 22}[kind])
    o = {"name": name, "position": [x, y, z], "template": template}
    if kind != "Bomber":
        return [o]
    wave_path = "Levels/Level%d/Wave%d/" % (level["level"], e["wave"] + 1)
    bx, bz = e.get("base", [x, z])
    ex, ez = e["exit"]
    o["overrides"] = {":AircraftTest": {"SpawnPoints": ref(wave_path + name + "Base"),
                                        "TargetPoint": ref(wave_path + name + "Exit")}}
    return [o, obj(name + "Base", pos=[bx, y, bz]), obj(name + "Exit", pos=[ex, y, ez])]


# ---- the test yards ---------------------------------------------------------------------

def yard(wave1, extra=None):
    """A yard 200 by 200 with the player at the origin facing +z; `wave1` the objects of the
    first wave (the first is its enemy), a soldier far away the second."""
    controller = obj("Controller", comps=[
        {"type": "GameManager", "LevelTime": [600]},
        {"type": "LevelManager", "SelectedLevel": 1, "LevelPositions": [ref("Start")]},
        {"type": "LevelDetailsManager", "LevelReward": [[1, 100]]},
        {"type": "Level_Info", "Total_Waves": [
            {"WaveName": "Wave 1", "Enemies": [ref("Wave1/" + wave1[0]["name"])]},
            {"WaveName": "Wave 2", "Enemies": [ref("Wave2/Far")]}]},
        {"type": "TimerScript"},
        {"type": "PlayerManager", "PlayerHealth": 100},
        {"type": "Tween_VideoPopUp", "Panel_TimePopUp": ref("Offers/Time"), "Panel_LifePopUp": ref("Offers/Life")},
        {"type": "PlayAreaManager"},
    ])
    player = obj("Player", tag="Player", layer="Player", comps=[
        {"type": "TPS_Controls", "Guns": [ref("Player/Rifle")], "SelectedGunType": 1},
        {"type": "Rigidbody", "mass": 70, "drag": 8, "useGravity": False, "constraints": 116}], children=[
        obj("CharCollider", tag="Player", layer="Guns",
            comps=[{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]),
        obj("Rifle", comps=[{"type": "WeaponManger", "MagazineSize": 30, "Applydamagevalue": 10}]),
    ])
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 1.6, 0], comps=[{"type": "Camera", "fieldOfView": 45}])
    far = far_soldier("Far", 60, 90)
    objects = [
        obj("Navigation", comps=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8,
                                  "voxelSize": 0.5}]),
        obj("Ground", pos=[0, -0.5, 0], scale=[200, 1, 200], layer="Ground",
            comps=[{"type": "BoxCollider"}, {"type": "NavMeshWalkable"}]),
        controller,
        obj("Offers", children=[obj("Time", scale=[0, 0, 0]), obj("Life", scale=[0, 0, 0])]),
        obj("Start"),
        player,
        camera,
        obj("Posts", children=[obj("Far", pos=[60, 0, 90])]),
        obj("Wave1", children=wave1),
        obj("Wave2", active=False, children=[far]),
    ] + (extra or [])
    return {"objects": objects}


def far_soldier(name, x, z):
    """A soldier standing guard far from the player, who sees only 5 units."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, 180, 0], "template": "Rifleman",
            "overrides": {":EnemyStatus": {"NextEnemyState": "StandandFire"},
                          ":EnemyPatrol": {"PatrolBetweenPoints": [ref("Posts/" + name)], "CrouchPoints": []},
                          ":EnemyShooting": {"Sight_Distance": 5}}}


def yards():
    level = {"level": 0}
    heli = yard([{"name": "Heli", "position": [0, 60, 70], "template": "AttackHelicopter"}],
                extra=[{"name": "Door", "position": [0, 0, -30], "template": "TriggerDoor"}])
    drone_ = yard([{"name": "Drone", "position": [0, 40, 40], "template": "Drone"}])
    # Base 80 before the player, exit 60 past, at 18 up.
    b = wave_entry({"name": "Bomber", "aircraft": "Bomber", "x": 0, "z": -80, "height": 18, "exit": [0, 60],
                    "wave": 0}, level)
    b[0]["overrides"][":AircraftTest"] = {"SpawnPoints": ref("Wave1/BomberBase"),
                                          "TargetPoint": ref("Wave1/BomberExit")}
    bomber_ = yard(b, extra=[
        obj("Explosives", children=[{"name": "Barrel", "position": [3, 0, 0], "template": "ExplosiveBarrel"}])])
    return {"air_yard_helicopter": heli, "air_yard_drone": drone_, "air_yard_bomber": bomber_}


write = content_files.write_json


def main():
    docs = {}
    docs.update(effects())
    docs.update(helicopter())
    docs.update(drone())
    docs.update(bomber())
    docs.update(door())
    content_files.write_templates(docs)
    for name, doc in yards().items():
        write(os.path.join(TEST_SCENES, name + ".json"), doc)
    content_files.finish()


if __name__ == "__main__":
    main()
