#!/usr/bin/env python3
"""Makes the enemy soldier templates of the third-person levels and their shot effects:
content/templates/<name>.json for each soldier of SOLDIERS, EnemyMuzzleFlash and BulletTrail.

A soldier stands on its feet at its object's origin. Its root carries the three enemy
components (EnemyStatus, EnemyPatrol, EnemyShooting), its navigation agent, its animator
(the graph "Enemy", one state per state number) and a StatePose that carries its hips to
each state's pose: crouched at cover, leaning into a run, thrown back by a hit, laid down
whole by a death. Under the hips hang the body zones the player's gunfire reads ("Hitbox"
on the body, "Neckhead" on the head), the gun with its muzzle, and three looks, the model
variants of EnemyStatus.EnemyMeshs: 0 the uniform shown in play, 1 a second uniform, 2 the
fallen body shown after death (it plays the death cry as it appears, and fades out). The
fallen body hangs from the soldier's root, not the hips: it is a jointed ragdoll (FallenBody)
that starts where the hips are at death and falls on its own, while the hips, the body zones
and the dropped gun lie down by the death pose. Over the head a health bar faces the camera.

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_soldiers.py [--check]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402

from content_files import TEMPLATES  # noqa: E402

SKIN = [0.78, 0.62, 0.48, 1]
GUN = [0.12, 0.12, 0.13, 1]
HIPS_HEIGHT = 0.95  # the hips' rest height above the feet


ref = content_files.ref
obj = content_files.obj


def mesh(shape, colour):
    return {"type": "MeshRenderer", "mesh": shape, "materials": [{"color": colour}]}


def part(name, pos, size, colour, shape="box"):
    return obj(name, pos=pos, scale=size, comps=[mesh(shape, colour)])


# What each template wears and carries: its chest and head models (tools/make_art.py) and the
# gun model in its hands.
OUTFITS = {
    "Rifleman": {"torso": "Soldier_Torso", "head": "Soldier_Head", "gun": "Gun_0"},
    "Gunner": {"torso": "Trooper_Torso_Heavy", "head": "Trooper_Head_Heavy", "gun": "Gun_5"},
    "Grenadier": {"torso": "Trooper_Torso_Grenadier", "head": "Trooper_Head_Cap", "gun": "Gun_9"},
}
# The gun models' length and where their muzzle ends, along +Z at scale 1.
GUN_MODELS = {"Gun_0": (1.11, 0.66), "Gun_5": (1.23, 0.78), "Gun_9": (0.7, 0.36)}
SHOULDER_Y = 0.6  # the shoulders above the hips


def model_part(name, pos, model, colour, rot=None, scale=None):
    return obj(name, pos=pos, rot=rot, scale=scale, comps=[mesh(model, colour)])


def look(name, uniform, gear, bulk, active, outfit):
    """One model variant: the body's parts, relative to the hips. Legs and arms hang from their
    joints and LimbPose swings them by the animator's state; the arms hold the gun at the
    shoulder."""
    sx = 0.22 * bulk
    parts = [
        model_part("Left Leg", [-0.11, -0.08, 0], "Trooper_Leg", uniform),
        model_part("Right Leg", [0.11, -0.08, 0], "Trooper_Leg", uniform),
        model_part("Torso", [0, 0.42, 0], outfit["torso"], uniform, scale=[bulk, 1, bulk]),
        part("Vest", [0, 0.02, 0.12], [0.3 * bulk, 0.08, 0.06], gear),
        model_part("Left Arm", [-sx, SHOULDER_Y, 0], "Trooper_Arm", uniform, rot=[-70, 28, 0]),
        model_part("Right Arm", [sx, SHOULDER_Y, 0], "Trooper_Arm", uniform, rot=[-62, -8, 0]),
        model_part("Head", [0, 0.82, 0], outfit["head"], [1, 1, 1, 1]),
        part("Helmet", [-0.12 * bulk, 0.08, -0.1], [0.08, 0.14, 0.08], gear, "cylinder"),  # a canteen
    ]
    return obj(name, active=active, comps=[{"type": "LimbPose", "animator": ref("soldier")}], children=parts)


# The ragdoll's bones: every one dynamic from the moment the fallen body shows, asleep and
# frozen once at rest, on the layer the soldiers' shots and blasts' cover checks pass through.
# At rest means every bone's centre slower than 0.4 m/s for 0.1 s; the turn allowed is high,
# as a limb rolling on the ground turns fast while its centre hardly moves (engine/physics/
# rigidbody.h). The bones grip the ground as cloth does stone (friction 1, with the ground's
# 0.5), so a body pushed over stops sliding soon after it has landed. Their joints and the
# ground decide how they turn: the gyroscopic term is off.
BONE_BODY = {"type": "Rigidbody", "mass": 5, "angularDrag": 3, "drag": 0.2, "sleepSpeed": 0.4,
             "sleepAngularSpeed": 8, "sleepDelay": 0.1, "freezeWhenAsleep": True, "friction": 1,
             "gyroscopic": False}
LEG_LENGTH = 0.86  # hip joint to sole


def bone(name, pos, collider, joint=None, rot=None, mass=5, children=None):
    body = dict(BONE_BODY, mass=mass)
    comps = [body, collider]
    if joint:
        anchor, swing1, swing2, twist = joint
        comps.append({"type": "ConeTwistJoint", "connectedBody": ref("fallen/Torso"), "anchor": anchor,
                      "axis": [0, -1, 0], "secondaryAxis": [0, 0, 1], "swingLimit1": swing1,
                      "swingLimit2": swing2, "twistLimit": twist})
    return obj(name, pos=pos, rot=rot, layer="Ignore Raycast", comps=comps, children=children)


def fallen(uniform, gear, bulk, outfit, gun_length):
    """The fallen body: the parts of `look`, in its rest pose, as six bones joined to the torso.
    Its origin is the hips'; the torso's model, vest and canteen ride on the torso bone, and so
    does a copy of the gun's model where the living soldier holds it (FallenBody hides the
    held one as the body falls)."""
    sx = 0.22 * bulk
    torso_y = 0.42
    # Boxes, not capsules: they come to rest at once where they land instead of rolling, and
    # Bullet meets box with box far more cheaply than round shapes with the level's boxes.
    limb = lambda w, h: {"type": "BoxCollider", "size": [w, h, w], "center": [0, -h / 2, 0]}
    leg = lambda x: bone("Left Leg" if x < 0 else "Right Leg", [x, -0.08, 0], limb(0.16, LEG_LENGTH),
                         ([0, 0, 0], 60, 25, 15), children=[model_part("Model", [0, 0, 0], "Trooper_Leg", uniform)])
    arm = lambda x, rot: bone("Left Arm" if x < 0 else "Right Arm", [x, SHOULDER_Y, 0], limb(0.11, 0.6),
                              ([0, 0, 0], 80, 80, 40), rot=rot,
                              children=[model_part("Model", [0, 0, 0], "Trooper_Arm", uniform)])
    bones = [
        bone("Torso", [0, torso_y, 0], {"type": "BoxCollider", "size": [0.44 * bulk, 0.58, 0.28 * bulk],
                                        "center": [0, -0.1, 0]}, mass=10, children=[
            model_part("Chest", [0, 0, 0], outfit["torso"], uniform, scale=[bulk, 1, bulk]),
            part("Vest", [0, 0.02 - torso_y, 0.12], [0.3 * bulk, 0.08, 0.06], gear),
            part("Helmet", [-0.12 * bulk, 0.08 - torso_y, -0.1], [0.08, 0.14, 0.08], gear, "cylinder"),
            gun_model("Gun", gun_length, bulk, outfit["gun"], [0, -torso_y, 0]),
        ]),
        leg(-0.11), leg(0.11),
        arm(-sx, [-70, 28, 0]), arm(sx, [-62, -8, 0]),
        bone("Head", [0, 0.82, 0], {"type": "BoxCollider", "size": [0.24, 0.26, 0.26]}, ([0, -0.14, 0], 40, 40, 50),
             children=[model_part("Model", [0, 0, 0], outfit["head"], [1, 1, 1, 1])]),
    ]
    return obj("Fallen", id="fallen", pos=[0, HIPS_HEIGHT, 0], active=False, comps=[
        {"type": "AudioSource", "clip": "EnemyDeath", "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 5, "maxDistance": 90, "volume": 0.8},
        {"type": "FallenBody", "hips": ref("hips"), "torso": ref("fallen/Torso"), "heldGun": ref("gun/Model"),
         "pushSpeed": 3},
    ], children=bones)


def zones(bulk):
    """The colliders the player's shots meet (body and head) and the one blasts meet, on the layer
    "Enemy"."""
    zone = lambda name, tag, pos, comp: obj(name, pos=pos, tag=tag, layer="Enemy", comps=[comp])
    return [
        zone("BodyZone", "Hitbox", [0, 0.34, 0], {"type": "BoxCollider", "size": [0.5 * bulk, 0.62, 0.34 * bulk]}),
        zone("LegsZone", "Hitbox", [0, -0.47, 0], {"type": "BoxCollider", "size": [0.4, 0.92, 0.26]}),
        zone("HeadZone", "Neckhead", [0, 0.82, 0], {"type": "SphereCollider", "radius": 0.16}),
        # What blasts look for ("Enemy"), small enough inside the body zone that no shot meets it.
        zone("BlastZone", "Enemy", [0, 0.34, 0], {"type": "SphereCollider", "radius": 0.1, "isTrigger": True}),
    ]


GUN_AT_Y, GUN_AT_Z = 0.42, 0.36  # the held gun, from the hips


def gun_x(bulk):
    return 0.46 * bulk / 2 + 0.06


def gun_model(name, length, bulk, model, offset=(0, 0, 0)):
    """The gun's model, scaled to `length`, where the gun object holds it, moved by `offset`
    (the gun object's place from the hips, less the parent's)."""
    full, tip = GUN_MODELS[model]
    k = length / full
    pos = [0, 0, round(length / 2 - tip * k, 4)]
    if any(offset):
        pos = [round(gun_x(bulk) + offset[0], 4), round(GUN_AT_Y + offset[1], 4), round(GUN_AT_Z + pos[2] + offset[2], 4)]
    return model_part(name, pos, model, [1, 1, 1, 1], scale=[k, k, k])


def gun(length, bulk, model):
    return obj("Gun", id="gun", pos=[gun_x(bulk), GUN_AT_Y, GUN_AT_Z], children=[
        gun_model("Model", length, bulk, model),
        obj("Muzzle", id="muzzle", pos=[0, 0.02, length / 2 + 0.05]),
    ])


def health_bar():
    return obj("HealthBar", id="healthbar", pos=[0, 2.15, 0], comps=[
        {"type": "EnemyHealthStrip", "status": ref("soldier"), "strip": ref("strip")}], children=[
        part("Back", [0, 0, 0.005], [0.64, 0.08, 0.01], [0.1, 0.1, 0.1, 0.8]),
        obj("Strip", id="strip", scale=[0.6, 0.05, 0.012], comps=[mesh("box", [0.85, 0.12, 0.1, 1])]),
    ])


def poses():
    """Where StatePose carries the hips in each state of the graph "Enemy"."""
    crouch = [0, -0.4, 0]
    down = [0, -HIPS_HEIGHT + 0.18, 0]
    lean = lambda deg: [deg, 0, 0]
    table = [
        ("Alert", None, lean(-4)),
        ("Run", None, lean(12)), ("RunandFire", None, lean(12)), ("FiretoRun", None, lean(12)),
        ("G_Run", None, lean(12)),
        ("StandReload", None, lean(8)), ("StandReloadforFR", None, lean(8)),
        ("Crouch", crouch, lean(8)), ("CrouchFire", crouch, lean(4)),
        ("CrouchReload", [0, -0.45, 0], lean(14)), ("CrouchHit", [0, -0.45, 0], lean(-12)),
        ("Hurt", None, lean(-14)), ("G_Throw", None, lean(-10)),
        # The dead fall back, or forward over the cover they crouched at, and lie whole.
        ("NormalDeath", [0, down[1], -0.45], [-86, 0, 0]),
        ("HeadshotDeath", [0, down[1], -0.55], [-88, 14, 0]),
        ("CrouchHeadshot", [0, down[1], -0.4], [-86, -12, 0]),
        ("CrouchDeath", [0, down[1], 0.45], [86, 0, 0]),
    ]
    out = []
    for state, offset, euler in table:
        p = {"state": state, "euler": euler}
        if offset:
            p["offset"] = offset
        out.append(p)
    return out


def soldier(name, s):
    bulk = s["bulk"]
    outfit = OUTFITS[name]
    hips = obj("Hips", id="hips", pos=[0, HIPS_HEIGHT, 0], children=zones(bulk) + [
        gun(s["gun_length"], bulk, outfit["gun"]),
        look("LookA", s["uniform"], s["gear"], bulk, True, outfit),
        look("LookB", s["uniform_b"], s["gear"], bulk, False, outfit),
    ])
    status = {"type": "EnemyStatus", "MaxHealth": s["health"], "EnemyTypes": s["type"], "EnemyName": name,
              "No_of_Bullets": 10, "NextEnemyState": "StandandFire",
              "EnemyMeshs": [ref("hips/LookA"), ref("hips/LookB"), ref("fallen")], "EnemyGun": ref("gun")}
    patrol = {"type": "EnemyPatrol", "EnemyWaitTime": s["wait"], "MinWalkSpeed": s["walk"][0],
              "MaxWalkSpeed": s["walk"][1], "MinRunSpeed": s["run"][0], "MaxRunSpeed": s["run"][1]}
    shooting = {"type": "EnemyShooting", "Fire_Particle": "EnemyMuzzleFlash", "Bullet_Pos": ref("muzzle"),
                "Sight_Distance": s["sight"], "Height_Damp": 1.6, "ReloadTime": s["reload"],
                "AlertTime": s["alert"], "ShootInitialDelay": s["first_shot"],
                "Time_Btwn_Shots_Minval": s["between"][0], "Time_Btwn_Shots_Maxval": s["between"][1],
                "Throw_Delay": 4, "Enemy_DetectAngle": s["cone"], "HurtValue": s["hurt"],
                "Player_Offset": s["spread"], "DamageHighRange": s["close"]}
    root = obj(name, id="soldier", tag="Enemy", layer="Enemy", comps=[
        status, patrol, shooting,
        {"type": "NavMeshAgent", "speed": s["walk"][0], "acceleration": 10, "angularSpeed": 400,
         "stoppingDistance": 0.1},
        {"type": "Animator", "controller": "Enemy"},
        {"type": "StatePose", "animator": ref("soldier"), "bone": ref("hips"), "poses": poses(),
         "blend_per_second": 10},
        {"type": "MinimapMarker"},
    ], children=[obj("Body", children=[hips]),
                 fallen([c * 0.8 for c in s["uniform"][:3]] + [1], s["gear"], bulk, outfit, s["gun_length"]),
                 health_bar()])
    return {"object": root}


# Health against the player's rifle (20 a hit): three hits put a rifleman down, six a
# gunner, so that the level's accuracy star (a kill for every four shots or fewer) stays
# within reach of a good aim.
SOLDIERS = {
    # The rank and file: quick on their feet, a light rifle.
    "Rifleman": {"type": "NormalEnemy", "health": 60, "bulk": 1.0, "gun_length": 0.7,
                 "uniform": [0.3, 0.36, 0.24, 1], "uniform_b": [0.42, 0.4, 0.34, 1], "gear": [0.22, 0.24, 0.18, 1],
                 "wait": 2.0, "walk": [1.2, 1.6], "run": [4.0, 4.5], "sight": 35, "reload": 2.2,
                 "alert": 1.0, "first_shot": 0.8, "between": [1.0, 1.6], "cone": 60, "hurt": 3,
                 "spread": 0.9, "close": 6},
    # A heavier gunner: slower, harder to put down, a long burst of quicker shots.
    "Gunner": {"type": "HardEnemy", "health": 120, "bulk": 1.2, "gun_length": 0.95,
               "uniform": [0.28, 0.28, 0.3, 1], "uniform_b": [0.36, 0.3, 0.26, 1], "gear": [0.16, 0.16, 0.17, 1],
               "wait": 2.5, "walk": [0.9, 1.2], "run": [3.0, 3.4], "sight": 40, "reload": 3.2,
               "alert": 1.4, "first_shot": 1.0, "between": [0.5, 0.8], "cone": 50, "hurt": 4,
               "spread": 1.1, "close": 6},
}


def effects():
    flash = obj("EnemyMuzzleFlash", comps=[
        {"type": "ParticleSystem", "duration": 0.06, "loop": False, "startSize": 0.3,
         "startColor": [1, 0.78, 0.3, 1]},
        {"type": "AudioSource", "clip": "EnemyShot", "playOnAwake": True, "spatialBlend": 1,
         "minDistance": 5, "maxDistance": 90, "volume": 0.6}])
    trail = obj("BulletTrail", scale=[0.03, 0.03, 0.3], comps=[
        {"type": "TrailRenderer", "time": 0.08, "startWidth": 0.03, "startColor": [1, 0.85, 0.4, 1]},
        mesh("box", [1, 0.8, 0.3, 1])])
    return {"EnemyMuzzleFlash": {"object": flash}, "BulletTrail": {"object": trail}}


def main():
    docs = {name: soldier(name, s) for name, s in SOLDIERS.items()}
    docs.update(effects())
    for name, doc in docs.items():
        content_files.write_json(os.path.join(TEMPLATES, name + ".json"), doc)
    content_files.finish()


if __name__ == "__main__":
    main()
