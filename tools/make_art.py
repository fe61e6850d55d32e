#!/usr/bin/python3
"""Makes the game's packaged pictures: textures (content/textures/*.png), interface
pictures (content/sprites/*) and models (content/models/*.json). Everything is drawn here
from noise, shapes and two Debian fonts (DejaVu Sans Bold for the banners' lettering);
icons are not drawn here: the engine draws them from the icon font content/fonts/
MaterialIcons-Regular.ttf (sprites.json names each icon's code point).

Textures tile seamlessly: their noise is made in the frequency domain, which is periodic.
Guns are defined once below (GUNS): the same parts give the gun's side picture for the
shop (sprites/Gun_N.png) and its 3D model (models/Gun_N.json).

Deterministic: numpy's PCG64 generator seeded per picture, Pillow's PNG and JPEG writers.
Needs python3-numpy and python3-pil. Run from anywhere:
    /usr/bin/python3 tools/make_art.py [--check]
With --check it writes nothing and exits 1, naming the file, when a file is missing or
differs from what the script makes (pictures compared pixel by pixel, within a few steps
of rounding; models exactly).
"""
import io
import json
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


# ---- noise ----------------------------------------------------------------------------


def fbm(size, seed, beta=2.0, stretch=(1.0, 1.0)):
    """Tileable fractal noise in [0, 1]: random phases with amplitude 1 / f^(beta / 2)."""
    h, w = size if isinstance(size, tuple) else (size, size)
    rng = np.random.default_rng(seed)
    fy = np.fft.fftfreq(h)[:, None] * h * stretch[1]
    fx = np.fft.rfftfreq(w)[None, :] * w * stretch[0]
    f = np.sqrt(fx**2 + fy**2)
    f[0, 0] = 1
    amp = f ** (-beta / 2)
    amp[0, 0] = 0
    phase = rng.uniform(0, 2 * np.pi, amp.shape)
    x = np.fft.irfft2(amp * np.exp(1j * phase), (h, w))
    x -= x.min()
    return x / max(x.max(), 1e-9)


def mix(a, b, t):
    t = np.asarray(t)[..., None] if np.ndim(t) == 2 else t
    return np.asarray(a) * (1 - t) + np.asarray(b) * t


def to_image(rgb):
    return Image.fromarray(np.clip(rgb * 255 + 0.5, 0, 255).astype(np.uint8), "RGB")


def specks(size, seed, count, radius, value):
    """A mask of small round specks (pebbles, aggregate), wrapping at the edges."""
    rng = np.random.default_rng(seed)
    m = np.zeros((size, size))
    yy, xx = np.mgrid[0:size, 0:size]
    for _ in range(count):
        cx, cy = rng.uniform(0, size, 2)
        r = rng.uniform(radius * 0.5, radius)
        dx = np.minimum(np.abs(xx - cx), size - np.abs(xx - cx))
        dy = np.minimum(np.abs(yy - cy), size - np.abs(yy - cy))
        m = np.maximum(m, np.clip(1 - np.sqrt(dx**2 + dy**2) / r, 0, 1) * rng.uniform(0.5, 1) * value)
    return m


# ---- textures -------------------------------------------------------------------------

N = 256


def ground():
    patches = fbm(N, 1, 2.6)
    detail = fbm(N, 2, 1.2)
    grass = mix([0.30, 0.36, 0.18], [0.42, 0.46, 0.24], detail)
    dirt = mix([0.36, 0.29, 0.20], [0.48, 0.40, 0.29], fbm(N, 3, 1.5))
    t = np.clip((patches - 0.42) * 4, 0, 1)
    rgb = mix(grass, dirt, t)
    rgb *= (0.85 + 0.3 * fbm(N, 4, 0.8))[..., None]
    # tufts: short upright strokes of light and dark grass, thinning out on the dirt
    tufts = fbm(N, 6, 0.3, stretch=(1.0, 0.25))
    rgb *= (1 + (tufts - 0.5)[..., None] * 0.7 * (1 - t[..., None] * 0.6))
    stones = specks(N, 5, 60, 2.5, 1)[..., None]
    return mix(rgb, [0.55, 0.52, 0.47], stones * 0.8)


def asphalt():
    base = 0.17 + 0.08 * fbm(N, 11, 1.8) + 0.09 * fbm(N, 12, 0.4)
    rgb = np.stack([base, base, base * 1.04], -1)
    grit = specks(N, 13, 420, 1.4, 1)[..., None]
    rgb = mix(rgb, [0.45, 0.44, 0.42], grit * 0.8)
    # tar-patched repairs and cracks: thin dark lines where a stretched noise crosses its middle
    patches = np.clip((fbm(N, 14, 3.0) - 0.62) * 6, 0, 1)[..., None]
    rgb = mix(rgb, [0.09, 0.09, 0.1], patches * 0.6)
    cracks = np.clip(1 - np.abs(fbm(N, 15, 2.2) - 0.5) * 60, 0, 1)[..., None]
    return mix(rgb, [0.05, 0.05, 0.05], cracks * 0.85)


def concrete():
    base = 0.55 + 0.12 * fbm(N, 21, 2.2) + 0.06 * fbm(N, 22, 0.6)
    stain = np.clip((fbm(N, 23, 2.8) - 0.6) * 3, 0, 1) * 0.15
    v = base - stain
    rgb = np.stack([v, v * 0.98, v * 0.94], -1)
    pits = specks(N, 24, 90, 1.0, 1)[..., None]
    return mix(rgb, [0.3, 0.3, 0.3], pits * 0.6)


