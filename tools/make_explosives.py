#!/usr/bin/env python3
"""Makes the throwables and explosives of the third-person levels: content/templates/<name>.json
for the player's grenade and fire bottle, the enemies' grenade and fire bomb, the explosive
barrel, the land mine, their blast and fire effects, and the Grenadier, a rifleman who throws
grenades (the soldier of tools/make_soldiers.py with an Enemy_GranedeManager and a hand to
hold the grenade in). Also the test scene tests/scenes/blast_yard.json, a small level
with a group of soldiers, a row of barrels, mines and a grenadier.

A throwable has no rigid body and no collider: its flight sets its position frame by frame
and nothing along the way stops it. A barrel and a mine carry a rigid body, so that blasts
push them (and a blast that pushes one removes the barrel or mine that blew up).

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_explosives.py [--check]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402
import make_soldiers  # noqa: E402

from content_files import TEST_SCENES, obj, ref  # noqa: E402
from make_soldiers import mesh  # noqa: E402

OLIVE = [0.26, 0.32, 0.2, 1]
GLASS = [0.45, 0.6, 0.35, 0.9]

# Blast values: radius R in units, force E, upward modifier L.
GRENADE = {"radius": 5, "force": 700, "lift": 1}
FIRE_BOTTLE = {"radius": 4, "force": 300, "lift": 0.5}
ENEMY_GRENADE = {"radius": 4, "force": 500, "lift": 1}
BARREL = {"radius": 5, "force": 600, "lift": 1}
MINE = {"radius": 4, "force": 500, "lift": 1}


def trail(colour):
    return {"type": "TrailRenderer", "time": 0, "startWidth": 0.08, "startColor": colour}


def effect(name, colour, size, seconds, clip):
    return obj(name, comps=[
        {"type": "ParticleSystem", "duration": seconds, "loop": False, "startSize": size, "startColor": colour},
        {"type": "AudioSource", "clip": clip, "playOnAwake": True, "spatialBlend": 1, "minDistance": 10,
         "maxDistance": 200}])


def throwables():
    grenade = obj("ThrownGrenade", scale=[0.12, 0.12, 0.12], comps=[
        mesh("sphere", OLIVE), trail([1, 1, 1, 0.6]),
        {"type": "GrenadeExposion", "GrenadeExp_Radius": GRENADE["radius"], "GrenadeExp_Effect": GRENADE["force"],
         "GrenadeExp_Lift": GRENADE["lift"], "GrenadeExpParticle": "GrenadeBlast"}])
    bottle = obj("ThrownFireBottle", scale=[0.1, 0.22, 0.1], comps=[
        mesh("box", GLASS), trail([1, 0.6, 0.2, 0.7]),
        {"type": "FireBottleExposion", "FireBottleExp_Radius": FIRE_BOTTLE["radius"],
         "FireBottleExp_Effect": FIRE_BOTTLE["force"], "FireBottleExp_Lift": FIRE_BOTTLE["lift"],
         "FireBottleExpParticle": "BottleFire"}])

    def enemy_throwable(name, shape, colour):
        return obj(name, scale=[0.12, 0.12, 0.12], comps=[
            mesh(shape, colour), trail([1, 1, 1, 0.6]),
            {"type": "Enemy_GranadeExplosion", "GrenadeExp_Radius": ENEMY_GRENADE["radius"],
             "GrenadeExp_Effect": ENEMY_GRENADE["force"], "GrenadeExp_Lift": ENEMY_GRENADE["lift"],
             "GrenadeExpParticle": "GrenadeBlast", "PetrolBombExpPartice": "BottleFire"}])
    return {
        "ThrownGrenade": grenade,
        "ThrownFireBottle": bottle,
        "EnemyThrownGrenade": enemy_throwable("EnemyThrownGrenade", "sphere", [0.3, 0.28, 0.22, 1]),
        "EnemyFireBomb": enemy_throwable("EnemyFireBomb", "box", GLASS),
        "GrenadeBlast": effect("GrenadeBlast", [1, 0.55, 0.15, 1], 5, 1.5, "Explosion"),
        "BottleFire": effect("BottleFire", [1, 0.4, 0.05, 1], 3, 10, "FireBottle"),
        "BarrelBlast": effect("BarrelBlast", [1, 0.45, 0.1, 1], 6, 1.8, "Explosion"),
        "MineBlast": effect("MineBlast", [0.9, 0.6, 0.3, 1], 4, 1.5, "Explosion"),
    }


def explosives():
    barrel = obj("ExplosiveBarrel", tag="Barrel_Exp", comps=[
        {"type": "CapsuleCollider", "center": [0, 0.55, 0], "radius": 0.35, "height": 1.1},
        {"type": "Rigidbody", "mass": 30, "drag": 0.5, "angularDrag": 0.5},
        {"type": "BarrelManager", "BarrelExp_Radius": BARREL["radius"], "BarrelExp_Effect": BARREL["force"],
         "BarrelExp_Lift": BARREL["lift"], "BarrelExpParticle": "BarrelBlast"}],
        children=[obj("Model", pos=[0, 0.55, 0], scale=[0.78, 1.1, 0.78], comps=[mesh("Barrel", [1, 1, 1, 1])])])
    # A thin plate on the ground that the soldiers' bodies pass over, and above it a trigger
    # that feels a foot on it: stepping on the mine does not knock it away.
    mine = obj("LandMine", tag="LandMine_Exp", comps=[
        {"type": "BoxCollider", "center": [0, 0.02, 0], "size": [0.7, 0.04, 0.7]},
        {"type": "Rigidbody", "mass": 8, "drag": 0.2, "angularDrag": 0.5},
        {"type": "LandMineManager", "LandMineExp_Radius": MINE["radius"], "LandMineExp_Effect": MINE["force"],
         "LandMineExp_Lift": MINE["lift"], "LandMineExpParticle": "MineBlast"}],
        children=[obj("Model", pos=[0, 0, 0], scale=[1.9, 1, 1.9], comps=[mesh("Mine", [1, 1, 1, 1])]),
                  obj("Plate", comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.2, 0],
                                       "size": [0.8, 0.4, 0.8]}])])
    return {"ExplosiveBarrel": barrel, "LandMine": mine}


def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        f = find(c, name)
        if f:
            return f
    return None


def grenadier():
    """A rifleman who, at a stand, throws a grenade at the player now and then."""
    doc = make_soldiers.soldier("Grenadier", dict(make_soldiers.SOLDIERS["Rifleman"],
                                                  uniform=[0.34, 0.3, 0.22, 1]))
    root = doc["object"]
    for c in root["components"]:
        if c["type"] == "EnemyStatus":
            c["With_Grenade"] = True
            c["NextEnemyState"] = "G_Run"
        if c["type"] == "EnemyShooting":
            c["Throw_Delay"] = 3
    hips = find(root, "Hips")
    hips.setdefault("children", []).append(obj("ThrowHand", id="throwhand", pos=[-0.3, 0.75, 0.2]))
    root["components"].append(
        {"type": "Enemy_GranedeManager", "GrenadeObj": "EnemyThrownGrenade", "PetrolBombObj": "EnemyFireBomb",
         "GrenadePos": ref("throwhand"), "GrenadeParent": ref("throwhand"), "PetrolBombParent": ref("throwhand"),
         "RangeValue": 22})
    return {"Grenadier": root}


# ---- the test yard -----------------------------------------------------------------------

def soldier_at(name, x, z, heading, template="Rifleman", sight=6, cover=None):
    """A soldier standing guard where it is: its one patrol point is its own place, and it sees
    only `sight` far, so that it does not open fire at the player across the yard; `cover` names
    its crouch point among the posts."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, heading, 0], "template": template,
            "overrides": {":EnemyStatus": {"NextEnemyState": "StandandFire"},
                          ":EnemyPatrol": {"PatrolBetweenPoints": [ref("Posts/" + name)],
                                           "CrouchPoints": [ref("Posts/" + cover)] if cover else []},
                          ":EnemyShooting": {"Sight_Distance": sight}}}


