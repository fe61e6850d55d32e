#!/usr/bin/env python3
"""Makes the third-person level scenes: content/scenes/<scene>.json for each scene of LEVELS.

A level scene holds the shared parts (light, ground, navigation, the level state objects,
the player's soldier and camera rig, the on-screen controls and the result panels) and the
layout of its level: ruined-city streets between building blocks, walls, crates and cars,
cover walls with a crouch point behind each, low obstacles to vault, and the waves of
enemies with their time limit, start position and reward.

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_levels.py [--check]
With --check it writes nothing and fails, naming the file, when a scene differs from what
this script makes.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402
import make_aircraft  # noqa: E402

from content_files import SCENES as SCENES_DIR  # noqa: E402

# ---- colours -----------------------------------------------------------------------------
ASPHALT = [0.22, 0.22, 0.24, 1]
DIRT = [0.36, 0.33, 0.27, 1]
SIDEWALK = [0.45, 0.44, 0.42, 1]
CONCRETE = [0.55, 0.54, 0.5, 1]
BRICK = [0.5, 0.3, 0.24, 1]
WOOD = [0.47, 0.33, 0.18, 1]
RUST = [0.45, 0.25, 0.15, 1]
BUILDING_COLOURS = [[0.52, 0.5, 0.46, 1], [0.44, 0.4, 0.36, 1], [0.58, 0.52, 0.42, 1],
                    [0.38, 0.38, 0.4, 1], [0.5, 0.36, 0.3, 1]]
UNIFORM = [0.28, 0.34, 0.22, 1]
SKIN = [0.8, 0.64, 0.5, 1]
WHITE = [1, 1, 1, 1]


ref = content_files.ref


def rnd(v):
    return round(v, 3)


def obj(*args, **kwargs):
    return content_files.obj(*args, number=rnd, **kwargs)


# ---- looks --------------------------------------------------------------------------------
#
# What a surface of a colour is drawn with: a texture laid on in world space (repeating every
# `tiling` units, so bricks stay brick-sized on any box) and the tint it is drawn in. Colours
# not listed are drawn plain.

def _key(colour):
    return tuple(round(c, 3) for c in colour)


SURFACES = {
    _key(ASPHALT): ("asphalt", 6, [1, 1, 1, 1]),
    _key(DIRT): ("ground", 8, [1, 1, 1, 1]),
    _key(SIDEWALK): ("concrete", 3, [0.85, 0.85, 0.85, 1]),
    _key(CONCRETE): ("concrete", 3, [1, 1, 1, 1]),
    _key(BRICK): ("brick", 2.5, [1, 1, 1, 1]),
    _key(RUST): ("metal", 3, [1.05, 0.62, 0.42, 1]),
    _key(WOOD): ("metal", 2, [1.1, 0.78, 0.5, 1]),
}
# Building fronts: windows in two storeys of 3.2 units; plaster or brick by the block's colour.
FACADES = {_key(c): ("facade_brick" if i % 2 else "facade_plaster", 6.4, [min(1, 0.5 + v) for v in c[:3]] + [1])
           for i, c in enumerate(BUILDING_COLOURS)}


def mesh(shape, colour, texture=None, tiling=None, shadows=True):
    """A renderer of `shape` (a primitive or a model of content/models) drawn in `colour`, or
    textured as SURFACES lists the colour, or with `texture` tiling every `tiling` units."""
    material = {"color": colour}
    look = SURFACES.get(_key(colour)) if texture is None else (texture, tiling or 0, colour)
    if look:
        material = {"color": look[2], "mainTexture": look[0], "tiling": look[1]}
    out = {"type": "MeshRenderer", "mesh": shape, "materials": [material]}
    if not shadows:
        out["castShadows"] = False
    return out


# Props whose name ends in one of these are drawn as the model, filling the collider's box.
MODEL_OF_NAME = {" Sandbags": ("Sandbags", "sand", 1.5, [0.72, 0.7, 0.64, 1])}


def solid(name, pos, size, colour, rot=None, tag=None, obstacle=True, shape="box", layer="Barrier", look=None):
    """A box the player and the shots cannot pass; it also cuts the navigation mesh. `look` is
    the renderer when it is not the box in its colour."""
    for ending, (model, texture, tiling, tint) in MODEL_OF_NAME.items():
        if look is None and name.endswith(ending):
            look = mesh(model, tint, texture, tiling)
    comps = [look or mesh(shape, colour), {"type": "BoxCollider"}]
    if obstacle:
        comps.append({"type": "NavMeshObstacle"})
    return obj(name, pos=pos, rot=rot, scale=size, comps=comps, tag=tag, layer=layer)


def plate(name, pos, size, colour):
    """A flat piece of ground drawn over the ground box (no collider of its own)."""
    return obj(name, pos=pos, scale=size, comps=[mesh("box", colour, shadows=False)])


# ---- the city ------------------------------------------------------------------------------

def city_blocks(rng, z_from, z_to, street_half, depth=16, block=18, gap=8):
    """Building blocks on both sides of a street along +Z, with cross streets between them."""
    out = []
    z = z_from
    i = 0
    while z < z_to:
        length = min(block, z_to - z)
        for side in (-1, 1):
            h = rng.uniform(7, 19)
            colour = BUILDING_COLOURS[rng.randrange(len(BUILDING_COLOURS))]
            x = side * (street_half + depth / 2)
            texture, tiling, tint = FACADES[_key(colour)]
            out.append(solid("Building %d%s" % (i, "L" if side < 0 else "R"), [x, h / 2, z + length / 2],
                             [depth, h, length], colour, look=mesh("box", tint, texture, tiling)))
            # Broken upper floors: a shelled storey on some roofs.
            if rng.random() < 0.5:
                h2 = rng.uniform(2, 5)
                out.append(obj("Ruin %d%s" % (i, "L" if side < 0 else "R"),
                               pos=[x + side * rng.uniform(-3, 3), h + h2 / 2, z + length * rng.uniform(0.3, 0.7)],
                               rot=[0, 90, 0], scale=[length * 0.4, h2, depth * 0.5],
                               comps=[mesh("Ruin", tint, "concrete", 3)]))
            # Rubble walls close the cross street beyond the sidewalk.
            if z + length + gap < z_to:
                out.append(solid("Rubble %d%s" % (i, "L" if side < 0 else "R"),
                                 [side * (street_half + 6), 1.2, z + length + gap / 2], [1.2, 2.4, gap],
                                 BRICK))
        z += length + gap
        i += 1
    return out


def street(z_from, z_to, half):
    length = z_to - z_from
    mid = (z_from + z_to) / 2
    return [plate("Road", [0, 0.005, mid], [2 * half - 3, 0.01, length], ASPHALT),
            plate("Sidewalk L", [-half + 0.75, 0.01, mid], [1.5, 0.02, length], SIDEWALK),
            plate("Sidewalk R", [half - 0.75, 0.01, mid], [1.5, 0.02, length], SIDEWALK)]


def cover(name, x, z, heading, width=2.4):
    """A cover wall 1.1 high with its crouch point behind it (on the player's side)."""
    a = math.radians(heading)
    back = [x - math.sin(a) * 0.75, 0, z - math.cos(a) * 0.75]
    return [solid(name, [x, 0.55, z], [width, 1.1, 0.45], CONCRETE, rot=[0, heading, 0],
                  look=mesh("Cover_Wall", [0.95, 0.95, 0.92, 1], "concrete", 2)),
            obj(name + " Point", pos=back, tag="CrouchPoint",
                comps=[{"type": "SphereCollider", "radius": 0.6, "isTrigger": True},
                       {"type": "CrouchPointsManager", "DistanceMax": CROUCH_POINT_RANGE}],
                children=[obj("Marker", pos=[0, 0.05, 0],
                              comps=[{"type": "ParticleSystem", "startSize": 0.15, "startColor": [0.3, 0.9, 0.4, 1]}])])]


def vault(name, x, z, heading, width=4):
    """A low obstacle tagged "Vault_Front": the soldier pushing into it vaults over. It leaves the
    navigation mesh whole, so the soldier's agent lets the soldier over it and only the body
    collider meets it."""
    return [solid(name, [x, 0.4, z], [width, 0.8, 0.25], WOOD, rot=[0, heading, 0], tag="Vault_Front",
                  obstacle=False)]


def crate(name, x, z, size=1.2, heading=0):
    return [solid(name, [x, size / 2, z], [size, size, size], WOOD, rot=[0, heading, 0],
                  look=mesh("Crate", [1, 1, 1, 1]))]


def car(name, x, z, heading, colour=RUST):
    paint = [min(1, c * 1.6) for c in colour[:3]] + [1]
    return [solid(name, [x, 0.7, z], [1.8, 1.4, 4.2], colour, rot=[0, heading, 0],
                  look=mesh("Car_Wreck", paint, "metal", 2)),
            obj(name + " Cabin", pos=[x, 1.65, z], rot=[0, heading, 0], scale=[1.6, 0.5, 2.2],
                comps=[mesh("Car_Cabin", paint, "metal", 2)])]


# ---- enemies ----------------------------------------------------------------------------

# The way a soldier of a wave fights once its wave is alerted, by its place in the wave:
# stand and fire where it is, run to its cover and fire from there crouched, or run its route
# and stop to fire at every node.
FIGHTS = ["StandandFire", "Run", "RunandFire"]


def soldier(e, level, wave, index, size):
    """Soldier `index` of the `size` soldiers of wave `wave` (from 0) of `level`: one of the
    templates made by tools/make_soldiers.py, placed at (x, z), facing `heading` (by default
    the level's enemy_heading, toward the player's way in).

    Wave entry keys: name, x, z; optional heading, template ("Rifleman" or "Gunner"), next (the
    state taken when the wave's alert ends), route (nodes as [x, z], by default two nodes 1.5
    to either side), cover (the crouch point behind a sandbag wall placed 1.6 units toward
    the player, False for none, or [x, z] for the wall elsewhere), sight and wait.

    Later levels are harder (the level's "difficulty": 0 for the first level of the first
    scene, one more for each level after it, the second scene's after the first's): from
    difficulty 1 the last soldier of every wave after the first is a gunner, from 3 the
    first of the last wave too; soldiers see 3 units farther and shoot 0.1 tighter per step.

    Returns the soldier and the objects placed for it in the level (its route nodes and its
    cover), which stay in the level whether or not its wave is in play, so that the walls cut
    the navigation mesh from the start."""
    k = level["level"]
    d = level.get("difficulty", k - 1)
    last_wave = wave == len(level["waves"]) - 1
    name, x, z = e["name"], e["x"], e["z"]
    heading = e.get("heading", level.get("enemy_heading", 180))
    a = math.radians(heading)
    ahead = (math.sin(a), math.cos(a))
    across = (ahead[1], -ahead[0])
    route = e.get("route") or [[x - across[0] * 1.5, z - across[1] * 1.5], [x + across[0] * 1.5, z + across[1] * 1.5]]
    posts = obj(name + " Posts", children=[obj("Node%d" % i, pos=[n[0], 0, n[1]]) for i, n in enumerate(route)])
    base = "Levels/Level%d/Posts/%s Posts/" % (k, name)
    placed = [posts]
    crouch = []
    cover = e.get("cover", True)
    if cover is not False:
        cx, cz = cover if isinstance(cover, (list, tuple)) else (x + ahead[0] * 1.6, z + ahead[1] * 1.6)
        # Sandbags 0.8 high: a crouched soldier's muzzle clears them, its body does not.
        placed.append(solid(name + " Sandbags", [cx, 0.4, cz], [1.8, 0.8, 0.5], DIRT, rot=[0, heading, 0]))
        point = [cx - ahead[0] * 0.85, 0, cz - ahead[1] * 0.85]
        posts["children"].append(obj("Cover", pos=point))
        crouch = [ref(base + "Cover")]
    heavy = (d >= 1 and wave > 0 and index == size - 1) or (d >= 3 and last_wave and index == 0)
    template = e.get("template", "Gunner" if heavy else "Rifleman")
    overrides = {
        ":EnemyStatus": {"NextEnemyState": e.get("next", FIGHTS[(index + wave) % len(FIGHTS)])},
        ":EnemyPatrol": {"PatrolBetweenPoints": [ref(base + "Node%d" % i) for i in range(len(route))],
                         "CrouchPoints": crouch},
    }
    if "wait" in e:
        overrides[":EnemyPatrol"]["EnemyWaitTime"] = e["wait"]
    shooting = {}
    if "sight" in e or d > 0:
        shooting["Sight_Distance"] = e.get("sight", SIGHT[template] + 3 * min(d, 4))
    if d > 0:
        shooting["Player_Offset"] = rnd(max(SPREAD[template] - 0.1 * d, 0.5))
    if shooting:
        overrides[":EnemyShooting"] = shooting
    o = {"name": name, "position": [rnd(x), 0, rnd(z)], "rotation": [0, rnd(heading), 0], "template": template,
         "overrides": overrides}
    return o, placed


def vehicle(e, level, wave, index, size):
    """A vehicle of a wave: e["vehicle"] names its template ("Panzer" or "GunTruck", made by
    tools/make_vehicles.py), placed at (x, z) facing `heading` (the level's enemy_heading by
    default); it drives to its firing position e["patrol"][0] ([x, z]). Returns the vehicle and
    its posts, as soldier() does."""
    k = level["level"]
    name, x, z = e["name"], e["x"], e["z"]
    heading = e.get("heading", level.get("enemy_heading", 180))
    route = e.get("patrol", [[x, z]])
    posts = obj(name + " Posts", children=[obj("Node%d" % i, pos=[n[0], 0, n[1]]) for i, n in enumerate(route)])
    base = "Levels/Level%d/Posts/%s Posts/" % (k, name)
    manager = {"Panzer": ":PanzerManager", "GunTruck": ":VehicleAmmoManager"}[e["vehicle"]]
    overrides = {manager: {"Patrol_Points": [ref(base + "Node%d" % i) for i in range(len(route))]}}
    overrides[manager].update(e.get("values", {}))
    o = {"name": name, "position": [rnd(x), 0, rnd(z)], "rotation": [0, rnd(heading), 0], "template": e["vehicle"],
         "overrides": overrides}
    return o, [posts]


# The templates' own sight and spread (tools/make_soldiers.py), which harder levels change.
SIGHT = {"Rifleman": 35, "Gunner": 40, "Grenadier": 35}
SPREAD = {"Rifleman": 0.9, "Gunner": 1.1, "Grenadier": 0.9}


# ---- explosives, throws and the mounted gun (the templates of tools/make_explosives.py) ----

# A crouch point is usable (tagged "CrouchPoint", its marker shown) this near the player.
CROUCH_POINT_RANGE = 12


def explosives(level):
    """The level's barrels and mines: level["explosives"] lists ("barrel" or "mine", x, z)."""
    out = []
    for i, (kind, x, z) in enumerate(level.get("explosives", [])):
        template = {"barrel": "ExplosiveBarrel", "mine": "LandMine"}[kind]
        out.append({"name": "%s%d" % (template, i + 1), "position": [rnd(x), 0, rnd(z)], "template": template})
    return obj("Explosives", children=out)


def vulcan_gun(k, at, heading):
    """A rotary gun on a tripod in level k: the mount point (a trigger tagged "VulcanGun_Point"
    the soldier stops in) under the gun's VulcanManager, the working gun with its own weapon
    and camera, and the idle model shown while nobody mans it."""
    base = "Levels/Level%d/Vulcan/" % k
    gun = base + "Gun"
    return obj("Vulcan", pos=at, rot=[0, heading, 0], comps=[
        {"type": "VulcanManager", "Vulcan_Gun": ref(gun), "Vulcan_GunDummy": ref(base + "Dummy"),
         "Vulcan_Camera": ref(gun + "/Camera"), "HeatTime": 15, "CoolDownTime": 5, "Is_VulcanCanFire": True}],
        children=[
            obj("Point", pos=[0, 0, -0.9], tag="VulcanGun_Point",
                comps=[{"type": "SphereCollider", "radius": 0.6, "isTrigger": True}]),
            obj("Tripod", pos=[0, 0.5, 0], scale=[0.5, 1, 0.5], comps=[mesh("box", [0.2, 0.2, 0.22, 1])]),
            obj("Dummy", pos=[0, 1.15, 0], scale=[0.25, 0.25, 1.2], comps=[mesh("box", [0.18, 0.18, 0.2, 1])]),
            obj("Gun", pos=[0, 1.15, 0], active=False, comps=[
                {"type": "WeaponManger", "MagazineSize": 1000000, "BulletDelay": 0.06, "sendRate": 0.06,
                 "Applydamagevalue": 25, "WeaponType": 3, "Is_ReadyToFire": True, "Camerobj": ref(gun + "/Camera"),
                 "fireSound": "VulcanShot", "fireAudioSource": ref(gun), "BulletLine": "Enemybullet"},
                {"type": "AudioSource", "playOnAwake": False, "volume": 0.6}],
                children=[obj("Model", scale=[0.25, 0.25, 1.2], comps=[mesh("box", [0.18, 0.18, 0.2, 1])]),
                          obj("Camera", pos=[0, 0.45, -1.6], comps=[
                              {"type": "Camera", "enabled": False, "fieldOfView": 50, "nearClipPlane": 0.1}])]),
        ])


def sniper_post(k):
    """The scoped gun of a sniper-type level: its SniperManager (which makes the fire control
    fire this gun, from the scope view) and the rifle, fired from the player's camera."""
    rifle = "Levels/Level%d/Sniper/Rifle" % k
    return obj("Sniper", comps=[{"type": "SniperManager", "SniperGun": ref(rifle)}], children=[
        obj("Rifle", comps=[
            {"type": "WeaponManger", "MagazineSize": 1000000, "BulletDelay": 1.1, "sendRate": 1.1,
             "Applydamagevalue": 100, "Is_Sniper": True, "WeaponType": 2, "Is_ReadyToFire": True,
             "Camerobj": ref("camera"), "fireSound": "SniperShot", "fireAudioSource": ref(rifle),
             "BulletLine": "Enemybullet"},
            {"type": "AudioSource", "playOnAwake": False, "volume": 0.7}])])


def sniper_level(k, seed, start_z, waves, time, reward):
    """A sniper-type level along the quay: the soldier's scoped gun (SelectedWeaponType 2) and
    the waves' enemies far down the quay."""
    level = harbour_level(k, seed, start_z, waves, time, reward)
    for wave in level["waves"]:
        for e in wave:
            e["z"] = rnd(e["z"] + 18)
            e["cover"] = False
    level["sniper"] = True
    level["changes"] = {"Player:TPS_Controls": {"SelectedWeaponType": 2}}
    return level


def throw_managers():
    """The player's grenade and fire-bottle throws, from the right hand toward where the camera
    looks."""
    hand = ref("Player/Body/Hips/Spine/RightHand")
    return [
        {"type": "GrenadeManager", "GrenadeObj": "ThrownGrenade", "GrenadePos": hand, "GrenadeParent": hand,
         "RangeValue": 35, "Target": [0, 0, 20]},
        {"type": "FireBottleManager", "FireBottleObj": "ThrownFireBottle", "FireBottlePos": hand,
         "FireBottleParent": hand, "RangeValue": 25, "Target": [0, 0, 20]},
    ]


# ---- the player ---------------------------------------------------------------------------

def player(start, heading, gun):
    limb = lambda n, pos, size, colour, shape="box": obj(n, pos=pos, scale=size, comps=[mesh(shape, colour)],
                                                        layer="Player")
    model = lambda n, pos, shape, colour, rot=None: obj(n, pos=pos, rot=rot, comps=[mesh(shape, colour)],
                                                        layer="Player")
    return obj("Player", pos=start, rot=[0, heading, 0], tag="Player", layer="Player", id="player",
               comps=[
                   {"type": "TPS_Controls", "m_Agent": ref("player"), "Character": ref("player"),
                    "CharCollider": ref("Player/CharCollider"), "SpineBone": ref("Player/Body/Hips/Spine"),
                    "CameraPivot": ref("rig/Pivot"), "PlayerCamera": ref("camera"),
                    "CharacterAnim": ref("player"), "Move_JoyStick": ref("movestick"),
                    "Fire_JoyStick": ref("firestick"), "SwipeJoyStick": ref("touchpad"), "MoveSpeed": 5.5,
                    "PlayerMesh": [ref("Player/Body")], "SelectedWeaponType": 1, "SelectedGunType": 1,
                    "Guns": [ref("gun1")], "Playercolliderobj": ref("Player/CharCollider"),
                    "_tRunPos": ref("runpos1")},
                   {"type": "Rigidbody", "mass": 70, "drag": 8, "useGravity": False,
                    "constraints": 116},  # rotation and height held: the soldier is moved, not thrown
                   {"type": "NavMeshAgent", "speed": 6, "acceleration": 20, "angularSpeed": 360,
                    "stoppingDistance": 0.5},
                   {"type": "Animator", "controller": "TPSPlayer"},
                   {"type": "StatePose", "animator": ref("player"), "bone": ref("Player/Body/Hips"), "poses": [
                       {"state": "Crouch", "offset": [0, -0.42, 0], "euler": [8, 0, 0]},
                       {"state": "CrouchShoot", "offset": [0, -0.3, 0]},
                       {"state": "CrouchReload", "offset": [0, -0.42, 0], "euler": [12, 0, 0]},
                       {"state": "VaultFront", "lift": 0.9, "euler": [-10, 0, 0]},
                       {"state": "VaultBack", "lift": 0.9, "euler": [10, 0, 0]},
                       {"state": "Hit1", "euler": [-12, 0, 0]},
                       {"state": "Hit2", "euler": [-8, 10, 0]},
                       {"state": "Dead", "offset": [0, -0.75, 0.4], "euler": [-85, 0, 0]}]},
                   {"type": "AudioSource", "playOnAwake": False, "volume": 0.5},
               ],
               children=[
                   obj("CharCollider", tag="Player", layer="Guns",
                       comps=[{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3,
                               "height": 1.8}]),
                   obj("Body", comps=[{"type": "LimbPose", "animator": ref("player")}], children=[
                       obj("Hips", pos=[0, 0.95, 0], children=[
                           model("Left Leg", [-0.11, -0.08, 0], "Trooper_Leg", UNIFORM),
                           model("Right Leg", [0.11, -0.08, 0], "Trooper_Leg", UNIFORM),
                           obj("Spine", pos=[0, 0.1, 0], children=[
                               model("Torso", [0, 0.32, 0], "Soldier_Torso", UNIFORM),
                               obj("Neck", pos=[0, 0.66, 0], children=[
                                   model("Head", [0, 0.06, 0], "Soldier_Head", WHITE),
                                   limb("Helmet", [0, -0.22, -0.24], [0.2, 0.26, 0.1], [0.2, 0.22, 0.18, 1]),  # radio
                               ]),
                               model("Left Arm", [-0.22, 0.5, 0], "Trooper_Arm", UNIFORM, [-70, 28, 0]),
                               obj("RightHand", pos=[0.3, 0.3, 0.28], children=[
                                   model("Right Arm", [-0.08, 0.2, -0.28], "Trooper_Arm", UNIFORM, [-62, -8, 0]),
                                   gun,
                               ]),
                           ]),
                       ]),
                   ]),
               ])


def rifle():
    return obj("Rifle", id="gun1", layer="Guns", pos=[0, 0.02, 0.3],
               comps=[{"type": "WeaponManger", "MagazineSize": 30, "BulletDelay": 0.12, "sendRate": 0.12,
                       "Applydamagevalue": 20, "WeaponType": 1, "Is_ReadyToFire": True,
                       "Camerobj": ref("camera"), "Muzzleflareobj": ref("gun1/Muzzleflash"),
                       "fireSound": "Gunshot", "fireAudioSource": ref("gun1"), "BulletLine": "Enemybullet"},
                      {"type": "AudioSource", "playOnAwake": False, "volume": 0.6}],
               children=[obj("Model", pos=[0, 0, -0.06], scale=[0.56, 0.56, 0.56], comps=[mesh("Gun_0", WHITE)]),
                         obj("Muzzleflash", pos=[0, 0, 0.36], active=False,
                             comps=[{"type": "ParticleSystem", "duration": 0.05, "loop": False,
                                     "startColor": [1, 0.8, 0.3, 1], "startSize": 0.25}])])


def camera_rig(start, heading):
    return obj("Camera Rig", id="rig", pos=start, rot=[0, heading, 0],
               comps=[{"type": "FreeCameraLook", "target": ref("player"), "lookAngle": heading % 360,
                       "Swipe_JoyStick": ref("touchpad"), "Swipe_JoyStick2": ref("firestick"),
                       "Enablecamnow": True, "turnSpeed": 1.5}],
               children=[obj("Pivot", pos=[0, 1.91, 0.555], children=[
                   obj("Holder", pos=[0.6, 0.3, -3.8], children=[
                       obj("Main Camera", id="camera", tag="MainCamera",
                           comps=[{"type": "Camera", "fieldOfView": 45, "nearClipPlane": 0.1,
                                   "backgroundColor": [0.55, 0.6, 0.66, 1], "skybox": "sky",
                                   "fogDistance": 220, "fogColor": [0.74, 0.8, 0.85, 1]},
                                  {"type": "AudioListener"},
                                  {"type": "ScreenOverlay", "color": [0.6, 0, 0, 1], "fadePerSecond": 0.6}]),
                   ]),
               ])])


# ---- the interface ------------------------------------------------------------------------

def rect(anchor, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def full(name, comps=None, children=None, active=None, id=None):
    return obj(name, comps=[rect(None, stretch=True)] + (comps or []), children=children, active=active, id=id)


def image(sprite, colour=WHITE, raycast=True, **extra):
    c = {"type": "Image", "sprite": sprite, "color": colour, "raycastTarget": raycast}
    c.update(extra)
    return c


def text(s, size=28, colour=WHITE, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "color": colour, "alignment": align}


def label(name, s, anchor, pos, size, font=28, colour=WHITE, id=None, align="MiddleCenter", active=None):
    return obj(name, id=id, active=active, comps=[rect(anchor, pos, size), text(s, font, colour, align)])


def bind(target, component, op, arg=None):
    b = {"target": ref(target), "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def foot_label(caption, font):
    """A button's caption in the foot of the button, white with a shadow, clear of its icon."""
    return obj("Label", comps=[{"type": "RectTransform", "anchorMin": [0.05, 0.05], "anchorMax": [0.95, 0.22],
                                "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
                               dict(text(caption, font, WHITE), shadowColor=[0, 0, 0, 0.9])])


def button(name, caption, anchor, pos, size, bindings, sprite="Button", id=None, active=None, font=24,
           colour=WHITE, foot=False):
    caption_obj = (foot_label(caption, font) if foot else
                   obj("Label", comps=[rect(None, stretch=True), text(caption, font, [0.1, 0.1, 0.1, 1])]))
    return obj(name, id=id, active=active,
               comps=[rect(anchor, pos, size), image(sprite, colour), {"type": "Button", "onClick": bindings}],
               children=[caption_obj])


def play_area(level):
    BR, BL, TL, TR, TC, C = (1, 0), (0, 0), (0, 1), (1, 1), (0.5, 1), (0.5, 0.5)
    area = "Canvas/PlayArea"
    return full("PlayArea", id="playarea", comps=[{
        "type": "PlayAreaManager", "Canvas_PlayArea": ref("playarea"), "HealthBar": ref("healthfill"),
        "Text_Health": ref("healthtext"), "JoyStick_Movement": ref("movestick"), "JoyStick_Fire": ref("firestick"),
        "TouchPad": ref("touchpad"), "Btn_Sniper": ref(area + "/Sniper"), "Btn_AssaultZoom": ref(area + "/Zoom"),
        "Btn_Grenade": ref(area + "/Grenade"), "Btn_FireBottle": ref(area + "/FireBottle"),
        "Btn_Bazooka": ref(area + "/Bazooka"), "Btn_Reload": ref(area + "/Reload"),
        "SniperScope": ref(area + "/Scope"), "FireRelaodRing": ref(area + "/Fire/Ring"),
        "mg_Revive": ref("revive"), "im_ReviveFill": ref("revivefill"), "mg_Pause": ref("pausepanel"),
        "_isHealthBased": True}], children=[
        # The swipe touchpad covers the screen behind every other control.
        obj("TouchPad", id="touchpad", comps=[rect(None, stretch=True), image("UISprite", [1, 1, 1, 0]),
                                              {"type": "Touchpad", "sensitivity": 2}]),
        obj("Scope", active=False, comps=[rect(None, stretch=True), image("Scope_1", raycast=False)]),
        obj("Crosshair", comps=[rect(C, (0, 0), (56, 56)), image("Crosshair", raycast=False)]),
        obj("Health", comps=[rect(TL, (30, -30), (320, 30), (0, 1)), image("HealthBar", raycast=False)],
            children=[obj("Fill", id="healthfill", comps=[rect(None, stretch=True),
                                                           image("HealthBar_Fill", [0.85, 0.1, 0.1, 1], False,
                                                                 imageType="Filled", fillMethod="Horizontal",
                                                                 fillAmount=1)]),
                      label("Text", "Health 100%", (0.5, 0.5), (0, 0), (320, 30), 22, id="healthtext")]),
        label("Clock", "00:00", TC, (0, -40), (220, 54), 40, id="clock"),
        obj("Grenades", comps=[rect(TL, (30, -80), (56, 56), (0, 1)), image("Icon_Grenade", raycast=False)],
            children=[label("Count", "0", (1, 0.5), (36, 0), (60, 40), 26, id="grenadecount")]),
        obj("FireBottles", comps=[rect(TL, (140, -80), (56, 56), (0, 1)), image("Icon_FireBottle", raycast=False)],
            children=[label("Count", "0", (1, 0.5), (36, 0), (60, 40), 26, id="bottlecount")]),
        obj("Minimap", comps=[rect(TR, (-24, -24), (190, 190), (1, 1)),
                              {"type": "Minimap", "target": ref("player"), "range": 45}]),
        obj("MoveStick", id="movestick", comps=[rect(BL, (170, 170), (240, 240)), image("Joystick_Base", [1, 1, 1, 0.55]),
                                                {"type": "Joystick", "radius": 100}],
            children=[obj("Knob", comps=[rect(C, (0, 0), (100, 100)), image("Joystick_Knob", raycast=False)])]),
        obj("Fire", id="firestick", comps=[rect(BR, (-160, 170), (190, 190)), image("Icon_Fire", [1, 0.85, 0.75, 0.9]),
                                           {"type": "Joystick", "radius": 90},
                                           {"type": "EventTrigger",
                                            "onPointerDown": [bind("playarea", "PlayAreaManager", "FireCheck", True)],
                                            "onPointerUp": [bind("playarea", "PlayAreaManager", "FireCheck", False)]}],
            children=[obj("Ring", comps=[rect(None, stretch=True),
                                         image("Ring", [1, 0.8, 0.2, 1], False, imageType="Filled",
                                               fillMethod="Radial360", fillAmount=0)]),
                      foot_label("FIRE", 18)]),
        button("Reload", "RELOAD", BR, (-330, 90), (120, 120),
               [bind("playarea", "PlayAreaManager", "Btn_ReloadCall", 0)], "Icon_Reload", font=13, foot=True),
        button("Crouch", "COVER", BR, (-330, 240), (120, 120),
               [bind("playarea", "PlayAreaManager", "Btn_Crouchstatus")], "Icon_Crouch", font=13, foot=True),
        button("Zoom", "ZOOM", BR, (-160, 360), (110, 110), [bind("playarea", "PlayAreaManager", "Btn_Zoom")],
               "Icon_Zoom", font=13, foot=True),
        button("Sniper", "SNIPER", BR, (-300, 380), (110, 110),
               [bind("playarea", "PlayAreaManager", "Btn_SniperCall")], "Icon_Sniper", font=13, foot=True),
        button("Grenade", "GRENADE", BR, (-450, 90), (110, 110),
               [bind("playarea", "PlayAreaManager", "Btn_GrenadeCall")], "Icon_Grenade", font=13, foot=True),
        button("FireBottle", "BOTTLE", BR, (-450, 230), (110, 110),
               [bind("playarea", "PlayAreaManager", "Btn_FireBotttleCall")], "Icon_FireBottle", font=13, foot=True),
        button("Bazooka", "BAZOOKA", BR, (-450, 370), (110, 110), [], "Icon_Bazooka", active=False, font=13, foot=True),
        button("MedKit", "MED KIT", TL, (90, -170), (120, 60), [bind("controller", "MedKitManager", "CheckMedKit")],
               font=18),
        label("MedKits", "0", TL, (170, -170), (60, 40), 24, id="medkitcount"),
        button("Pause", "II", TR, (-250, -60), (80, 80), [bind("controller", "GameManager", "BtnPause_Call")],
               "Icon_Pause", font=30),
        help_hints(level),
    ])


def help_hints(level):
    TC = (0.5, 1)
    hint = lambda name, s, id: obj(name, id=id, active=False,
                                   comps=[rect(TC, (0, -130), (760, 90)), image("Popup", [0.1, 0.1, 0.1, 0.7], False)],
                                   children=[label("Text", s, (0.5, 0.5), (0, 0), (740, 80), 30)])
    return obj("Help", comps=[rect(None, stretch=True)], children=[
        hint("Swipe", "SWIPE THE SCREEN TO LOOK AROUND", "helpswipe"),
        hint("Move", "MOVE WITH THE STICK", "helpmove"),
        hint("Cover", "STAND BEHIND THE WALL AND LET GO OF THE STICK TO TAKE COVER", "helpcover"),
        hint("Fire", "HOLD FIRE TO SHOOT", "helpfire"),
    ])


def panel_bg(colour=(0.05, 0.05, 0.06, 0.75)):
    return image("UISprite", list(colour))


def pause_panel():
    C = (0.5, 0.5)
    return full("Pause", id="pausepanel", active=False, comps=[panel_bg()], children=[
        label("Title", "PAUSED", C, (0, 180), (600, 90), 64),
        button("Resume", "RESUME", C, (0, 40), (320, 90), [bind("controller", "GameManager", "BtnPause_CallOut")]),
        button("Retry", "RETRY", C, (0, -70), (320, 90), [bind("controller", "GameManager", "BtnRetry_Call")]),
        button("Home", "HOME", C, (0, -180), (320, 90), [bind("controller", "GameManager", "BtnHome_Call")]),
    ])


def revive_panel():
    C = (0.5, 0.5)
    return full("Revive", id="revive", active=False, comps=[panel_bg()], children=[
        label("Title", "REVIVE?", C, (0, 190), (600, 80), 56),
        obj("Ring", comps=[rect(C, (0, 30), (200, 200)), image("Ring", [0.3, 0.3, 0.3, 1], False)], children=[
            obj("Fill", id="revivefill", comps=[rect(None, stretch=True),
                                                image("Ring", [1, 0.8, 0.2, 1], False, imageType="Filled",
                                                      fillMethod="Radial360", fillAmount=0)])]),
        button("Revive", "REVIVE", C, (0, -150), (320, 90),
               [bind("playarea", "PlayAreaManager", "Call_ResumeGamePlay")]),
    ])


def offers():
    C = (0.5, 0.5)
    def offer(name, id, title, accept, decline):
        return obj(name, id=id, scale=[0, 0, 0], comps=[rect(C, (0, 0), (800, 460)), image("Popup")], children=[
            label("Title", title, C, (0, 140), (760, 80), 48),
            button("Accept", "YES", C, (-170, -120), (280, 90), [accept]),
            button("Decline", "NO", C, (170, -120), (280, 90), [decline]),
        ])
    return full("Offers", comps=[{"type": "Tween_VideoPopUp", "Panel_TimePopUp": ref("timeoffer"),
                                  "Panel_LifePopUp": ref("lifeoffer")}], children=[
        offer("Time", "timeoffer", "TIME IS UP! 30 MORE SECONDS?",
              bind("controller", "TimerScript", "ResetTimerFromVideo"),
              bind("controller", "TimerScript", "Call_LFFromTimer")),
        offer("Life", "lifeoffer", "YOU ARE DOWN! ONE MORE LIFE?",
              bind("controller", "PlayerManager", "ResetGameFromVideo"),
              bind("controller", "PlayerManager", "PlayerDieCallHold")),
    ])


def complete_panel():
    C = (0.5, 0.5)
    lc = "Canvas/LevelComplete"
    def row(name, caption, y, field_ids):
        kids = [label("Caption", caption, (0, 0.5), (150, 0), (300, 50), 28, align="MiddleLeft")]
        for i, fid in enumerate(field_ids):
            kids.append(label("Value%d" % i if len(field_ids) > 1 else "Value", "0", (1, 0.5),
                              (-100 - 150 * (len(field_ids) - 1 - i), 0), (140, 50), 30, id=fid))
        return obj(name, pos=[-1500, y, 0], scale=[0.2, 0.2, 1], comps=[rect(C, (0, 0), (620, 56)),
                                                                          image("Panel", [0.2, 0.2, 0.24, 0.9], False)],
                   children=kids)
    stars = []
    for i in range(3):
        x = (i - 1) * 130
        stars.append(obj("Grey%d" % i, active=False, comps=[rect(C, (x, 60), (110, 110)),
                                                             image("Star", [0.35, 0.35, 0.35, 1], False)]))
        stars.append(obj("Gold%d" % i, active=False, comps=[rect(C, (x, 60), (110, 110)),
                                                             image("Star", [1, 0.8, 0.15, 1], False)]))
    return full("LevelComplete", id="levelcomplete", active=False, comps=[panel_bg((0.02, 0.02, 0.04, 0.8)), {
        "type": "Tween_LC", "Ttl1": ref(lc + "/Title"), "Circle": ref(lc + "/Circle"),
        "UpFrame": ref(lc + "/UpFrame"), "DownFrame": ref(lc + "/DownFrame"),
        "StarsGrey": [ref(lc + "/Stars/Grey%d" % i) for i in range(3)],
        "StarsGold": [ref(lc + "/Stars/Gold%d" % i) for i in range(3)],
        "Ttl2": ref(lc + "/Sheet/Title"), "Lines": [ref(lc + "/Sheet/Line0"), ref(lc + "/Sheet/Line1")],
        "Panel_HS": ref(lc + "/Sheet/HeadShots"), "Panel_Accu": ref(lc + "/Sheet/Accuracy"),
        "Panel_TK": ref(lc + "/Sheet/Kills"), "Panel_TR": ref(lc + "/Sheet/Reward"),
        "Text_HS": ref("lchs"), "Text_Accu": ref("lcaccu"), "Text_TK": ref("lctk"), "Text_TR1": ref("lcmedals"),
        "Text_TR2": ref("lccoins"), "DownBar": ref(lc + "/DownBar")}], children=[
        obj("Circle", scale=[0, 0, 1], comps=[rect(C, (0, 60), (420, 420)), image("Ring", [1, 0.85, 0.3, 0], False),
                                              {"type": "AlphaScript", "IsOnStart": False}]),
        obj("UpFrame", pos=[0, 600, 0], comps=[rect(C, (0, 0), (1400, 60)), image("UISprite", [0.9, 0.7, 0.1, 1], False)]),
        obj("DownFrame", pos=[0, -600, 0], comps=[rect(C, (0, 0), (1400, 60)), image("UISprite", [0.9, 0.7, 0.1, 1], False)]),
        obj("Title", scale=[0, 0, 1], comps=[rect(C, (0, 210), (400, 90)), image("Levelcomplete", raycast=False)]),
        obj("Stars", comps=[rect(None, stretch=True)], children=stars),
        obj("Sheet", comps=[rect(None, stretch=True)], children=[
            obj("Title", scale=[0, 0, 1], comps=[rect(C, (0, 230), (700, 80)), text("REWARDS", 52)]),
            obj("Line0", active=False, comps=[rect(C, (0, 185), (640, 4)), image("UISprite", WHITE, False)]),
            obj("Line1", active=False, comps=[rect(C, (0, -60), (640, 4)), image("UISprite", WHITE, False)]),
            row("HeadShots", "HEAD-SHOTS", 145, ["lchs"]),
            row("Accuracy", "ACCURACY", 90, ["lcaccu"]),
            row("Kills", "KILLS", 35, ["lctk"]),
            row("Reward", "MEDALS / COINS", -20, ["lcmedals", "lccoins"]),
        ]),
        obj("DownBar", pos=[-1500, 0, 0], comps=[rect(C, (0, -250), (900, 120))], children=[
            button("Retry", "RETRY", C, (-300, 0), (260, 90), [bind("controller", "GameManager", "BtnRetry_Call")]),
            button("Home", "HOME", C, (0, 0), (260, 90), [bind("controller", "GameManager", "BtnHome_Call")]),
            button("Next", "NEXT", C, (300, 0), (260, 90), [bind("controller", "GameManager", "BtnNext_Call")]),
        ]),
    ])


def fail_panel():
    C = (0.5, 0.5)
    return full("LevelFail", id="levelfail", active=False, comps=[panel_bg((0.1, 0.0, 0.0, 0.75)), {
        "type": "Tween_LF", "Ttl": ref("Canvas/LevelFail/Title"), "DownPanel": ref("Canvas/LevelFail/DownPanel"),
        "Mask_LF": ref("Canvas/LevelFail/Mask")}], children=[
        obj("Mask", comps=[rect(C, (0, 20), (900, 0)), image("Panel", [0.15, 0.15, 0.18, 0.9], False)]),
        obj("Title", scale=[0, 0, 1], comps=[rect(C, (0, 200), (400, 90)), image("Levelfailed", raycast=False)]),
        label("Reason", "", C, (0, 60), (700, 80), 54, id="failreason"),
        obj("DownPanel", pos=[-1500, 0, 0], comps=[rect(C, (0, -150), (700, 120))], children=[
            button("Retry", "RETRY", C, (-160, 0), (280, 90), [bind("controller", "GameManager", "BtnRetry_Call")]),
            button("Home", "HOME", C, (160, 0), (280, 90), [bind("controller", "GameManager", "BtnHome_Call")]),
        ]),
    ])


def canvas(level):
    return obj("Canvas", layer="UI", comps=[{"type": "Canvas", "uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
               children=[play_area(level), pause_panel(), revive_panel(), offers(), complete_panel(), fail_panel()])


# ---- the level state ------------------------------------------------------------------------

def sounds():
    def source(name, clip, loop=False, volume=1.0):
        return obj(name, comps=[{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": False,
                                 "volume": volume}])
    names = [("Sound_Menu", "MenuMusic", True), ("Sound_Ttl1", "Title1", False), ("Sound_Ttl2", "Title2", False),
             ("Sound_WindAmb", "WindAmbience", True), ("Sound_PlayBGBS", "PlayMusicBS", True),
             ("Sound_PlayBGAS", "PlayMusicAS", True), ("Sound_PageTrans", "PageTransition", False),
             ("Sound_Reload", "Reload", False), ("Sound_Btn1", "ButtonClick", False),
             ("Sound_Btn2", "ButtonClick2", False), ("Sound_LC", "LevelComplete", False),
             ("Sound_LF", "LevelFail", False), ("Sound_GO", "RewardSheet", False), ("Sound_Bullet", "Gunshot", False),
             ("Sound_Die", "PlayerDie", False)]
    comp = {"type": "SoundsManager"}
    for field, _, _ in names:
        comp[field] = ref("Sounds/" + field)
    return obj("Sounds", comps=[comp], children=[source(f, c, loop, 0.6 if loop else 1.0) for f, c, loop in names])


def waves_of(level):
    return [{"WaveName": "Wave %d" % (i + 1),
             "Enemies": [ref("Levels/Level%d/Wave%d/%s" % (level["level"], i + 1, e["name"])) for e in wave]}
            for i, wave in enumerate(level["waves"])]


def controller(first, levels, rewards):
    """The level state objects. Their values are those of the scene's first level; the
    variant of each level (see scene()) sets the ones that differ."""
    return obj("GameController", id="controller", comps=[
        {"type": "GameManager", "LevelTime": [l["time"] for l in levels],
         "PlayArea_Obj": ref("playarea"), "Pause_Obj": ref("pausepanel"), "LevelFail_Obj": ref("levelfail"),
         "LevelComplete_Obj": ref("levelcomplete"), "Text_Grenade": ref("grenadecount"),
         "Text_FireBottle": ref("bottlecount"), "mission_number": first.get("mission", 0),
         "next_scene": first["next"]},
        {"type": "LevelManager", "SelectedLevel": first["level"],
         "LevelPositions": [ref("Levels/Level%d/Start" % l["level"]) for l in levels]},
        {"type": "LevelDetailsManager", "LevelReward": rewards},
        {"type": "Level_Info", "Total_Waves": waves_of(first)},
        {"type": "TimerScript", "Text_Time": ref("clock"), "Text_LF": ref("failreason")},
        {"type": "PlayerManager", "PlayerHealth": 100, "Text_LF": ref("failreason"),
         "Hurtsounds": ["Hurt1", "Hurt2", "Hurt3"], "Currentaudiosource": ref("player")},
        # The tutorial's object sits in level 1; the tutorial runs only there.
        {"type": "HelpManager", "SwipeToRotateHelpObj": ref("helpswipe"), "MoveJoyHelpObj": ref("helpmove"),
         "CrouchHelpObj": ref("helpcover"), "FireHelpObj": ref("helpfire"),
         "ColliderObj": ref("tutorial") if any(l.get("tutorial") for l in levels) else None},
        {"type": "MedKitManager", "Text_MedKitCount": ref("medkitcount")},
    ] + throw_managers())


def level_layout(level, active):
    k = level["level"]
    children = [obj("Start", pos=level["start"], rot=[0, level["heading"], 0]),
                obj("RunPos", id="runpos%d" % k, pos=level["runpos"])]
    children += level["props"]
    if level.get("tutorial"):
        move_at, cover_at = level["tutorial"]
        zone = lambda name, at, r, op, flag, cover: obj(name, pos=at, comps=[
            {"type": "SphereCollider", "radius": r, "isTrigger": True},
            {"type": "HelpZone", "op": op, "while_flag": flag, "in_cover": cover}])
        children.append(obj("Tutorial", id="tutorial", children=[
            zone("Moved", move_at, 2.5, "HideHelp_MoveJoy", "Is_MoveJoyStickHelp", False),
            zone("Covered", cover_at, 0.8, "HideHelp_Crouch", "Is_CrocuhHelp", True)]))
    posts = []
    for i, wave in enumerate(level["waves"]):
        enemies = []
        # Vehicles and aircraft come after the wave's soldiers.
        soldiers = sum(1 for e in wave if "vehicle" not in e and "aircraft" not in e)
        for j, e in enumerate(wave):
            if "aircraft" in e:
                enemies += make_aircraft.wave_entry(dict(e, wave=i), level)
                continue
            o, placed = (vehicle if "vehicle" in e else soldier)(e, level, i, j, soldiers)
            enemies.append(o)
            posts += placed
        children.append(obj("Wave%d" % (i + 1), active=(i == 0), children=enemies))
    children.append(obj("Posts", children=posts))
    children.append(explosives(level))
    if level.get("vulcan"):
        children.append(vulcan_gun(k, *level["vulcan"]))
    if level.get("sniper"):
        children.append(sniper_post(k))
    return obj("Level%d" % k, active=active, children=children)


def variant(level, levels):
    """What level `level` changes in the scene: SelectedLevel, its mission of the menu and
    the scene its next button loads, its waves, the soldier's and the camera's start, and
    which level layout is live."""
    k = level["level"]
    changes = {
        "GameController:LevelManager": {"SelectedLevel": k},
        "GameController:GameManager": {"mission_number": level.get("mission", 0), "next_scene": level["next"]},
        "GameController:Level_Info": {"Total_Waves": waves_of(level)},
        "Player": {"position": level["start"], "rotation": [0, level["heading"], 0]},
        "Player:TPS_Controls": {"_tRunPos": ref("runpos%d" % k)},
        "Camera Rig": {"position": level["start"], "rotation": [0, level["heading"], 0]},
        "Camera Rig:FreeCameraLook": {"lookAngle": level["heading"] % 360},
    }
    for other in levels:
        changes["Levels/Level%d" % other["level"]] = {"active": other["level"] == k}
    for target, values in level.get("changes", {}).items():
        changes.setdefault(target, {}).update(values)
    return changes


def scene(name, levels, rewards, ground):
    first = levels[0]
    objects = [
        obj("Directional Light", rot=[50, -30, 0], comps=[{"type": "Light", "intensity": 1.1, "shadows": True,
                                                           "color": [1, 0.95, 0.86, 1]}]),
        obj("Navigation", comps=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8,
                                  "voxelSize": 0.25}]),
        ground,
        obj("City", children=first["city"]),
        obj("Levels", children=[level_layout(l, l is first) for l in levels]),
        controller(first, levels, rewards),
        sounds(),
        player(first["start"], first["heading"], rifle()),
        camera_rig(first["start"], first["heading"]),
        canvas(first),
        obj("Pool", comps=[{"type": "Poolmanager", "Allbulletobjects": [
            {"Objecttoinstantiate": "Bodyhiteffect", "Maximumvalue": 8},
            {"Objecttoinstantiate": "Impacteffect", "Maximumvalue": 12}] +
            [{"Objecttoinstantiate": "", "Maximumvalue": 0}] * 14}]),
    ]
    return {"objects": objects, "variants": {str(l["level"]): variant(l, levels) for l in levels}}


# ---- the levels -----------------------------------------------------------------------------
#
# A level is played as "<scene>/<level>": the scene's description with the variant of that
# level. The menu's ground missions (Upgradepage.ground_levels in content/scenes/Menu.json)
# name these; each level names its mission and the scene of the mission after it, so that
# next follows the menu's list (GROUND_MISSIONS below, kept in step with the menu; a test
# checks the two agree).

# The menu's missions 1 to 20: the ground ones play these levels, the others the sniper
# mission scene THEME1. Every fifth of the first fifteen is a ground mission; 16 to 20
# carry on with the rest of the levels, the city's first and then the harbour's, so that
# every level of both scenes is on the list and unlocks the one after it.
GROUND_MISSIONS = {5: "1_AbandonedCity/1", 10: "1_AbandonedCity/2", 15: "2_RuinedHarbour/1",
                   16: "1_AbandonedCity/3", 17: "1_AbandonedCity/4", 18: "1_AbandonedCity/5",
                   19: "2_RuinedHarbour/2", 20: "2_RuinedHarbour/3"}
LAST_MISSION = 20


def mission_scene(mission):
    if mission > LAST_MISSION:
        return "Menu"
    return GROUND_MISSIONS.get(mission, "THEME1")


def mission_of(scene_name, k):
    for m, s in GROUND_MISSIONS.items():
        if s == "%s/%d" % (scene_name, k):
            return m
    return 0


def next_of(scene_name, k, count):
    """The scene the next button loads: the next mission of the menu's list for a level on
    the list; for a level off the list the scene's next level, and the menu after its last."""
    m = mission_of(scene_name, k)
    if m:
        return mission_scene(m + 1)
    return "%s/%d" % (scene_name, k + 1) if k < count else "Menu"


CITY_HALF = 9


def abandoned_city():
    rng = random.Random(101)
    half = CITY_HALF
    city = street(-20, 160, half) + city_blocks(rng, -20, 160, half)
    city += [solid("Back Wall", [0, 2, -21], [2 * half, 4, 1], BRICK),
             solid("Far Wall", [0, 2, 161], [2 * half, 4, 1], BRICK)]
    return city


def abandoned_city_1(city):
    half = CITY_HALF
    props = []
    props += cover("Cover A", -3, 12, 0) + cover("Cover B", 4, 24, 0)
    props += vault("Barricade", 0, 48, 0, width=2 * half - 3)
    props += car("Wreck A", 5.5, 34, 12) + crate("Crate A", -6, 30) + crate("Crate B", -5, 31.6, 0.9, 20)
    props += cover("Cover C", -2, 62, 0) + cover("Cover D", 3.5, 76, 0)
    props += car("Wreck B", -5, 90, -8, [0.3, 0.35, 0.4, 1]) + crate("Crate C", 6, 96) + cover("Cover E", 0, 100, 0)
    props.append({"name": "Barrier", "position": [0, 0, 18], "template": "TriggerDoor"})
    waves = [
        [{"name": "Soldier1", "x": -4, "z": 40}, {"name": "Soldier2", "x": 3, "z": 44}, {"name": "Soldier3", "x": 6, "z": 38}],
        [{"name": "Soldier4", "x": -5, "z": 70}, {"name": "Soldier5", "x": 1, "z": 84}, {"name": "Soldier6", "x": 6, "z": 72},
         {"name": "Soldier7", "x": -2, "z": 88}],
        [{"name": "Soldier8", "x": -6, "z": 112}, {"name": "Soldier9", "x": 0, "z": 120, "template": "Grenadier",
                                                    "next": "G_Run"},
         {"name": "Soldier10", "x": 5, "z": 116}, {"name": "Soldier11", "x": 2, "z": 130}],
    ]
    return {"level": 1, "time": 240, "start": [0, 0, 0], "heading": 0, "enemy_heading": 180, "runpos": [0, 0, 30],
            "city": city, "props": props, "waves": waves, "reward": [2, 500],
            "tutorial": ([0, 0, 6], [-3, 0, 11.25]),
            # Barrels among the soldiers of each wave, each within the next one's reach, and
            # mines beside them: a grenade into a group sets off a chain.
            "explosives": [("barrel", 5.5, 41.5), ("barrel", 8.5, 42), ("barrel", -6.5, 73), ("barrel", -3.5, 74),
                           ("mine", -7.5, 76), ("barrel", 3, 113.5), ("mine", 8, 118)],
            "vulcan": ([6, 0, -6], 0)}


def wave_explosives(wave, forward, out, grenadier):
    """Two barrels behind the wave's first two soldiers, one within the other's reach, and a
    mine beyond the second; the middle soldier of a wave after the first throws grenades."""
    a, b = wave[0], wave[1 if len(wave) > 1 else 0]
    mid_x, mid_z = (a["x"] + b["x"]) / 2, (a["z"] + b["z"]) / 2 + forward * 2.5
    out += [("barrel", rnd(mid_x), rnd(mid_z)), ("barrel", rnd(mid_x + 3.2), rnd(mid_z + forward * 0.5)),
            ("mine", rnd(mid_x + 5.6), rnd(mid_z + forward * 1.5))]
    if grenadier and len(wave) >= 3:
        wave[len(wave) // 2].update({"template": "Grenadier", "next": "G_Run"})


def street_level(k, seed, start_z, forward, waves, time, reward, half=CITY_HALF, vault_at=2,
                 with_explosives=False):
    """A level along a street: from start_z toward +z (forward 1) or -z (forward -1), one
    stretch of ground per wave: cover walls with their crouch points first, a car and crates
    beside the way, the wave's enemies at the far end; a barricade to vault across the whole
    street before stretch `vault_at` (counted from 1); `with_explosives`: barrels and a mine by
    each wave and grenadiers in the later waves (wave_explosives)."""
    rng = random.Random(seed)
    heading = 0 if forward > 0 else 180
    props = []
    enemies = []
    explosives = []
    n = 1
    z = start_z
    stretch = 34
    for w, count in enumerate(waves):
        at = lambda d: z + forward * d
        if w + 1 == vault_at:
            props += vault("Barricade %d" % (w + 1), 0, at(4), heading, width=2 * half - 3)
            z = at(6)
            at = lambda d: z + forward * d
        x1 = rng.choice([-4, -3, 3, 4])
        props += cover("Cover %d A" % (w + 1), x1, at(10), heading)
        props += cover("Cover %d B" % (w + 1), -x1 + rng.uniform(-1, 1), at(19), heading)
        side = rng.choice([-1, 1])
        props += car("Wreck %d" % (w + 1), side * 5.5, at(15), rng.uniform(-15, 15))
        props += crate("Crate %d" % (w + 1), -side * 6, at(24), rng.choice([0.9, 1.2]), rng.uniform(0, 40))
        wave = []
        for e in range(count):
            x = -6 + 12 * (e + 0.5) / count + rng.uniform(-1, 1)
            wave.append({"name": "Soldier%d" % n, "x": rnd(x), "z": rnd(at(rng.uniform(26, 33)))})
            n += 1
        if with_explosives:
            wave_explosives(wave, forward, explosives, grenadier=w > 0)
        enemies.append(wave)
        z = at(stretch)
    return {"level": k, "time": time, "start": [0, 0, start_z], "heading": heading,
            "enemy_heading": (heading + 180) % 360, "runpos": [0, 0, start_z + forward * 30],
            "props": props, "waves": enemies, "reward": reward, "explosives": explosives}


def with_vehicle(level, wave, entry):
    """The level with the vehicle `entry` (see vehicle()) added to its wave `wave` (from 0)."""
    level["waves"][wave].append(entry)
    return level


def abandoned_city_levels():
    city = abandoned_city()
    levels = [abandoned_city_1(city),
              with_vehicle(street_level(2, 202, 150, -1, [3, 4, 4], 240, [2, 700], with_explosives=True), 1,
                           {"name": "Tank1", "vehicle": "Panzer", "x": 0, "z": 60, "patrol": [[0, 70]]}),
              street_level(3, 303, -12, 1, [4, 4, 5], 260, [3, 900]),
              street_level(4, 404, 154, -1, [4, 5, 5], 260, [3, 1100], vault_at=3),
              street_level(5, 505, -15, 1, [3, 4, 5, 5], 300, [4, 1400], vault_at=2)]
    # Level 2 (mission 10), toward -z: a helicopter over the second wave, and a bomber
    # whose runs start behind the third wave and pass over the player toward +z.
    levels[1]["waves"][1].append({"name": "Helicopter1", "aircraft": "Helicopter", "x": 0, "z": 40})
    levels[1]["waves"][2].append({"name": "Bomber1", "aircraft": "Bomber", "x": 0, "z": -15, "exit": [0, 150]})
    for l in levels:
        l["city"] = city
    return levels


HARBOUR_HALF = 10
WATER = [0.16, 0.3, 0.42, 1]
STEEL = [0.3, 0.34, 0.38, 1]
CONTAINER_COLOURS = [[0.55, 0.18, 0.12, 1], [0.15, 0.3, 0.5, 1], [0.2, 0.42, 0.25, 1], [0.6, 0.48, 0.16, 1]]
SURFACES[_key(STEEL)] = ("metal", 3, [0.85, 0.9, 0.95, 1])
for _c in CONTAINER_COLOURS:
    SURFACES[_key(_c)] = ("metal", 2.6, [min(1, v * 2.1) for v in _c[:3]] + [1])


def harbour():
    """A quay along +z: burnt-out warehouses on the left (-x), the water beyond a low quay
    edge on the right, stacks of containers between the sheds."""
    rng = random.Random(707)
    half = HARBOUR_HALF
    z_from, z_to = -20, 250
    city = [plate("Quay", [0, 0.005, (z_from + z_to) / 2], [2 * half, 0.01, z_to - z_from], CONCRETE),
            plate("Water", [half + 30, -0.3, (z_from + z_to) / 2], [60, 0.01, z_to - z_from], WATER),
            solid("Quay Edge", [half + 0.4, 0.5, (z_from + z_to) / 2], [0.8, 1, z_to - z_from], STEEL),
            solid("Back Fence", [0, 1.5, z_from - 1], [2 * half, 3, 1], RUST),
            solid("Far Fence", [0, 1.5, z_to + 1], [2 * half, 3, 1], RUST)]
    z = z_from
    i = 0
    while z < z_to:
        length = min(rng.uniform(20, 30), z_to - z)
        h = rng.uniform(6, 11)
        colour = BUILDING_COLOURS[rng.randrange(len(BUILDING_COLOURS))]
        city.append(solid("Warehouse %d" % i, [-half - 9, h / 2, z + length / 2], [18, h, length], colour))
        if rng.random() < 0.6:
            city.append(obj("Roof Ruin %d" % i, pos=[-half - 9 + rng.uniform(-4, 4), h + 0.6, z + length / 2],
                            rot=[0, 0, rng.uniform(-12, 12)], scale=[12, 1.2, length * 0.5],
                            comps=[mesh("box", colour)]))
        gap = 6
        if z + length + gap < z_to:
            city.append(solid("Shed Wall %d" % i, [-half - 3, 1.2, z + length + gap / 2], [1.2, 2.4, gap], BRICK))
        z += length + gap
        i += 1
    return city


def container(name, x, z, heading, colour, stacked=False):
    out = [solid(name, [x, 1.3, z], [2.4, 2.6, 6], colour, rot=[0, heading, 0])]
    if stacked:
        out.append(solid(name + " Top", [x, 3.9, z], [2.4, 2.6, 6], CONTAINER_COLOURS[0], rot=[0, heading, 0]))
    return out


def harbour_level(k, seed, start_z, waves, time, reward):
    """A level along the quay toward +z: containers beside the way, a pipe stack to vault,
    cover walls with their crouch points, the wave's enemies at the end of each stretch."""
    level = street_level(k, seed, start_z, 1, waves, time, reward, half=HARBOUR_HALF)
    rng = random.Random(seed + 1)
    for w in range(len(waves)):
        z = start_z + 12 + 36 * w
        colour = CONTAINER_COLOURS[rng.randrange(len(CONTAINER_COLOURS))]
        level["props"] += container("Container %d" % (w + 1), -7.5, z, rng.uniform(-5, 5), colour,
                                    stacked=rng.random() < 0.5)
    return level


def ruined_harbour_levels():
    city = harbour()
    levels = [with_vehicle(harbour_level(1, 811, 0, [3, 4], 220, [3, 1000]), 1,
                           {"name": "Truck1", "vehicle": "GunTruck", "x": 0, "z": 92, "patrol": [[0, 80]]}),
              harbour_level(2, 822, 120, [3, 4, 4], 240, [5, 1500]),
              sniper_level(3, 833, 0, [3, 3], 240, [4, 1300])]
    # Level 1 (mission 15): a drone over the second wave.
    levels[0]["waves"][1].append({"name": "Drone1", "aircraft": "Drone", "x": 0, "z": 130})
    for l in levels:
        l["city"] = city
    return levels


SCENES = [
    ("1_AbandonedCity", abandoned_city_levels, [0, -0.5, 70], [220, 1, 240]),
    ("2_RuinedHarbour", ruined_harbour_levels, [0, -0.5, 115], [220, 1, 300]),
]


def rewards_table():
    """x medals and y coins of every level slot: 25 slots per scene."""
    table = []
    for slot in range(50):
        n = slot % 25
        table.append([1 + n // 3, 500 + 100 * n])
    return table


def main():
    earlier = 0  # levels of the scenes before this one: the later scenes are harder
    for name, make, ground_at, ground_size in SCENES:
        levels = make()
        rewards = rewards_table()
        for l in levels:
            l.setdefault("difficulty", earlier + l["level"] - 1)
            slot = l["level"] - 1 if name == "1_AbandonedCity" else l["level"] + 24
            rewards[slot] = l["reward"]
            l["mission"] = mission_of(name, l["level"])
            l["next"] = next_of(name, l["level"], len(levels))
        ground = obj("Ground", pos=ground_at, scale=ground_size,
                     comps=[{"type": "BoxCollider"}, {"type": "NavMeshWalkable"}, mesh("box", DIRT, shadows=False)])
        earlier += len(levels)
        doc = scene(name, levels, rewards, ground)
        content_files.write_json(os.path.join(SCENES_DIR, name + ".json"), doc)
    content_files.finish()


if __name__ == "__main__":
    main()