def brick():
    rows, per_row, mortar = 8, 4, 3
    bh, bw = N // rows, N // per_row
    yy, xx = np.mgrid[0:N, 0:N]
    row = yy // bh
    shift = (row % 2) * (bw // 2)
    col = ((xx + shift) % N) // bw
    rng = np.random.default_rng(31)
    tint = rng.uniform(0.8, 1.15, (rows, per_row))
    hue = rng.uniform(-0.05, 0.05, (rows, per_row))
    t = tint[row, col]
    h = hue[row, col]
    noise = 0.85 + 0.3 * fbm(N, 32, 1.0)
    rgb = np.stack([(0.55 + h) * t, (0.26 + h * 0.5) * t, 0.18 * t], -1) * noise[..., None]
    in_mortar = ((yy % bh) < mortar) | (((xx + shift) % bw) < mortar)
    m = 0.62 + 0.1 * fbm(N, 33, 1.0)
    rgb[in_mortar] = np.stack([m, m * 0.97, m * 0.9], -1)[in_mortar]
    return rgb


def sand():
    yy, xx = np.mgrid[0:N, 0:N]
    warp = fbm(N, 41, 2.4) * 6
    ripples = 0.5 + 0.5 * np.sin(2 * np.pi * (yy / N * 12 + warp))
    v = 0.85 + 0.08 * ripples + 0.1 * fbm(N, 42, 0.8)
    return np.stack([0.76 * v, 0.64 * v, 0.44 * v], -1)


def metal():
    streaks = fbm(N, 51, 2.0, stretch=(0.05, 1.0))
    v = 0.42 + 0.12 * streaks + 0.04 * fbm(N, 52, 0.5)
    rust = np.clip((fbm(N, 53, 2.6) - 0.7) * 4, 0, 1)[..., None]
    rgb = np.stack([v * 0.95, v, v * 1.07], -1)
    return mix(rgb, [0.42, 0.24, 0.13], rust * 0.6)


def camouflage():
    a = fbm(N, 61, 3.0)
    b = fbm(N, 62, 3.0)
    rgb = np.full((N, N, 3), [0.33, 0.36, 0.22])
    rgb[a > 0.55] = [0.22, 0.25, 0.15]
    rgb[b > 0.62] = [0.45, 0.40, 0.28]
    rgb[(a < 0.3) & (b < 0.4)] = [0.14, 0.15, 0.11]
    return rgb * (0.9 + 0.2 * fbm(N, 63, 0.8))[..., None]


def sky_panorama():
    """A panorama, 360 degrees across and 180 from the zenith (top) to the nadir: the sky
    above the horizon with clouds, haze below it."""
    h, w = 256, 512
    v = (np.arange(h)[:, None] + 0.5) / h  # 0 zenith, 0.5 horizon, 1 nadir
    zenith, horizon = np.array([0.25, 0.45, 0.75]), np.array([0.78, 0.84, 0.88])
    up = np.clip(v / 0.5, 0, 1) ** 1.6
    rgb = zenith * (1 - up[..., None]) + horizon * up[..., None]
    rgb = np.broadcast_to(rgb, (h, w, 3)).copy()
    clouds = fbm((h, w), 71, 3.4, stretch=(1.0, 2.5))
    density = np.clip((clouds - 0.5) * 2.5, 0, 1) * np.clip((0.5 - v) / 0.12, 0, 1) * np.clip(v / 0.1, 0, 1)
    rgb = mix(rgb, np.array([0.96, 0.96, 0.97]), density * 0.85)
    below = v > 0.5
    rgb[np.broadcast_to(below, (h, w))] = np.broadcast_to(horizon * 0.85, (h, w, 3))[np.broadcast_to(below, (h, w))]
    return rgb


def sky():
    """The sky dome seen from below, as the renderer looks it up: the panorama projected
    from the nadir (stereographically), the zenith in the middle, the horizon on the
    inscribed circle, haze outside it. Picture rows run from +Z (top) to -Z, columns from
    -X to +X. The sun is drawn by the renderer."""
    pano = sky_panorama()
    ph, pw = pano.shape[:2]
    n = 512
    c = (np.arange(n) + 0.5) / n * 2 - 1
    x = c[None, :]
    z = -c[:, None]  # the top row is +Z (texture rows are read bottom first)
    r2 = x**2 + z**2
    dy = (1 - r2) / (1 + r2)
    dx, dz = 2 * x / (1 + r2), 2 * z / (1 + r2)
    u = (np.arctan2(dx, dz) / (2 * np.pi) + 0.5) * pw
    v = np.arccos(np.clip(dy, -1, 1)) / np.pi * ph
    ui = np.clip(u.astype(int), 0, pw - 1)
    vi = np.clip(v.astype(int), 0, ph // 2 - 1)
    out = pano[vi, ui]
    out[r2 > 1] = np.array([0.78, 0.84, 0.88]) * 0.85
    return out


def facade(wall, seed):
    """A house front over `wall` (the wall texture): two storeys of two window bays, 3.2 units
    each way when laid on with tiling 6.4. Glass, a dark broken pane, a boarded window and an
    empty hole, each with its frame, lintel and sill. Drawn upside down: world-space texture
    coordinates rise with the height, picture rows run down."""
    rgb = wall.copy()
    bay = N // 2
    yy, xx = np.mgrid[0:bay, 0:bay]
    kinds = [["glass", "broken"], ["boarded", "hole"]]
    rng = np.random.default_rng(seed)
    for r in range(2):
        for c in range(2):
            y0, x0 = r * bay, c * bay
            top, bottom, left, right = 30, 92, 36, 92  # within the bay, rows down from the storey's top
            cell = rgb[y0:y0 + bay, x0:x0 + bay]
            frame = (yy >= top - 4) & (yy < bottom + 4) & (xx >= left - 4) & (xx < right + 4)
            cell[frame] = cell[frame] * 0.55 + 0.12
            inside = (yy >= top) & (yy < bottom) & (xx >= left) & (xx < right)
            kind = kinds[r][c]
            if kind == "glass":
                shine = np.clip(1 - (yy - top) / (bottom - top) + (xx - left) / 200, 0, 1)
                glass = mix([0.12, 0.16, 0.2], [0.4, 0.48, 0.55], shine * 0.7)
                cell[inside] = glass[inside]
                bar = inside & ((np.abs(xx - (left + right) // 2) < 2) | (np.abs(yy - (top + bottom) // 2) < 2))
                cell[bar] = [0.3, 0.28, 0.25]
            elif kind == "broken":
                glass = mix([0.03, 0.03, 0.035], [0.16, 0.2, 0.24], fbm(bay, int(rng.integers(1000)), 3.0))
                jag = glass[..., 0] > 0.1
                cell[inside] = np.where(jag[..., None], glass, [0.02, 0.02, 0.02])[inside]
            elif kind == "boarded":
                board = ((yy - top) // 10) % 2
                wood = mix([0.34, 0.24, 0.14], [0.46, 0.33, 0.2], board * 0.6 + 0.4 * fbm(bay, 91, 0.6))
                cell[inside] = wood[inside]
                gaps = inside & (((yy - top) % 10) < 1)
                cell[gaps] = [0.05, 0.04, 0.03]
            else:
                cell[inside] = [0.03, 0.03, 0.03]
                # scorched wall above the hole
                soot = (yy < top) & (yy >= top - 26) & (xx >= left - 10) & (xx < right + 10)
                fade = np.clip((yy - (top - 26)) / 26, 0, 1)[..., None]
                cell[soot] = (cell * (1 - 0.7 * fade))[soot]
            lintel = (yy >= top - 10) & (yy < top - 4) & (xx >= left - 8) & (xx < right + 8)
            sill = (yy >= bottom + 4) & (yy < bottom + 9) & (xx >= left - 8) & (xx < right + 8)
            cell[lintel | sill] = [0.62, 0.6, 0.56]
    # a moulding between the storeys
    for y0 in (0, bay):
        rgb[y0 + bay - 5:y0 + bay] = rgb[y0 + bay - 5:y0 + bay] * 0.6 + 0.2
    return rgb[::-1]


def facade_brick():
    return facade(brick() * 0.95, 81)


def facade_plaster():
    v = 0.58 + 0.1 * fbm(N, 85, 2.4) - np.clip((fbm(N, 86, 2.8) - 0.62) * 3, 0, 1) * 0.2
    wall = np.stack([v, v * 0.95, v * 0.86], -1)
    return facade(wall, 87)


TEXTURES_OF_TOWN = {"facade_brick": facade_brick, "facade_plaster": facade_plaster}


TEXTURES = {
    "ground": ground,
    "asphalt": asphalt,
    "concrete": concrete,
    "brick": brick,
    "sand": sand,
    "metal": metal,
    "camouflage": camouflage,
    "sky": sky,
}
TEXTURES.update(TEXTURES_OF_TOWN)


# ---- interface pictures -----------------------------------------------------------------


def rgba(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def font(px):
    return ImageFont.truetype(BOLD, px)


def plate(w, h, fill, border, radius, bevel=True, seed=0):
    """A rounded plate with a border, lit from above, lightly textured."""
    s = 2  # drawn at twice the size, then scaled down: smooth edges
    img = rgba((w * s, h * s))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w * s - 1, h * s - 1], radius * s, fill=border)
    inset = max(2, min(w, h) // 24) * s
    d.rounded_rectangle([inset, inset, w * s - 1 - inset, h * s - 1 - inset], max(1, radius * s - inset), fill=fill)
    img = img.resize((w, h), Image.LANCZOS)
    if bevel:
        arr = np.asarray(img).astype(np.float64)
        y = np.linspace(1.12, 0.86, h)[:, None]
        tex = 0.94 + 0.12 * fbm((h, w), seed + 900, 1.2)
        arr[..., :3] *= (y * tex)[..., None]
        img = Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGBA")
    return img


def disc(size, fill, rim, rim_width):
    s = 4
    img = rgba((size * s, size * s))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, size * s - 1, size * s - 1], fill=rim)
    r = rim_width * s
    d.ellipse([r, r, size * s - 1 - r, size * s - 1 - r], fill=fill)
    return img.resize((size, size), Image.LANCZOS)


def ring(size, width, colour=(255, 255, 255, 255)):
    s = 4
    img = rgba((size * s, size * s))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, size * s - 1, size * s - 1], outline=colour, width=width * s)
    return img.resize((size, size), Image.LANCZOS)


def grenade_icon(size, fill=(20, 24, 22, 170), rim=(230, 225, 200, 255)):
    """A round button with a hand grenade drawn on it in white: a ribbed oval body, the fuse
    head on top, the lever down its side and the pull ring."""
    img = disc(size, fill, rim, max(2, size * 6 // 128))
    s = 4
    g = rgba((size * s, size * s))
    d = ImageDraw.Draw(g)
    white = (255, 255, 255, 255)
    u = size * s / 128.0
    cx, cy = 64 * u, 70 * u
    d.ellipse([cx - 20 * u, cy - 24 * u, cx + 20 * u, cy + 26 * u], fill=white)  # body
    for k in (-1, 0, 1):  # the ribs: dark grooves across the body
        y = cy + k * 12 * u
        d.line([cx - 19 * u, y, cx + 19 * u, y], fill=(0, 0, 0, 0), width=int(3 * u))
    d.line([cx, cy - 24 * u, cx, cy + 26 * u], fill=(0, 0, 0, 0), width=int(3 * u))
    d.rectangle([cx - 8 * u, cy - 34 * u, cx + 8 * u, cy - 22 * u], fill=white)  # fuse head
    d.polygon([(cx + 6 * u, cy - 34 * u), (cx + 24 * u, cy - 28 * u), (cx + 24 * u, cy - 4 * u),
               (cx + 18 * u, cy - 4 * u), (cx + 18 * u, cy - 24 * u), (cx + 6 * u, cy - 28 * u)], fill=white)  # lever
    d.ellipse([cx - 26 * u, cy - 44 * u, cx - 8 * u, cy - 26 * u], outline=white, width=int(4 * u))  # ring
    g = g.resize((size, size), Image.LANCZOS)
    img.alpha_composite(g)
    return img


def star(size, fill=(255, 200, 40, 255), edge=(150, 95, 10, 255)):
    s = 4
    img = rgba((size * s, size * s))
    d = ImageDraw.Draw(img)
    c = size * s / 2
    pts = []
    for i in range(10):
        r = c * (0.95 if i % 2 == 0 else 0.42)
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    d.polygon(pts, fill=edge)
    inner = [(c + (x - c) * 0.82, c + (y - c) * 0.82 + s) for x, y in pts]
    d.polygon(inner, fill=fill)
    return img.resize((size, size), Image.LANCZOS)


def coin(size):
    s = 4
    img = rgba((size * s, size * s))
    d = ImageDraw.Draw(img)
    n = size * s
    d.ellipse([0, 0, n - 1, n - 1], fill=(150, 100, 15, 255))
    d.ellipse([n * 0.06, n * 0.06, n * 0.94, n * 0.94], fill=(240, 190, 50, 255))
    d.ellipse([n * 0.17, n * 0.17, n * 0.83, n * 0.83], outline=(190, 135, 25, 255), width=max(1, n // 28))
    img = img.resize((size, size), Image.LANCZOS)
    img.alpha_composite(star(int(size * 0.5), (255, 225, 110, 255), (190, 135, 25, 255)), (size // 4, size // 4))
    return img


def padlock(size, body, shackle, open_=False):
    s = 4
    n = size * s
    img = rgba((n, n))
    d = ImageDraw.Draw(img)
    w = n * 0.1
    left, right = n * 0.28, n * 0.72
    top = n * 0.1
    if open_:
        d.arc([left, top - n * 0.08, right, n * 0.62 - n * 0.08], 180, 360, fill=shackle, width=int(w))
        d.line([right - w / 2, n * 0.27 - n * 0.08, right - w / 2, n * 0.4], fill=shackle, width=int(w))
    else:
        d.arc([left, top, right, n * 0.62], 180, 360, fill=shackle, width=int(w))
        d.line([left + w / 2, n * 0.36, left + w / 2, n * 0.5], fill=shackle, width=int(w))
        d.line([right - w / 2, n * 0.36, right - w / 2, n * 0.5], fill=shackle, width=int(w))
    d.rounded_rectangle([n * 0.18, n * 0.45, n * 0.82, n * 0.92], n * 0.08, fill=body)
    d.ellipse([n * 0.45, n * 0.58, n * 0.55, n * 0.68], fill=(20, 20, 20, 255))
    d.rectangle([n * 0.48, n * 0.64, n * 0.52, n * 0.8], fill=(20, 20, 20, 255))
    return img.resize((size, size), Image.LANCZOS)


def lock_veil(w, h):
    """A locked mission: the tile darkened, with a padlock low in the middle."""
    img = Image.new("RGBA", (w, h), (10, 12, 16, 170))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(0, 0, 0, 220), width=3)
    lock = padlock(int(h * 0.3), (150, 150, 155, 255), (200, 200, 205, 255))  # below the tile's labels
    img.alpha_composite(lock, ((w - lock.width) // 2, int(h * 0.64)))
    return img


def unlock_badge(size):
    img = disc(size, (40, 140, 60, 255), (230, 240, 230, 255), max(2, size // 16))
    s = 4
    big = img.resize((size * s, size * s), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    n = size * s
    d.polygon([(n * 0.4, n * 0.3), (n * 0.4, n * 0.7), (n * 0.72, n * 0.5)], fill=(255, 255, 255, 255))
    return big.resize((size, size), Image.LANCZOS)


def banner(w, h, text, fill, edge, glow):
    """A ribbon with the title lettered on it."""
    img = rgba((w, h))
    d = ImageDraw.Draw(img)
    notch = h // 4
    body = [(notch, 0), (w - notch, 0), (w, h // 2), (w - notch, h), (notch, h), (0, h // 2)]
    d.polygon(body, fill=edge)
    inner = [(notch + 6, 6), (w - notch - 6, 6), (w - 10, h // 2), (w - notch - 6, h - 6), (notch + 6, h - 6), (10, h // 2)]
    d.polygon(inner, fill=fill)
    size = int(h * 0.42)
    f = font(size)
    while d.textlength(text, font=f) > w - 2.6 * notch and size > 10:
        size -= 2
        f = font(size)
    tw = d.textlength(text, font=f)
    x, y = (w - tw) / 2, (h - size) / 2 - size * 0.1
    shadow = rgba((w, h))
    ImageDraw.Draw(shadow).text((x + 3, y + 3), text, font=f, fill=(0, 0, 0, 200))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(2)))
    ImageDraw.Draw(img).text((x, y), text, font=f, fill=glow)
    return img


def crosshair(size):
    s = 4
    n = size * s
    img = rgba((n, n))
    d = ImageDraw.Draw(img)
    c, w = n / 2, max(1, n // 32)
    for a, b in (((c, n * 0.06), (c, n * 0.38)), ((c, n * 0.62), (c, n * 0.94)),
                 ((n * 0.06, c), (n * 0.38, c)), ((n * 0.62, c), (n * 0.94, c))):
        d.line([a, b], fill=(0, 0, 0, 160), width=w * 3)
        d.line([a, b], fill=(255, 255, 255, 255), width=w)
    d.ellipse([c - w * 1.5, c - w * 1.5, c + w * 1.5, c + w * 1.5], fill=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


def bar(w, h, colours, radius, border=None):
    img = rgba((w, h))
    d = ImageDraw.Draw(img)
    if border:
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius, fill=border)
        inset = 3
    else:
        inset = 0
    grad = np.linspace(0, 1, w)[None, :, None]
    a, b = np.array(colours[0], float), np.array(colours[1], float)
    col = (a * (1 - grad) + b * grad).repeat(h, 0)
    shade = np.linspace(1.15, 0.8, h)[:, None, None]
    fill = Image.fromarray(np.clip(col * shade, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
    mask = rgba((w, h))
    ImageDraw.Draw(mask).rounded_rectangle([inset, inset, w - 1 - inset, h - 1 - inset], max(1, radius - inset),
                                           fill=(255, 255, 255, 255))
    img.paste(fill, (0, 0), mask)
    return img


def blood_screen(w, h):
    """The hit overlay: a red vignette with splashes at the edges, clear in the middle."""
    yy, xx = np.mgrid[0:h, 0:w]
    dx, dy = (xx / w - 0.5) * 2, (yy / h - 0.5) * 2
    r = np.sqrt(dx**2 * 1.0 + dy**2 * 1.2)
    n = fbm((h, w), 81, 2.2)
    a = np.clip((r - 0.55) * 1.6 + (n - 0.5) * 0.8, 0, 1) ** 1.3
    rgb = np.stack([0.55 + 0.25 * n, 0.02 + 0.04 * n, 0.03 + 0.03 * n], -1)
    arr = np.concatenate([rgb, a[..., None]], -1)
    return Image.fromarray(np.clip(arr * 255, 0, 255).astype(np.uint8), "RGBA")


def vignette(w, h):
    """Dark edges over a clear middle: the menu's animated background layer."""
    yy, xx = np.mgrid[0:h, 0:w]
    r = np.sqrt(((xx / w - 0.5) * 2) ** 2 + ((yy / h - 0.5) * 2) ** 2) / math.sqrt(2)
    a = np.clip((r - 0.35) / 0.65, 0, 1) ** 1.5
    arr = np.zeros((h, w, 4))
    arr[..., 3] = a
    return Image.fromarray(np.clip(arr * 255, 0, 255).astype(np.uint8), "RGBA")


def scene_background(w, h, seed, sky_top, sky_low, sun_at, hills, city=True, wire=True):
    """A painted backdrop for the menu pages: dusk sky, a ruined skyline, hills, sandbags
    and barbed wire in the foreground. Dark enough for light titles to stand out."""
    yy = np.arange(h)[:, None] / h
    t = np.clip(yy / 0.7, 0, 1)
    sky_rgb = np.array(sky_top) * (1 - t[..., None]) + np.array(sky_low) * t[..., None]
    img_arr = np.broadcast_to(sky_rgb, (h, w, 3)).copy()
    sx, sy = sun_at
    yv, xv = np.mgrid[0:h, 0:w]
    glow = np.exp(-(((xv - sx * w) / (w * 0.18)) ** 2 + ((yv - sy * h) / (h * 0.22)) ** 2))
    img_arr += glow[..., None] * np.array([0.45, 0.25, 0.08])
    clouds = fbm((h, w), seed, 2.6, stretch=(0.5, 2.0))
    band = np.exp(-(((yy - 0.28) / 0.12) ** 2))
    img_arr = img_arr * (1 - (np.clip(clouds - 0.5, 0, 1) * band)[..., None] * 0.5)
    img = to_image(np.clip(img_arr, 0, 1)).convert("RGBA")
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(seed + 1)
    # The ruined skyline: blocks of flats with broken tops and dark windows.
    if city:
        x = 0
        base = int(h * 0.62)
        while x < w:
            bw = int(rng.uniform(0.05, 0.11) * w)
            bh = int(rng.uniform(0.12, 0.3) * h)
            top = base - bh
            pts = [(x, base), (x, top + int(rng.uniform(0, 0.05) * h))]
            for k in range(1, 4):
                pts.append((x + bw * k // 4, top + int(rng.uniform(0, 0.08) * h)))
            pts += [(x + bw, top + int(rng.uniform(0, 0.05) * h)), (x + bw, base)]
            d.polygon(pts, fill=(38, 34, 40, 255))
            for wy in range(top + 14, base - 10, 22):
                for wx in range(x + 8, x + bw - 10, 18):
                    if rng.uniform() < 0.35:
                        d.rectangle([wx, wy, wx + 7, wy + 10], fill=(24, 22, 26, 255))
                    elif rng.uniform() < 0.05:
                        d.rectangle([wx, wy, wx + 7, wy + 10], fill=(200, 120, 50, 255))
            x += bw + int(rng.uniform(0, 0.03) * w)
    # Hills.
    for k, (level, colour) in enumerate(hills):
        pts = [(0, h)]
        ridge = fbm((1, 512), seed + 10 + k, 2.2)[0]
        for i in range(0, w + 1, 8):
            pts.append((i, int(h * (level - 0.08 * ridge[i * 511 // w]))))
        pts.append((w, h))
        d.polygon(pts, fill=colour)
    # Sandbags along the bottom.
    y0 = int(h * 0.86)
    bag_w, bag_h = int(w * 0.06), int(h * 0.045)
    for row in range(3):
        off = (row % 2) * bag_w // 2
        for i in range(-1, w // bag_w + 2):
            x0 = i * bag_w + off
            yb = y0 + row * int(bag_h * 0.8)
            shade = int(rng.uniform(60, 80))
            d.rounded_rectangle([x0, yb, x0 + bag_w - 3, yb + bag_h], bag_h // 2, fill=(shade, shade - 8, shade - 24, 255),
                                outline=(30, 26, 20, 255), width=2)
    if wire:
        for i in range(0, w, 24):
            d.line([(i, int(h * 0.8)), (i + 24, int(h * 0.8) + (6 if (i // 24) % 2 else -6))], fill=(20, 20, 20, 255), width=2)
            d.line([(i + 12, int(h * 0.8) - 8), (i + 12, int(h * 0.8) + 8)], fill=(20, 20, 20, 255), width=2)
    # A darker band where titles sit, for contrast.
    return img


# ---- guns ---------------------------------------------------------------------------------
#
# Each gun is a list of parts along +Z (forward), Y up, in metres, centred on the grip:
#   (shape, z0, z1, y0, y1, width, colour)   shape "box" or "tube" (a cylinder along Z)
# The shop picture is the side view of the same parts.

STEEL = (0.27, 0.28, 0.31)
DARK = (0.15, 0.15, 0.16)
WOOD = (0.42, 0.26, 0.14)
TAN = (0.62, 0.54, 0.38)
OLIVE = (0.32, 0.35, 0.22)
GREY = (0.38, 0.4, 0.42)
FINISHES = [STEEL, TAN, OLIVE, GREY, WOOD]


def rifle(finish, long_barrel=0.0, stock="solid", mag="curved"):
    p = [
        ("box", -0.12, 0.3, -0.02, 0.07, 0.06, finish),       # receiver
        ("tube", 0.3, 0.62 + long_barrel, 0.01, 0.04, 0.03, DARK),  # barrel
        ("box", 0.3, 0.52, -0.02, 0.06, 0.065, finish),       # handguard
        ("box", 0.6 + long_barrel, 0.66 + long_barrel, 0.0, 0.05, 0.04, DARK),  # muzzle brake
        ("box", -0.06, 0.0, -0.16, -0.02, 0.04, DARK),        # grip
        ("box", 0.26, 0.28, 0.07, 0.11, 0.015, DARK),         # front sight
    ]
    if mag == "curved":
        p += [("box", 0.06, 0.14, -0.2, -0.02, 0.03, DARK), ("box", 0.09, 0.17, -0.28, -0.18, 0.03, DARK)]
    else:
        p += [("box", 0.06, 0.15, -0.22, -0.02, 0.035, DARK)]
    if stock == "solid":
        p += [("box", -0.42, -0.12, -0.06, 0.05, 0.05, finish), ("box", -0.45, -0.41, -0.1, 0.06, 0.05, DARK)]
    else:  # a folding skeleton stock
        p += [("box", -0.4, -0.12, 0.03, 0.05, 0.02, DARK), ("box", -0.4, -0.12, -0.06, -0.04, 0.02, DARK),
              ("box", -0.42, -0.38, -0.08, 0.06, 0.03, DARK)]
    return p


def smg(finish):
    return [
        ("box", -0.08, 0.22, -0.02, 0.07, 0.055, finish),
        ("tube", 0.22, 0.36, 0.01, 0.04, 0.03, DARK),
        ("box", -0.04, 0.02, -0.15, -0.02, 0.04, DARK),
        ("box", 0.06, 0.12, -0.3, -0.02, 0.03, DARK),
        ("box", -0.32, -0.08, 0.02, 0.04, 0.02, DARK),
        ("box", -0.34, -0.3, -0.05, 0.04, 0.03, DARK),
        ("box", 0.0, 0.16, 0.07, 0.09, 0.02, DARK),
    ]


def shotgun(finish):
    return [
        ("box", -0.1, 0.18, -0.02, 0.07, 0.06, finish),
        ("tube", 0.18, 0.72, 0.02, 0.06, 0.04, DARK),
        ("tube", 0.18, 0.62, -0.03, 0.01, 0.035, DARK),      # magazine tube
        ("box", 0.3, 0.46, -0.05, 0.03, 0.06, WOOD),          # pump
        ("box", -0.05, 0.01, -0.14, -0.02, 0.04, DARK),
        ("box", -0.46, -0.1, -0.09, 0.05, 0.05, WOOD),
    ]


def machine_gun(finish):
    p = rifle(finish, 0.12, "solid", "box")
    p += [("box", -0.02, 0.16, -0.18, -0.02, 0.12, DARK),     # ammunition box
          ("box", 0.58, 0.6, -0.2, 0.01, 0.015, DARK), ("box", 0.5, 0.66, -0.22, -0.2, 0.015, DARK)]  # bipod
    return p


def sniper(finish, length=0.3):
    p = rifle(finish, length, "solid", "box")
    p += [
        ("tube", -0.08, 0.26, 0.1, 0.16, 0.05, DARK),         # scope
        ("tube", -0.12, -0.06, 0.09, 0.17, 0.06, DARK),       # eyepiece
        ("tube", 0.22, 0.3, 0.085, 0.175, 0.07, DARK),        # objective
        ("box", 0.0, 0.03, 0.07, 0.1, 0.03, DARK), ("box", 0.16, 0.19, 0.07, 0.1, 0.03, DARK),  # mounts
        ("box", -0.46, -0.3, 0.05, 0.09, 0.04, finish),       # cheek rest
    ]
    return p


def gun_parts(index):
    kind = index % 4
    finish = FINISHES[(index // 4) % len(FINISHES)]
    grade = index // 4
    if kind == 0:
        return rifle(finish, 0.04 * grade, "solid" if grade % 2 == 0 else "folding", "curved")
    if kind == 1:
        return smg(finish) if grade % 2 == 0 else machine_gun(finish)
    if kind == 2:
        return shotgun(finish) if grade % 2 == 0 else rifle(finish, 0.1, "folding", "box")
    return sniper(finish, 0.25 + 0.05 * grade)


GUNS = {i: gun_parts(i) for i in range(20)}


def gun_picture(parts, w=512, h=256):
    """The side view of a gun, fitted to the picture with a margin, lit from above."""
    z0 = min(p[1] for p in parts)
    z1 = max(p[2] for p in parts)
    y0 = min(p[3] for p in parts)
    y1 = max(p[4] for p in parts)
    scale = min((w * 0.9) / (z1 - z0), (h * 0.8) / (y1 - y0))
    cx, cy = w / 2 - (z0 + z1) / 2 * scale, h / 2 + (y0 + y1) / 2 * scale
    s = 2
    img = rgba((w * s, h * s))
    d = ImageDraw.Draw(img)
    order = sorted(parts, key=lambda p: -p[5])  # wide parts behind narrow ones
    for shape, a, b, lo, hi, width, colour in order:
        box = [(cx + a * scale) * s, (cy - hi * scale) * s, (cx + b * scale) * s, (cy - lo * scale) * s]
        c = tuple(int(v * 255) for v in colour)
        light = tuple(min(255, int(v * 255 * 1.6 + 20)) for v in colour)
        edge = tuple(int(v * 255 * 0.5) for v in colour)
        r = (hi - lo) * scale * s * (0.5 if shape == "tube" else 0.12)
        d.rounded_rectangle(box, r, fill=c, outline=edge, width=s * 2)
        hl = [box[0] + s * 3, box[1] + s * 3, box[2] - s * 3, box[1] + (box[3] - box[1]) * 0.3]
        if hl[3] > hl[1] + s and hl[2] > hl[0] + s:
            d.rounded_rectangle(hl, r * 0.5, fill=light + (110,))
    img = img.resize((w, h), Image.LANCZOS)
    shadow = rgba((w, h))
    shadow.paste((0, 0, 0, 140), (0, 0), img.split()[3])
    out = rgba((w, h))
    out.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(6)), (6, 8))
    out.alpha_composite(img)
    return out


def gun_model(parts):
    out = []
    for shape, a, b, lo, hi, width, colour in parts:
        part = {
            "shape": "box" if shape == "box" else "cylinder",
            "position": [0, round((lo + hi) / 2, 4), round((a + b) / 2, 4)],
            "color": [round(c, 3) for c in colour] + [1],
        }
        if shape == "box":
            part["scale"] = [round(width, 4), round(hi - lo, 4), round(b - a, 4)]
        else:  # the engine's cylinder stands on Y, 2 high and 1 across: laid along Z
            part["rotation"] = [90, 0, 0]
            part["scale"] = [round(hi - lo, 4), round((b - a) / 2, 4), round(hi - lo, 4)]
        out.append(part)
    return {"parts": out}


# ---- the list of pictures ---------------------------------------------------------------


def sprites():
    """File name (below content/sprites) -> picture."""
    s = {}
    s["UISprite.png"] = Image.new("RGBA", (32, 32), (255, 255, 255, 255))
    s["Background.png"] = bar(256, 32, [(40, 44, 48), (70, 76, 82)], 14, (15, 15, 18, 255))
    s["Knob.png"] = disc(64, (225, 205, 150, 255), (60, 55, 40, 255), 5)
    s["Button.png"] = plate(256, 96, (205, 190, 150, 255), (70, 62, 44, 255), 14, seed=1)
    s["Panel.png"] = plate(256, 256, (120, 128, 120, 255), (40, 44, 40, 255), 10, seed=2)
    s["Popup.png"] = plate(800, 480, (30, 36, 34, 250), (150, 140, 100, 255), 18, seed=3)
    s["Round.png"] = disc(128, (20, 24, 22, 170), (230, 225, 200, 255), 6)
    s["Joystick_Base.png"] = ring(256, 10, (255, 255, 255, 160))
    s["Joystick_Knob.png"] = disc(128, (230, 230, 230, 150), (255, 255, 255, 220), 6)
    s["Touchpad.png"] = ring(64, 4, (255, 255, 255, 120))
    s["Crosshair.png"] = crosshair(64)
    part = Image.new("RGBA", (8, 32), (255, 255, 255, 255))
    ImageDraw.Draw(part).rectangle([0, 0, 7, 31], outline=(0, 0, 0, 140))
    s["Crosshair_Part.png"] = part
    s["HealthBar.png"] = bar(256, 32, [(25, 25, 28), (45, 45, 50)], 8, (10, 10, 10, 255))
    s["HealthBar_Fill.png"] = bar(256, 32, [(235, 235, 235), (255, 255, 255)], 8)  # the image's colour tints it
    s["Ring.png"] = ring(128, 12)
    s["ProgressBar.png"] = bar(512, 32, [(200, 150, 40), (250, 210, 90)], 12, (30, 25, 10, 255))
    s["Grenade.png"] = grenade_icon(128)
    s["Coin.png"] = coin(64)
    s["Star.png"] = star(64)
    s["Lock.png"] = lock_veil(380, 240)
    s["Unlock.png"] = unlock_badge(96)
    s["Levelcomplete.png"] = banner(640, 128, "MISSION COMPLETE", (40, 110, 50, 255), (220, 200, 120, 255),
                                    (255, 240, 190, 255))
    s["Levelfailed.png"] = banner(640, 128, "MISSION FAILED", (120, 25, 25, 255), (40, 30, 30, 255),
                                  (255, 225, 215, 255))
    s["Bloodscreen.png"] = blood_screen(320, 180)
    s["Vignette.png"] = vignette(320, 180)
    hills = [(0.7, (34, 36, 30, 255)), (0.78, (24, 26, 22, 255))]
    s["Menu_Bg.jpg"] = scene_background(1280, 720, 101, (0.10, 0.12, 0.22), (0.55, 0.30, 0.18), (0.7, 0.6), hills)
    s["Levels_Bg.jpg"] = scene_background(1280, 720, 102, (0.06, 0.10, 0.16), (0.30, 0.34, 0.38), (0.25, 0.55), hills)
    s["Upgrade_Bg.jpg"] = scene_background(1280, 720, 103, (0.12, 0.10, 0.08), (0.36, 0.28, 0.18), (0.5, 0.7), hills,
                                           city=False)
    s["Loading_Bg.jpg"] = scene_background(1280, 720, 104, (0.05, 0.05, 0.08), (0.40, 0.22, 0.12), (0.8, 0.62), hills)
    for i, parts in GUNS.items():
        s["Gun_%d.png" % i] = gun_picture(parts)
    return s


# ---- soldiers and props ------------------------------------------------------------------
#
# Parts as (shape, position, rotation, scale, colour). A soldier is made of one model per
# bone part of the soldier templates, in that part's own space, so that the ragdoll moves
# them. Cloth is white: it takes the part's material colour (the uniform of the template,
# chosen by the game); gear, skin and boots carry their own colours and are darkened or
# tinted only a little by it.


def part(shape, pos, scale, colour, rot=(0, 0, 0)):
    return {"shape": shape, "position": [round(v, 4) for v in pos], "rotation": list(rot),
            "scale": [round(v, 4) for v in scale], "color": [round(c, 3) for c in colour] + [1]}


CLOTH = (1, 1, 1)
GEAR = (0.55, 0.55, 0.5)
BOOT = (0.12, 0.11, 0.1)
SKIN = (0.86, 0.68, 0.54)
HELMET = (0.36, 0.4, 0.27)
GLOVE = (0.18, 0.17, 0.15)


def soldier_torso():
    # In the chest's space: shoulders at +0.2, the belt at -0.32, the pelvis below it.
    return [
        part("capsule", (0, 0.0, 0), (0.4, 0.2, 0.24), CLOTH),               # chest
        part("box", (0, -0.02, 0.0), (0.42, 0.34, 0.27), GEAR),             # vest
        part("box", (-0.1, -0.1, 0.14), (0.08, 0.1, 0.05), GEAR),           # pouches
        part("box", (0.0, -0.1, 0.14), (0.08, 0.1, 0.05), GEAR),
        part("box", (0.1, -0.1, 0.14), (0.08, 0.1, 0.05), GEAR),
        part("box", (0, -0.3, 0), (0.36, 0.16, 0.22), CLOTH),               # waist
        part("box", (0, -0.37, 0), (0.38, 0.05, 0.24), BOOT),               # belt
        part("box", (0, -0.46, 0), (0.34, 0.16, 0.21), CLOTH),              # pelvis
        part("sphere", (-0.22, 0.14, 0), (0.16, 0.14, 0.16), CLOTH),        # shoulders
        part("sphere", (0.22, 0.14, 0), (0.16, 0.14, 0.16), CLOTH),
        part("cylinder", (0, 0.24, 0), (0.1, 0.04, 0.1), SKIN),             # neck
        part("box", (0, 0.02, -0.16), (0.3, 0.32, 0.1), GEAR),              # backpack
    ]


def soldier_head():
    # In the head's space (its centre): a helmet with a brim and a strap.
    return [
        part("sphere", (0, -0.01, 0.01), (0.2, 0.24, 0.22), SKIN),          # head
        part("box", (0, -0.02, 0.11), (0.04, 0.05, 0.04), SKIN),            # nose
        part("sphere", (0, 0.05, 0), (0.27, 0.2, 0.29), HELMET),            # helmet
        part("cylinder", (0, 0.03, 0), (0.29, 0.015, 0.31), HELMET),        # brim
        part("box", (0, 0.06, 0.125), (0.16, 0.04, 0.03), BOOT),            # goggles
        part("box", (0.1, -0.06, 0.02), (0.015, 0.12, 0.02), BOOT),         # strap
        part("box", (-0.1, -0.06, 0.02), (0.015, 0.12, 0.02), BOOT),
    ]


def soldier_arm():
    # In the sleeve's space: the shoulder at +0.28, the elbow at 0, the hand at -0.3.
    return [
        part("capsule", (0, 0.14, 0), (0.12, 0.13, 0.12), CLOTH),           # upper arm
        part("capsule", (0, -0.13, 0.02), (0.1, 0.12, 0.1), CLOTH),         # forearm
        part("sphere", (0, -0.02, 0), (0.12, 0.1, 0.12), CLOTH),            # elbow
        part("cylinder", (0, 0.2, 0), (0.13, 0.04, 0.13), GEAR),            # arm band
        part("sphere", (0, -0.31, 0.03), (0.09, 0.11, 0.07), GLOVE),        # hand
    ]


def soldier_leg():
    # In the trouser's space: the hip at +0.4, the knee at 0, the sole at -0.45.
    return [
        part("capsule", (0, 0.2, 0), (0.17, 0.17, 0.17), CLOTH),            # thigh
        part("capsule", (0, -0.19, 0), (0.13, 0.16, 0.13), CLOTH),          # shin
        part("box", (0, 0.0, 0.07), (0.12, 0.1, 0.05), GEAR),               # knee pad
        part("box", (0.09, 0.15, 0), (0.04, 0.12, 0.1), GEAR),              # thigh pocket
        part("box", (0, -0.38, 0.01), (0.13, 0.12, 0.15), BOOT),            # boot
        part("box", (0, -0.43, 0.05), (0.13, 0.05, 0.28), BOOT),            # sole
    ]


def sandbags():
    """A wall of sandbags filling the unit box: the object's scale sets its size."""
    out = []
    rows = 3
    rng = np.random.default_rng(5)
    for r in range(rows):
        n = 5 if r % 2 == 0 else 4
        y = -0.5 + (r + 0.5) / rows
        for i in range(n):
            x = -0.5 + (i + (0.5 if r % 2 == 0 else 1.0)) / 5
            shade = float(rng.uniform(0.85, 1.05))
            out.append(part("capsule", (x, y, 0), (0.4, 0.11, 0.95 / rows * 2.2), (0.78 * shade, 0.7 * shade, 0.52 * shade),
                            (0, 0, 90)))
    return out


def crate():
    wood = (0.55, 0.4, 0.22)
    dark = (0.35, 0.25, 0.14)
    out = [part("box", (0, 0, 0), (0.96, 0.96, 0.96), wood)]
    for a in (-0.47, 0.47):  # edge boards
        for b in (-0.47, 0.47):
            out.append(part("box", (a, 0, b), (0.08, 1.0, 0.08), dark))
            out.append(part("box", (a, b, 0), (0.08, 0.08, 1.0), dark))
            out.append(part("box", (0, a, b), (1.0, 0.08, 0.08), dark))
    return out


def barrel():
    red = (0.62, 0.14, 0.1)
    return [part("cylinder", (0, 0, 0), (0.9, 0.5, 0.9), red),
            part("cylinder", (0, 0.3, 0), (0.93, 0.03, 0.93), (0.4, 0.1, 0.08)),
            part("cylinder", (0, -0.3, 0), (0.93, 0.03, 0.93), (0.4, 0.1, 0.08)),
            part("cylinder", (0.22, 0.5, 0.1), (0.12, 0.02, 0.12), GEAR)]


def mine():
    return [part("cylinder", (0, 0.04, 0), (0.32, 0.04, 0.32), (0.3, 0.33, 0.22)),
            part("cylinder", (0, 0.09, 0), (0.12, 0.02, 0.12), (0.2, 0.2, 0.2))]


def ruin():
    """A shelled house front in the unit box: walls with window holes and a broken top."""
    wall = (0.72, 0.68, 0.62)
    out = []
    for i in range(5):
        x = -0.5 + (i + 0.5) / 5
        top = [1.0, 0.82, 0.9, 0.6, 0.74][i]
        # columns between the windows, and the wall below and above them
        out.append(part("box", (x - 0.07, -0.5 + top / 2, 0), (0.06, top, 1.0), wall))
        out.append(part("box", (x + 0.07, -0.5 + top * 0.45, 0), (0.06, top * 0.9, 1.0), wall))
        out.append(part("box", (x, -0.5 + 0.18, 0), (0.08, 0.36, 1.0), wall))
        if top > 0.7:
            out.append(part("box", (x, -0.5 + top - 0.09, 0), (0.08, 0.18, 1.0), wall))
    for i in range(7):  # rubble at its foot
        out.append(part("box", (-0.45 + i * 0.15, -0.47, 0.6), (0.12, 0.06, 0.2), (0.55, 0.52, 0.48), (0, 30 * i, 10)))
    return out


def truck():
    body = (1, 1, 1)
    out = [part("box", (0, 0.75, -0.4), (2.0, 0.9, 3.2), body),                 # cargo bed
           part("box", (0, 1.2, 1.8), (2.0, 1.4, 1.3), body),                   # cab
           part("box", (0, 1.45, 2.46), (1.8, 0.55, 0.04), (0.3, 0.45, 0.55)),  # windscreen
           part("box", (0, 0.7, 2.7), (1.9, 0.6, 0.5), body),                   # bonnet
           part("box", (0, 1.7, -0.4), (2.0, 0.06, 3.2), (0.55, 0.55, 0.45))]   # canvas top
    for z in (-1.3, 0.3, 2.2):
        for x in (-1.0, 1.0):
            out.append(part("cylinder", (x, 0.45, z), (0.9, 0.15, 0.9), BOOT, (0, 0, 90)))
    return out


def helicopter():
    """The helicopter's body, skids and mast; its rotor blades are a part of their own in the
    helicopter template, which turns them."""
    body = (1, 1, 1)
    out = [part("capsule", (0, 1.4, 0.3), (1.6, 1.7, 1.5), body, (90, 0, 0)),
           part("sphere", (0, 1.5, 2.0), (1.3, 1.1, 1.2), (0.3, 0.45, 0.55)),
           part("cylinder", (0, 1.7, -3.0), (0.35, 1.6, 0.35), body, (90, 0, 0)),
           part("box", (0, 2.3, -4.5), (0.1, 1.2, 0.7), body),
           part("cylinder", (0, 2.6, 0.3), (0.2, 0.3, 0.2), GEAR),  # the mast: the blades turn apart
           part("box", (-0.8, 0.1, 0.3), (0.08, 0.08, 3.0), BOOT),
           part("box", (0.8, 0.1, 0.3), (0.08, 0.08, 3.0), BOOT),
           part("cylinder", (-0.9, 1.0, 1.5), (0.12, 0.5, 0.12), GEAR, (90, 0, 0)),
           part("cylinder", (0.9, 1.0, 1.5), (0.12, 0.5, 0.12), GEAR, (90, 0, 0))]
    return out


def aircraft():
    """The drone's body, tail and wings (parts that break apart at its crash) and the
    bomber; each faces +z."""
    body = (1, 1, 1)
    drone_body = [part("box", (0, 0, 0), (0.7, 0.3, 1.2), body),
                  part("sphere", (0, 0.05, 0.55), (0.5, 0.3, 0.4), (0.3, 0.45, 0.55)),
                  part("cylinder", (-0.3, -0.25, 0.55), (0.06, 0.25, 0.06), GEAR, (90, 0, 0)),
                  part("cylinder", (0.3, -0.25, 0.55), (0.06, 0.25, 0.06), GEAR, (90, 0, 0))]
    drone_tail = [part("cylinder", (0, 0, 0), (0.15, 0.5, 0.15), body, (90, 0, 0)),
                  part("box", (0, 0.2, -0.45), (0.04, 0.35, 0.25), body)]
    drone_wings = [part("box", (0, 0, 0), (2.4, 0.05, 0.4), body),
                   part("box", (-0.9, 0.03, 0), (0.06, 0.06, 1.1), GEAR),
                   part("box", (0.9, 0.03, 0), (0.06, 0.06, 1.1), GEAR)]
    bomber = [part("capsule", (0, 0, 0), (1.5, 4.5, 1.5), body, (90, 0, 0)),
              part("sphere", (0, 0.25, 3.6), (1.0, 0.7, 1.2), (0.3, 0.45, 0.55)),
              part("box", (0, 0.2, 0.5), (13, 0.22, 2.0), body),
              part("box", (0, 0.6, -4.0), (4.5, 0.15, 1.0), body),
              part("box", (0, 1.2, -4.0), (0.15, 1.4, 1.0), body)]
    for x in (-3.2, 3.2):
        bomber.append(part("cylinder", (x, -0.1, 1.4), (0.6, 0.9, 0.6), GEAR, (90, 0, 0)))
    return {"Drone_Body": drone_body, "Drone_Tail": drone_tail, "Drone_Wings": drone_wings, "Bomber": bomber}


# ---- the third-person town and its soldiers ----------------------------------------------
#
# The street's props fill the unit box (the object's scale sets the size, as the level's
# colliders have it); the soldiers' limbs hang from their joints (the model's origin is the
# hip or the shoulder), so that turning the part swings the limb.


def shifted(parts, dy):
    out = []
    for p in parts:
        q = dict(p)
        q["position"] = [p["position"][0], round(p["position"][1] + dy, 4), p["position"][2]]
        out.append(q)
    return out


def trooper_leg():
    return shifted(soldier_leg(), -0.4)


def trooper_arm():
    return shifted(soldier_arm(), -0.28)


def trooper_torso_heavy():
    """The gunner's chest: a heavier vest with shoulder plates and a belt of rounds across it."""
    brass = (0.7, 0.55, 0.25)
    out = soldier_torso()
    out += [part("box", (-0.22, 0.16, 0), (0.18, 0.06, 0.2), GEAR, (0, 0, 15)),
            part("box", (0.22, 0.16, 0), (0.18, 0.06, 0.2), GEAR, (0, 0, -15)),
            part("box", (0, -0.02, 0.15), (0.6, 0.07, 0.04), BOOT, (0, 0, 40))]
    for i in range(6):
        t = -0.2 + i * 0.08
        out.append(part("box", (t, -0.02 - t * 0.84, 0.175), (0.03, 0.06, 0.03), brass, (0, 0, 40)))
    return out


def trooper_torso_grenadier():
    """The grenadier's chest: grenades hung on the vest, a satchel at the hip."""
    out = soldier_torso()
    for x in (-0.12, -0.04, 0.04, 0.12):
        out.append(part("sphere", (x, 0.06, 0.15), (0.06, 0.075, 0.06), (0.3, 0.34, 0.22)))
        out.append(part("box", (x, 0.105, 0.15), (0.02, 0.02, 0.02), GEAR))
    out.append(part("box", (0.2, -0.36, 0.05), (0.08, 0.16, 0.2), (0.4, 0.34, 0.24)))
    return out


def trooper_head_heavy():
    """The gunner's head: a deeper helmet with a face guard."""
    return [
        part("sphere", (0, -0.01, 0.01), (0.2, 0.24, 0.22), SKIN),
        part("sphere", (0, 0.04, 0), (0.29, 0.24, 0.31), (0.22, 0.23, 0.24)),
        part("cylinder", (0, 0.0, 0), (0.31, 0.02, 0.33), (0.22, 0.23, 0.24)),
        part("box", (0, -0.06, 0.12), (0.18, 0.08, 0.03), BOOT),
        part("box", (0, 0.05, 0.14), (0.2, 0.05, 0.02), (0.25, 0.35, 0.4)),
    ]


def trooper_head_cap():
    """The grenadier's head: a soft cap with a peak, a scarf round the neck."""
    return [
        part("sphere", (0, -0.01, 0.01), (0.2, 0.24, 0.22), SKIN),
        part("box", (0, -0.02, 0.11), (0.04, 0.05, 0.04), SKIN),
        part("cylinder", (0, 0.09, 0), (0.23, 0.05, 0.24), (0.4, 0.36, 0.26)),
        part("sphere", (0, 0.1, 0), (0.23, 0.1, 0.24), (0.4, 0.36, 0.26)),
        part("box", (0, 0.055, 0.14), (0.16, 0.015, 0.08), (0.3, 0.27, 0.2)),
        part("cylinder", (0, -0.12, 0), (0.17, 0.04, 0.17), (0.55, 0.2, 0.15)),
    ]


def car_wreck():
    """A burnt-out car's body and wheels in the unit box (1.8 x 1.4 x 4.2 in the street)."""
    burnt = (1, 1, 1)
    soot = (0.12, 0.11, 0.1)
    out = [part("box", (0, 0.02, 0), (1.0, 0.42, 1.0), burnt),                 # body
           part("box", (0, 0.26, 0.33), (0.96, 0.1, 0.32), burnt, (-4, 0, 0)),  # bonnet, buckled
           part("box", (0, 0.24, -0.36), (0.96, 0.08, 0.26), burnt),           # boot lid
           part("box", (0, -0.12, 0.5), (0.98, 0.12, 0.03), soot),             # bumpers
           part("box", (0, -0.12, -0.5), (0.98, 0.12, 0.03), soot),
           part("box", (-0.3, 0.1, 0.505), (0.2, 0.08, 0.01), (0.7, 0.68, 0.6)),  # lamps
           part("box", (0.3, 0.1, 0.505), (0.2, 0.08, 0.01), (0.7, 0.68, 0.6)),
           part("box", (0, 0.0, 0), (1.01, 0.06, 0.8), soot)]                  # scorch stripe
    for z in (-0.32, 0.32):
        for x in (-0.46, 0.46):
            out.append(part("cylinder", (x, -0.28, z), (0.46, 0.07, 0.17), BOOT, (0, 0, 90)))
            out.append(part("cylinder", (x * 1.02, -0.28, z), (0.2, 0.075, 0.08), GEAR, (0, 0, 90)))
    return out


def car_cabin():
    """The car's roof on its pillars with the windows blown out, in the unit box."""
    burnt = (1, 1, 1)
    out = [part("box", (0, 0.42, -0.02), (0.96, 0.16, 0.8), burnt)]
    for x in (-0.45, 0.45):
        for z, lean in ((0.46, 30), (-0.46, -25), (0.0, 0)):
            out.append(part("box", (x, -0.08, z * 0.95), (0.07, 0.9, 0.07), burnt, (lean, 0, 0)))
    out.append(part("box", (0, -0.42, 0), (0.9, 0.12, 0.9), (0.1, 0.09, 0.08)))  # the burnt seats
    out.append(part("box", (0.1, -0.15, 0.3), (0.5, 0.3, 0.06), (0.08, 0.08, 0.08)))
    return out


def cover_wall():
    """A cast concrete barrier in the unit box: a wide foot, sloping sides, a cap, bare rebar."""
    con = (1, 1, 1)
    out = [part("box", (0, -0.35, 0), (1.0, 0.3, 1.0), con),
           part("box", (0, 0.05, 0), (0.98, 0.55, 0.6), con),
           part("box", (0, 0.4, 0), (0.96, 0.2, 0.42), con),
           part("box", (0.38, 0.47, 0.05), (0.22, 0.08, 0.3), con, (0, 0, 20))]
    for x in (-0.2, 0.1, 0.3):
        out.append(part("cylinder", (x, 0.55, 0.0), (0.015, 0.1, 0.04), (0.35, 0.2, 0.12), (10, 0, 15)))
    return out


TOWN_MODELS = {
    "Trooper_Leg": trooper_leg,
    "Trooper_Arm": trooper_arm,
    "Trooper_Torso_Heavy": trooper_torso_heavy,
    "Trooper_Torso_Grenadier": trooper_torso_grenadier,
    "Trooper_Head_Heavy": trooper_head_heavy,
    "Trooper_Head_Cap": trooper_head_cap,
    "Car_Wreck": car_wreck,
    "Car_Cabin": car_cabin,
    "Cover_Wall": cover_wall,
}


PROPS = {
    "Soldier_Torso": soldier_torso,
    "Soldier_Head": soldier_head,
    "Soldier_Arm": soldier_arm,
    "Soldier_Leg": soldier_leg,
    "Sandbags": sandbags,
    "Crate": crate,
    "Barrel": barrel,
    "Mine": mine,
    "Ruin": ruin,
    "Truck": truck,
    "Helicopter": helicopter,
}


# ---- ground vehicles: the enemy tank and gun truck ------------------------------------------

TRACK_FRAMES = 4  # the frames of a track's animation; one tread pitch over all of them
OLIVE_DRAB = (0.33, 0.36, 0.24)
DARK_STEEL = (0.2, 0.21, 0.2)


def track_frame(k):
    """Frame k of a tank track: treads across the belt (rows run along the track), moved on
    by a quarter of their pitch from one frame to the next."""
    h, w, pitch = 64, 32, 16
    rows = (np.arange(h)[:, None] + k * pitch // TRACK_FRAMES) % pitch
    tread = (rows < 6).astype(np.float64)
    cols = np.arange(w)[None, :]
    guide = ((cols > w // 2 - 3) & (cols < w // 2 + 2)).astype(np.float64)
    v = 0.13 + 0.16 * tread + 0.06 * guide + 0.03 * fbm((h, w), 120, 0.8)
    return np.stack([v, v * 0.98, v * 0.93], -1)


def track_textures():
    return {"textures/track_%d.png" % k: to_image(np.clip(track_frame(k), 0, 1)) for k in range(TRACK_FRAMES)}


def tank_hull():
    # The hull between the tracks, in the tank's space (front +Z); the tracks are parts of
    # their own in the tank template, which animates them.
    return [part("box", (0, 0.75, 0), (2.2, 0.6, 5.0), OLIVE_DRAB),
            part("box", (0, 0.6, 2.55), (2.2, 0.4, 0.3), OLIVE_DRAB, (30, 0, 0)),
            part("box", (0, 1.1, -2.2), (1.6, 0.2, 0.5), DARK_STEEL),
            part("box", (-1.35, 1.0, 0), (0.55, 0.08, 5.2), OLIVE_DRAB),
            part("box", (1.35, 1.0, 0), (0.55, 0.08, 5.2), OLIVE_DRAB)]


def tank_turret():
    # In the turret's space: the gun points along +Z.
    return [part("box", (0, 0.35, -0.2), (1.9, 0.7, 2.4), OLIVE_DRAB),
            part("cylinder", (0, 0.35, 1.9), (0.18, 1.0, 0.18), DARK_STEEL, (90, 0, 0)),
            part("cylinder", (0, 0.35, 2.95), (0.24, 0.1, 0.24), DARK_STEEL, (90, 0, 0)),
            part("cylinder", (0.5, 0.8, -0.6), (0.55, 0.1, 0.55), OLIVE_DRAB),
            part("box", (-0.6, 0.75, -1.2), (0.3, 0.1, 0.5), DARK_STEEL)]


def gun_truck():
    # The truck without its wheels (they turn apart), front +Z.
    body = (0.42, 0.4, 0.3)
    return [part("box", (0, 0.95, -0.8), (2.0, 0.5, 3.0), body),                 # bed
            part("box", (0, 1.3, 1.5), (2.0, 1.2, 1.4), body),                   # cab
            part("box", (0, 1.55, 2.21), (1.8, 0.5, 0.04), (0.3, 0.45, 0.55)),  # windscreen
            part("box", (0, 0.95, 2.6), (1.9, 0.6, 0.8), body),                  # bonnet
            part("box", (0, 0.6, 0.2), (1.6, 0.2, 5.4), DARK_STEEL)]             # chassis


def truck_gun():
    # The mounted gun on its post, in the gun's space: the barrel along +Z.
    return [part("cylinder", (0, -0.25, 0), (0.16, 0.25, 0.16), DARK_STEEL),
            part("box", (0, 0, 0), (0.25, 0.25, 0.7), DARK_STEEL),
            part("cylinder", (0, 0.02, 0.8), (0.07, 0.5, 0.07), DARK_STEEL, (90, 0, 0)),
            part("box", (0, 0.12, -0.1), (0.6, 0.4, 0.04), OLIVE_DRAB)]


def ground_vehicle_models():
    return {"Tank_Hull": tank_hull(), "Tank_Turret": tank_turret(), "GunTruck": gun_truck(), "TruckGun": truck_gun()}


def models():
    out = {"Gun_%d.json" % i: gun_model(parts) for i, parts in GUNS.items()}
    for name, make in list(PROPS.items()) + list(TOWN_MODELS.items()):
        out[name + ".json"] = {"parts": make()}
    out.update({name + ".json": {"parts": parts} for name, parts in ground_vehicle_models().items()})
    out.update({name + ".json": {"parts": parts} for name, parts in aircraft().items()})
    return out


# ---- writing and checking ---------------------------------------------------------------


def encode(name, img):
    buf = io.BytesIO()
    if name.endswith(".jpg"):
        img.convert("RGB").save(buf, "JPEG", quality=88)
    else:
        img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def outputs():
    out = {}
    for name, make in TEXTURES.items():
        out["textures/" + name + ".png"] = to_image(np.clip(make(), 0, 1))
    out.update(track_textures())
    for name, img in sprites().items():
        out["sprites/" + name] = img
    for name, model in models().items():
        out["models/" + name] = json.dumps(model, indent=1) + "\n"
    return out


def same_picture(path, img):
    with Image.open(path) as stored:
        a = np.asarray(stored.convert("RGBA"), dtype=np.int32)
    mode = "RGB" if path.endswith(".jpg") else "RGBA"
    fresh = img.convert(mode)
    if path.endswith(".jpg"):  # compare what a reader sees: the decoded JPEG
        fresh = Image.open(io.BytesIO(encode(path, img)))
    b = np.asarray(fresh.convert("RGBA"), dtype=np.int32)
    return a.shape == b.shape and np.max(np.abs(a - b), initial=0) <= 3


def main():
    check = "--check" in sys.argv[1:]
    bad = []
    for rel, item in outputs().items():
        path = os.path.join(ROOT, rel)
        if check:
            if not os.path.exists(path):
                bad.append(rel + ": missing")
            elif isinstance(item, str):
                if open(path).read() != item:
                    bad.append(rel + ": differs from what this script makes (run it to update the file)")
            elif not same_picture(path, item):
                bad.append(rel + ": differs from what this script makes (run it to update the file)")
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(item, str):
            with open(path, "w") as f:
                f.write(item)
        else:
            with open(path, "wb") as f:
                f.write(encode(rel, item))
    for b in bad:
        print("make_art: " + b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
