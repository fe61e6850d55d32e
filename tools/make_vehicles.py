#!/usr/bin/env python3
"""Makes the enemy ground vehicles of the third-person levels: content/templates/<name>.json
for the tank ("Panzer") and the gun truck ("GunTruck"), the tank's shell and the truck's
bullet, their muzzle flashes and blasts. Also the test scene tests/scenes/vehicle_yard.json,
a yard with a tank and a truck in the first wave and a truck in reserve for the second.

The tank: a hull collider on the tank's own object and a turret collider, both tagged
"Panzer"; two tracks (Lefttrack, Righttrack) whose material steps through the track frames
of tools/make_art.py; the turret with the barrel along its +Z and the muzzle point at the
barrel's end turned half round, so that its -Z points out of the barrel. The truck: one body
collider and the gun's mount, tagged "GunTruck_Ammo"; six wheels that turn while it drives;
the gun on its mount with the muzzle point's +Z out of the gun. Every muzzle point lies
outside the vehicle's colliders, so a shot does not meet its own vehicle.

A shot is a trigger on a kinematic body (it meets what it touches) that removes itself once
it has flown its whole path and met nothing.

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_vehicles.py [--check]
With --check it writes nothing and fails, naming the file, when a file differs from what this
script makes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402
import make_soldiers  # noqa: E402

from content_files import TEST_SCENES, obj, ref  # noqa: E402
from make_soldiers import mesh  # noqa: E402

TRACK_FRAMES = ["track_%d" % k for k in range(4)]  # tools/make_art.py
MARKER = [0.95, 0.25, 0.1, 1]
DARK = [0.2, 0.21, 0.2, 1]

# What the two kinds differ in, in one place.
TANK = {"speed": 2.5, "delay": 4, "range": 30, "health": 100,
        "shell_speed": 24, "shell_range": 60, "shell_radius": 2.5}
TRUCK = {"speed": 3, "delay": 0.6, "range": 30, "health": 100, "bullet_speed": 30, "bullet_range": 60,
         "tyre_speed": 360}


def model(name, pos=None, rot=None, scale=None):
    return obj("Model", pos=pos, rot=rot, scale=scale, comps=[{"type": "MeshRenderer", "mesh": name}])


def effect(name, colour, size, seconds, clip, life):
    return obj(name, comps=[
        {"type": "ParticleSystem", "duration": seconds, "loop": False, "startSize": size, "startColor": colour},
        {"type": "AudioSource", "clip": clip, "playOnAwake": True, "spatialBlend": 1, "minDistance": 10,
         "maxDistance": 200},
        {"type": "SelfDestroy", "m_time": life}])


def agent(speed):
    return {"type": "NavMeshAgent", "speed": speed, "acceleration": 4, "angularSpeed": 60,
            "stoppingDistance": 0, "autoBraking": True}


def shot(name, component, radius, look, life):
    return obj(name, comps=[
        {"type": "SphereCollider", "radius": radius, "isTrigger": True},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        component,
        {"type": "TrailRenderer", "time": 0.15, "startWidth": radius, "startColor": [1, 0.85, 0.5, 0.8]},
        {"type": "SelfDestroy", "m_time": life}],
        children=[look])


def tank():
    track = lambda side, x: obj(side, pos=[x, 0.5, 0], scale=[0.55, 1.0, 5.4], comps=[
        {"type": "MeshRenderer", "mesh": "box", "materials": [{"color": [1, 1, 1, 1], "mainTexture": TRACK_FRAMES[0]}]},
        {"type": "MoveTrackTest", "trackTexturs": TRACK_FRAMES, "GearStatus": 0}])
    turret = obj("Turret", id="turret", pos=[0, 1.3, 0], tag="Panzer", comps=[
        {"type": "BoxCollider", "center": [0, 0.35, -0.2], "size": [1.9, 0.7, 2.4]}],
        children=[model("Tank_Turret"),
                  obj("Muzzle", pos=[0, 0.35, 3.15], rot=[0, 180, 0])])
    return obj("Panzer", tag="Panzer", comps=[
        {"type": "BoxCollider", "center": [0, 0.65, 0], "size": [3.2, 1.3, 5.4]},
        agent(TANK["speed"]),
        {"type": "PanzerManager", "Bullet": "PanzerShell", "Turret": ref("turret"), "Bullet_Pos": ref("turret/Muzzle"),
         "PanzerBlast_Particle": "PanzerBlast", "Panzer_Speed": TANK["speed"], "PanzerFire_Delay": TANK["delay"],
         "Fire_Range": TANK["range"], "Panzer_Health": TANK["health"], "Muzzle_Effect": "TankMuzzleFlash"},
        {"type": "MinimapMarker", "color": MARKER, "size": 0.07}],
        children=[model("Tank_Hull"), track("Lefttrack", -1.35), track("Righttrack", 1.35), turret])


TYRES = [(-1.0, -1.6), (1.0, -1.6), (-1.0, 0.0), (1.0, 0.0), (-1.0, 2.2), (1.0, 2.2)]


def gun_truck():
    tyres = [obj("Tyre%d" % (i + 1), id="tyre%d" % (i + 1), pos=[x, 0.45, z], comps=[{"type": "SphereCollider", "radius": 0.45}],
                 children=[obj("Model", rot=[0, 0, 90], scale=[0.9, 0.3, 0.9], comps=[mesh("cylinder", DARK)])])
             for i, (x, z) in enumerate(TYRES)]
    gun = obj("Gun", id="gun", pos=[0, 0.75, 0], children=[model("TruckGun"), obj("Muzzle", pos=[0, 0.02, 1.3])])
    mount = obj("Mount", id="mount", pos=[0, 1.2, -1.0], tag="GunTruck_Ammo", comps=[
        {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [0.6, 0.4, 0.6]}],
        children=[obj("Post", pos=[0, 0.3, 0], scale=[0.15, 0.6, 0.15], comps=[mesh("cylinder", DARK)]), gun])
    return obj("GunTruck", tag="GunTruck_Ammo", comps=[
        {"type": "BoxCollider", "center": [0, 1.0, 0.3], "size": [2.2, 1.6, 5.6]},
        agent(TRUCK["speed"]),
        {"type": "VehicleAmmoManager", "Bullet": "TruckBullet", "Gun": ref("gun"), "Bullet_Pos": ref("gun/Muzzle"),
         "VehicleBlast_Particle": "TruckBlast", "Vehicle_Speed": TRUCK["speed"],
         "VehicleFire_Delay": TRUCK["delay"], "Fire_Range": TRUCK["range"], "Vehicle_Health": TRUCK["health"],
         "Muzzle_Effect": "TruckMuzzleFlash", "GunParent": ref("mount"),
         "VehicleTyres": [ref("tyre%d" % (i + 1)) for i in range(len(TYRES))],
         "TyreRotation_Speed": TRUCK["tyre_speed"]},
        {"type": "MinimapMarker", "color": MARKER, "size": 0.06}],
        children=[model("GunTruck"), mount] + tyres)


def templates():
    shell_life = TANK["shell_range"] / TANK["shell_speed"] + 0.5
    bullet_life = TRUCK["bullet_range"] / TRUCK["bullet_speed"] + 0.5
    return {
        "Panzer": tank(),
        "GunTruck": gun_truck(),
        "PanzerShell": shot("PanzerShell", {
            "type": "PanzerBullet", "BulletSpeed": TANK["shell_speed"], "BulletRange": TANK["shell_range"],
            "Explosion_Part": "ShellBlast", "Exp_Radius": TANK["shell_radius"]}, 0.25,
            obj("Model", scale=[0.2, 0.2, 0.5], comps=[mesh("sphere", DARK)]), shell_life),
        "TruckBullet": shot("TruckBullet", {
            "type": "VehicleAmmoBullet", "BulletSpeed": TRUCK["bullet_speed"], "BulletRange": TRUCK["bullet_range"]},
            0.12, obj("Model", scale=[0.08, 0.08, 0.3], comps=[mesh("sphere", [1, 0.8, 0.3, 1])]), bullet_life),
        "TankMuzzleFlash": effect("TankMuzzleFlash", [1, 0.7, 0.3, 1], 1.4, 0.25, "TankShot", 1.5),
        "TruckMuzzleFlash": effect("TruckMuzzleFlash", [1, 0.85, 0.4, 1], 0.5, 0.1, "TruckGun", 0.4),
        "ShellBlast": effect("ShellBlast", [1, 0.5, 0.12, 1], 3, 1.2, "Explosion", 5),
        "PanzerBlast": effect("PanzerBlast", [1, 0.4, 0.08, 1], 7, 2.5, "ChopperDestroyed", 8),
        "TruckBlast": effect("TruckBlast", [1, 0.45, 0.1, 1], 5, 2.0, "Explosion", 6),
    }


# ---- the test yard -----------------------------------------------------------------------

def vehicle(name, template, x, z, post):
    manager = ":PanzerManager" if template == "Panzer" else ":VehicleAmmoManager"
    return {"name": name, "position": [x, 0, z], "rotation": [0, 180, 0], "template": template,
            "overrides": {manager: {"Patrol_Points": [ref("Posts/" + post)] if post else []}}}


def vehicle_yard():
    """A yard 80 by 80: the player at the origin facing +Z; the tank at (0, 0, 40) and the
    truck at (12, 0, 40), facing the player, each with its firing position 15 units nearer
    the player; a barrel and a mine to the side; the second wave a truck far away; the third a
    tank whose firing position lies far off the ground and a truck with no firing position."""
    controller = obj("Controller", comps=[
        {"type": "GameManager", "LevelTime": [600]},
        {"type": "LevelManager", "SelectedLevel": 1, "LevelPositions": [ref("Start")]},
        {"type": "LevelDetailsManager", "LevelReward": [[1, 100]]},
        {"type": "Level_Info", "Total_Waves": [
            {"WaveName": "Wave 1", "Enemies": [ref("Wave1/Tank"), ref("Wave1/Truck")]},
            {"WaveName": "Wave 2", "Enemies": [ref("Wave2/Reserve")]},
            {"WaveName": "Wave 3", "Enemies": [ref("Wave3/Stray"), ref("Wave3/Lost")]}]},
        {"type": "TimerScript"},
        {"type": "PlayerManager", "PlayerHealth": 100},
        {"type": "Tween_VideoPopUp", "Panel_TimePopUp": ref("Offers/Time"), "Panel_LifePopUp": ref("Offers/Life")},
        {"type": "PlayAreaManager"},
    ])
    player = obj("Player", tag="Player", layer="Player", comps=[
        {"type": "TPS_Controls", "Guns": [ref("Player/Rifle")], "SelectedGunType": 1}], children=[
        obj("CharCollider", tag="Player", layer="Guns",
            comps=[{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]),
        obj("Rifle", comps=[{"type": "WeaponManger", "MagazineSize": 30, "BulletLine": "BulletTrail"}]),
    ])
    objects = [
        obj("Navigation", comps=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8,
                                  "voxelSize": 0.25}]),
        obj("Ground", pos=[0, -0.5, 20], scale=[80, 1, 80],
            comps=[{"type": "BoxCollider"}, {"type": "NavMeshWalkable"}]),
        controller,
        obj("Offers", children=[obj("Time", scale=[0, 0, 0]), obj("Life", scale=[0, 0, 0])]),
        obj("Start"),
        player,
        obj("Main Camera", tag="MainCamera", pos=[0, 2, -3], comps=[{"type": "Camera", "fieldOfView": 45}]),
        obj("Posts", children=[obj("TankPost", pos=[0, 0, 25]), obj("TruckPost", pos=[12, 0, 25]),
                               obj("ReservePost", pos=[-25, 0, 55]), obj("OffMesh", pos=[300, 0, 300])]),
        obj("Explosives", children=[
            {"name": "Barrel", "position": [-8, 0, 12], "template": "ExplosiveBarrel"},
            {"name": "Mine", "position": [-10, 0, 12], "template": "LandMine"}]),
        obj("Wave1", children=[vehicle("Tank", "Panzer", 0, 40, "TankPost"),
                               vehicle("Truck", "GunTruck", 12, 40, "TruckPost")]),
        obj("Wave2", active=False, children=[vehicle("Reserve", "GunTruck", -25, 58, "ReservePost")]),
        # Bad firing positions: one far off the ground, and none at all.
        obj("Wave3", active=False, children=[
            vehicle("Stray", "Panzer", 25, 40, "OffMesh"),
            vehicle("Lost", "GunTruck", -12, 40, None)]),
    ]
    return {"objects": objects}


write = content_files.write_json


def main():
    content_files.write_templates(templates())
    write(os.path.join(TEST_SCENES, "vehicle_yard.json"), vehicle_yard())
    content_files.finish()


if __name__ == "__main__":
    main()