def instance(name, template, pos):
    return {"name": name, "position": pos, "template": template}


def blast_yard():
    """A yard 60 by 60: the player at the origin facing +Z with the camera looking down at the
    ground 20 ahead; a group of three soldiers round (0, 0, 20) beside a row of three barrels,
    each within the next one's radius, and a mine beyond the last barrel; a mine to the left of
    the player for stepping on; a grenadier at (-12, 0, 8) with a soldier and a barrel near the
    player's place. The second wave is one soldier far away."""
    group = [("Left", -1.2, 20, 180), ("Right", 1.2, 20, 180), ("Back", 0, 21.5, 180)]
    posts = [obj(n, pos=[x, 0, z]) for n, x, z, _ in group]
    posts += [obj("Thrower", pos=[-12, 0, 8]), obj("ThrowerCover", pos=[-11, 0, 7]), obj("Buddy", pos=[-2.5, 0, -1.5]), obj("Far", pos=[20, 0, 45])]
    controller = obj("Controller", comps=[
        {"type": "GameManager", "LevelTime": [300]},
        {"type": "LevelManager", "SelectedLevel": 1, "LevelPositions": [ref("Start")]},
        {"type": "LevelDetailsManager", "LevelReward": [[1, 100]]},
        {"type": "Level_Info", "Total_Waves": [
            {"WaveName": "Wave 1", "Enemies": [ref("Wave1/" + n) for n in ["Left", "Right", "Back", "Thrower", "Buddy"]]},
            {"WaveName": "Wave 2", "Enemies": [ref("Wave2/Far")]}]},
        {"type": "TimerScript"},
        {"type": "PlayerManager", "PlayerHealth": 100},
        {"type": "Tween_VideoPopUp", "Panel_TimePopUp": ref("Offers/Time"), "Panel_LifePopUp": ref("Offers/Life")},
        {"type": "PlayAreaManager"},
        {"type": "GrenadeManager", "GrenadeObj": "ThrownGrenade", "GrenadePos": ref("Player/Hand"),
         "GrenadeParent": ref("Player/Hand"), "RangeValue": 30, "Target": [0, 0, 20]},
        {"type": "FireBottleManager", "FireBottleObj": "ThrownFireBottle", "FireBottlePos": ref("Player/Hand"),
         "FireBottleParent": ref("Player/Hand"), "RangeValue": 30, "Target": [0, 0, 20]},
    ])
    player = obj("Player", tag="Player", layer="Player", comps=[
        {"type": "TPS_Controls", "Guns": [ref("Player/Rifle")], "SelectedGunType": 1}], children=[
        obj("CharCollider", tag="Player", layer="Guns",
            comps=[{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]),
        obj("Rifle", comps=[{"type": "WeaponManger", "MagazineSize": 30, "BulletLine": "BulletTrail"}]),
        obj("Hand", pos=[0.3, 1.5, 0.3]),
    ])
    # Pitched down so that its ray meets the ground 20 ahead of the player's feet.
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 2, 0], rot=[5.710593, 0, 0],
                 comps=[{"type": "Camera", "fieldOfView": 45}])
    objects = [
        obj("Navigation", comps=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8,
                                  "voxelSize": 0.25}]),
        obj("Ground", pos=[0, -0.5, 15], scale=[60, 1, 60],
            comps=[{"type": "BoxCollider"}, {"type": "NavMeshWalkable"}]),
        controller,
        obj("Offers", children=[obj("Time", scale=[0, 0, 0]), obj("Life", scale=[0, 0, 0])]),
        obj("Start"),
        player,
        camera,
        obj("Posts", children=posts),
        obj("Explosives", children=[
            instance("Barrel1", "ExplosiveBarrel", [3, 0, 21]),
            instance("Barrel2", "ExplosiveBarrel", [6.5, 0, 21]),
            instance("Barrel3", "ExplosiveBarrel", [10, 0, 21]),
            instance("Mine1", "LandMine", [12.5, 0, 23]),
            instance("StepMine", "LandMine", [-8, 0, -3]),
            instance("NearBarrel", "ExplosiveBarrel", [-2, 0, 1.5]),
        ]),
        obj("Wave1", children=[soldier_at(n, x, z, h) for n, x, z, h in group] + [
            soldier_at("Thrower", -12, 8, 125, template="Grenadier", cover="ThrowerCover"),
            soldier_at("Buddy", -2.5, -1.5, 240)]),
        obj("Wave2", active=False, children=[soldier_at("Far", 20, 45, 180)]),
    ]
    return {"objects": objects}


write = content_files.write_json


def main():
    docs = {}
    docs.update(throwables())
    docs.update(explosives())
    docs.update(grenadier())
    content_files.write_templates(docs)
    write(os.path.join(TEST_SCENES, "blast_yard.json"), blast_yard())
    content_files.finish()


if __name__ == "__main__":
    main()
