"""Writing the content files a generator makes, or checking them.

A generator calls write_json() for each file and finish() at the end. Run with --check, it
writes nothing: finish() exits 1 after naming every file that is missing or differs from
what the generator makes, so that a hand edit of a generated file, or a generator change
whose output was not checked in, is caught by the tests.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CHECK = "--check" in sys.argv[1:]
_stale = []


def text_of(doc):
    return json.dumps(doc, indent=1) + "\n"


def write_json(path, doc):
    rel = os.path.relpath(path, ROOT)
    want = text_of(doc)
    if CHECK:
        try:
            with open(path) as f:
                have = f.read()
        except FileNotFoundError:
            have = None
        if have != want:
            _stale.append(rel + (" is missing" if have is None else " differs from what its generator makes"))
        return
    with open(path, "w") as f:
        f.write(want)
    print("wrote", rel)


def finish():
    for line in _stale:
        print(line, file=sys.stderr)
    if _stale:
        print("run the generator (without --check) and check in its output", file=sys.stderr)
        sys.exit(1)


# ---- where the generated files go ------------------------------------------------------------

TEMPLATES = os.path.join(ROOT, "content", "templates")
SCENES = os.path.join(ROOT, "content", "scenes")
TEST_SCENES = os.path.join(ROOT, "tests", "scenes")


# ---- the pieces of a scene description -------------------------------------------------------

def ref(target):
    """A reference to another object, by path or id."""
    return {"ref": target}


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
        active=None, id=None, number=None):
    """An object of a scene or template; `number`, when given, is applied to each value of the
    position, rotation and scale (a generator's rounding)."""
    vec = (lambda v: v) if number is None else (lambda v: [number(x) for x in v])
    o = {"name": name}
    if id is not None:
        o["id"] = id
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = vec(pos)
    if rot is not None:
        o["rotation"] = vec(rot)
    if scale is not None:
        o["scale"] = vec(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def write_templates(objects):
    """content/templates/<name>.json for each named object, as {"object": ...}."""
    for name, o in objects.items():
        write_json(os.path.join(TEMPLATES, name + ".json"), {"object": o})
