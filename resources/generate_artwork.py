#!/usr/bin/env python3
"""Renders the pictures the app embeds into resources/images/.

Everything is procedural (PIL + numpy, fixed seeds), so re-running gives the
same files. Needs Debian's python3-pil and python3-numpy.
"""
import io
import os
import sys
import time

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")
FONT_DIRS = ["/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
             "/usr/share/fonts/truetype/dejavu"]
F32 = np.float32

# Key light comes from the upper left, in front of the subject.
LIGHT = np.array([-0.45, -0.62, 0.64], F32)
LIGHT /= np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0, 0, 1], F32)
HALF /= np.linalg.norm(HALF)


def font(size, bold=True):
    names = ["LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"] if bold else \
        ["LiberationSans-Regular.ttf", "DejaVuSans.ttf"]
    for d in FONT_DIRS:
        for n in names:
            p = os.path.join(d, n)
            if os.path.exists(p):
                return ImageFont.truetype(p, int(size))
    sys.exit("generate_artwork: no Liberation/DejaVu font found (apt-get install fonts-liberation2)")


# ---------------------------------------------------------------- numpy helpers

def _box(a, r, axis):
    r = int(r)
    if r <= 0:
        return a
    a = np.moveaxis(a, axis, 0)
    p = np.concatenate([np.repeat(a[:1], r + 1, 0), a, np.repeat(a[-1:], r, 0)])
    c = np.cumsum(p, axis=0, dtype=np.float64)
    out = ((c[2 * r + 1:] - c[:-2 * r - 1]) / (2 * r + 1)).astype(F32)
    return np.moveaxis(out, 0, axis)


def _gauss1d(a, sigma, axis):
    if sigma <= 0.05:
        return a
    if sigma < 3:
        n = int(np.ceil(3 * sigma))
        k = np.exp(-0.5 * (np.arange(-n, n + 1) / sigma) ** 2)
        k = (k / k.sum()).astype(F32)
        a = np.moveaxis(a, axis, 0)
        p = np.concatenate([np.repeat(a[:1], n, 0), a, np.repeat(a[-1:], n, 0)])
        out = np.zeros_like(a)
        for i, w in enumerate(k):
            out += w * p[i:i + a.shape[0]]
        return np.moveaxis(out, 0, axis)
    # three box passes approximate a gaussian closely enough for large radii
    r = int(round((np.sqrt(4 * sigma * sigma / 3 + 1) - 1) / 2))
    for _ in range(3):
        a = _box(a, r, axis)
    return a


def blur(a, sx, sy=None):
    sy = sx if sy is None else sy
    a = a.astype(F32)
    if a.ndim == 3:
        return np.stack([blur(a[..., i], sx, sy) for i in range(a.shape[2])], -1)
    return _gauss1d(_gauss1d(a, sx, 1), sy, 0)


def vmax(arrs):
    out = arrs[0]
    for a in arrs[1:]:
        out = np.maximum(out, a)
    return out


def norm01(a):
    a = a - a.mean()
    return a / (a.std() + 1e-6)


def smooth_noise(rng, h, w, cell):
    """Band-limited value noise (unit std) with features about `cell` px big."""
    cell = max(1, int(cell))
    gh, gw = h // cell + 4, w // cell + 4
    g = rng.standard_normal((gh, gw)).astype(F32)
    im = Image.fromarray(g, "F").resize((gw * cell, gh * cell), Image.BICUBIC)
    return norm01(np.asarray(im)[cell:cell + h, cell:cell + w])


def fbm(rng, h, w, cell, octaves=4, gain=0.55):
    out = np.zeros((h, w), F32)
    amp = 1.0
    for _ in range(octaves):
        out += amp * smooth_noise(rng, h, w, cell)
        cell = max(1, cell // 2)
        amp *= gain
    return norm01(out)


def brushed(rng, h, w, long_r, fine_r):
    """Horizontal brushing: noise smeared along x."""
    n = rng.standard_normal((h, w)).astype(F32)
    a = norm01(_box(_box(n, long_r, 1), long_r // 2, 1))
    b = norm01(_box(rng.standard_normal((h, w)).astype(F32), fine_r, 1))
    return a, b


def rrect_sdf(xx, yy, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx = np.abs(xx - cx) - hx
    qy = np.abs(yy - cy) - hy
    out = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r
    return out.astype(F32)


def cover(d):
    """Anti-aliased coverage from a signed distance."""
    return np.clip(0.5 - d, 0, 1).astype(F32)


def bevel(d, width):
    """Height of a rounded edge profile: 0 at the outline, `width` px high inside."""
    t = np.clip(-d / width, 0, 1)
    return (np.sqrt(1 - (1 - t) ** 2) * width).astype(F32)


def shade(h, gain=1.0):
    """Lambert term (1.0 on a flat face) and specular term for height field h."""
    gy, gx = np.gradient(h.astype(F32) * gain)
    inv = 1 / np.sqrt(gx * gx + gy * gy + 1)
    lam = (-gx * LIGHT[0] - gy * LIGHT[1] + LIGHT[2]) * inv / LIGHT[2]
    nh = np.clip((-gx * HALF[0] - gy * HALF[1] + HALF[2]) * inv, 0, 1)
    return lam.astype(F32), nh.astype(F32)


def over(img, col, alpha):
    col = np.asarray(col, F32)
    a = alpha[..., None]
    img *= 1 - a
    img += col * a
    return img


def mask_draw(shape, bbox, fn, ss=4):
    """Anti-aliased mask drawn by fn(draw, P, ss) inside bbox, P maps image coords."""
    h, w = shape
    x0, y0 = max(0, int(bbox[0])), max(0, int(bbox[1]))
    x1, y1 = min(w, int(np.ceil(bbox[2]))), min(h, int(np.ceil(bbox[3])))
    im = Image.new("L", ((x1 - x0) * ss, (y1 - y0) * ss), 0)
    fn(ImageDraw.Draw(im), lambda x, y: ((x - x0) * ss, (y - y0) * ss), ss)
    im = im.resize((x1 - x0, y1 - y0), Image.BOX)
    m = np.zeros(shape, F32)
    m[y0:y1, x0:x1] = np.asarray(im, F32) / 255
    return m


def text_mask(shape, text, size, cx, cy, tracking=0.0, bold=True):
    """Mask of `text` with its capitals centred on (cx, cy)."""
    f = font(size, bold)
    cap = f.getbbox("H")
    widths = [f.getlength(c) for c in text]
    total = sum(widths) + tracking * (len(text) - 1)
    im = Image.new("L", (shape[1], shape[0]), 0)
    dr = ImageDraw.Draw(im)
    x = cx - total / 2
    base = cy + (cap[3] - cap[1]) / 2
    for c, wc in zip(text, widths):
        dr.text((x, base), c, font=f, fill=255, anchor="ls")
        x += wc + tracking
    return np.asarray(im, F32) / 255


def screw(img, cx, cy, r, angle, tone=0.70, phillips=True):
    """Small domed screw head, lit like the rest of the scene, drawn in place."""
    pad = int(r + 6)
    y0, y1 = int(cy) - pad, int(cy) + pad + 1
    x0, x1 = int(cx) - pad, int(cx) + pad + 1
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(F32)
    dx, dy = xx - cx, yy - cy
    rho = np.hypot(dx, dy)
    h = 0.55 * r * np.sqrt(np.clip(1 - (rho / r) ** 2, 0, 1))
    ca, sa = np.cos(angle), np.sin(angle)
    u, v = dx * ca + dy * sa, -dx * sa + dy * ca
    sw, sl = 0.11 * r, 0.62 * r
    slot = cover(np.maximum(np.abs(v) - sw, np.abs(u) - sl))
    if phillips:
        slot = np.maximum(slot, cover(np.maximum(np.abs(u) - sw, np.abs(v) - sl)))
    h = h - 0.5 * r * blur(slot, 0.8)
    lam, nh = shade(h)
    base = tone * (0.45 + 0.55 * lam) * (1 - 0.55 * slot)
    col = np.clip(base + 0.5 * nh ** 30, 0, 1.2)
    reg = img[y0:y1, x0:x1]
    # recess shadow ring first, then the head
    ring = np.clip(1 - np.abs(rho - r - 1.0) / 2.5, 0, 1) * 0.55
    reg *= (1 - ring)[..., None]
    over(reg, np.stack([col * 0.98, col, col * 1.03], -1), cover(rho - r))


# ------------------------------------------------------------- amp background

BG_W, BG_H = 3456, 1312


def make_background():
    W, H = BG_W, BG_H
    rng = np.random.default_rng(7)
    yy = np.arange(H, dtype=F32)[:, None]
    xx = np.arange(W, dtype=F32)[None, :]
    shape = (H, W)

    ax0, ax1 = 0.175 * W, 0.815 * W          # amp front face
    ay0, ay1 = 0.105 * H, 0.885 * H
    top_y = ay0 - 30                           # visible strip of the top surface
    foot_y = 0.90 * H
    horizon = 0.855 * H                        # wall meets floor behind the amp
    acx = (ax0 + ax1) / 2

    # --- wall: dim plaster lit by a soft pool of light behind the amp
    r2 = ((xx - acx) / (0.40 * W)) ** 2 + ((yy - 0.30 * H) / (0.80 * H)) ** 2
    pool = 0.20 + 0.80 * np.exp(-1.3 * r2)
    plaster = 1 + 0.030 * fbm(rng, H, W, 160, 4) + 0.018 * smooth_noise(rng, H, W, 3)
    wall = (pool * plaster).astype(F32)
    img = np.empty((H, W, 3), F32)
    for i, c in enumerate((0.178, 0.158, 0.140)):
        img[..., i] = c * wall

    # --- floor: dark wooden boards running parallel to the wall, seen in perspective
    fy = np.maximum(yy - horizon, 0.5)
    depth = (H - horizon) / fy                 # 1 at the bottom edge, grows to the horizon
    seam = np.abs(((depth * 1.6) % 1.0) - 0.5)
    seam_w = 0.5 - 0.018 * depth
    seam_dark = np.clip((seam - seam_w) * 160 / depth, 0, 1)
    grain = norm01(_box(_box(rng.standard_normal(shape).astype(F32), 90, 1), 1, 0))
    grain_lo = smooth_noise(rng, H, W, 60)
    wood = (1 + 0.10 * grain + 0.12 * grain_lo) * (1 - 0.55 * seam_dark)
    flight = 0.25 + 0.75 * np.exp(-((xx - acx) / (0.42 * W)) ** 2) * np.exp(-(depth - 1) * 0.02)
    fl = np.clip((yy - horizon) / 3, 0, 1)
    flight = flight * (0.55 + 0.45 * (yy - horizon) / (H - horizon))
    floor_rgb = np.stack([0.150 * wood, 0.095 * wood, 0.062 * wood], -1) * flight[..., None]
    img = img * (1 - fl[..., None]) + floor_rgb * fl[..., None]
    # ambient occlusion along the wall/floor junction
    img *= (1 - 0.45 * np.exp(-np.abs(yy - horizon) / 10))[..., None]

    # --- shelf hint on the left wall (kept out of the top-left button corner)
    sy0, sy1, sx1 = 0.355 * H, 0.39 * H, 0.112 * W
    stop = sy0 + 12                               # we look down onto its top face
    shelf_d = rrect_sdf(xx, yy, -40, sy0, sx1, sy1, 4)
    shelf = cover(shelf_d)
    shelf_shadow = blur(cover(rrect_sdf(xx, yy, -40, sy0 + 20, sx1 + 22, sy1 + 34, 4)), 18)
    img *= (1 - 0.6 * shelf_shadow)[..., None]
    reach = 0.55 + 0.45 * np.exp(-((xx - acx) / (0.55 * W)) ** 2)
    topf = np.clip((stop - yy) + 0.5, 0, 1)
    s_tone = (0.085 + 0.07 * topf + 0.05 * np.exp(-np.abs(yy - stop) / 1.5)) * reach
    s_tone = s_tone * (1 + 0.10 * grain) * (1 - 0.35 * np.clip((xx - sx1 + 14) / 14, 0, 1) * (1 - topf))
    over(img, np.stack([s_tone * 1.30, s_tone * 0.92, s_tone * 0.62], -1), shelf)

    # --- amp silhouette (front, top strip, handle, feet) and its shadows
    front_d = rrect_sdf(xx, yy, ax0, ay0, ax1, ay1, 10)
    front = cover(front_d)
    inset = 16
    tt = np.clip((ay0 - yy) / (ay0 - top_y), 0, 1)
    top = cover(vmax([ax0 + inset * tt - xx, xx - (ax1 - inset * tt), top_y - yy, yy - ay0 - 2]))

    hcx, hw = acx, 230
    def handle_fn(dr, P, ss):
        pts_top, pts_bot = [], []
        for i in range(41):
            t = -1 + 2 * i / 40
            x = hcx + t * hw
            pts_top.append(P(x, top_y - 8 - 34 * (1 - t * t)))
            pts_bot.append(P(x, top_y + 16 - 22 * (1 - t * t)))
        dr.polygon(pts_top + pts_bot[::-1], fill=255)
    handle = mask_draw(shape, (hcx - hw - 4, top_y - 60, hcx + hw + 4, ay0 + 4), handle_fn)
    feet = np.zeros(shape, F32)
    for fx in (ax0 + 70, ax1 - 190):
        feet = np.maximum(feet, cover(rrect_sdf(xx, yy, fx, ay1 - 6, fx + 120, foot_y, 5)))
    body = vmax([front, top, handle, feet])

    wall_shadow = blur(np.roll(np.roll(body, 55, 1), 40, 0), 60)
    img *= (1 - 0.62 * wall_shadow)[..., None]
    contact = blur(cover(rrect_sdf(xx, yy, ax0 - 10, foot_y - 20, ax1 + 30, foot_y + 14, 20)), 22, 10)
    img *= (1 - 0.85 * contact * (yy > horizon - 40))[..., None]

    # --- light falling on the amp front
    amp_light = (1.15 - 0.28 * (xx - ax0) / (ax1 - ax0) - 0.20 * (yy - ay0) / (ay1 - ay0)).astype(F32)
    glare = np.exp(-(((xx - (ax0 + 0.25 * (ax1 - ax0))) / (0.22 * W)) ** 2 + ((yy - ay0) / (0.30 * H)) ** 2))

    # --- tolex: levant grain = pebbles separated by fine creases
    band = smooth_noise(rng, H, W, 6) + 0.6 * smooth_noise(rng, H, W, 3)
    pebble = (1 - np.abs(norm01(band))) * 0.9 + 0.35 * smooth_noise(rng, H, W, 2)
    tol_h = pebble.astype(F32)
    tol_var = 1 + 0.05 * fbm(rng, H, W, 220, 3)

    def tolex(height, light, tint=(0.074, 0.113, 0.222)):
        lam, nh = shade(height, 0.9)
        lum = (0.55 + 0.45 * lam) * light * tol_var
        gloss = (0.04 + 0.05 * glare) * nh ** 6 * light + 0.025 * glare
        return np.stack([tint[0] * lum + gloss, tint[1] * lum + gloss * 1.05, tint[2] * lum + gloss * 1.15], -1)

    # top strip: faces up towards the light, so it reads brighter
    over(img, tolex(tol_h, 1.45 * amp_light + 0.1 * (1 - tt)), top)

    # front face: rounded box edges on top of the grain
    edge_h = bevel(front_d, 20)
    front_col = tolex(tol_h + edge_h, amp_light)
    # edge wear: the box edges are rubbed shinier
    rub = np.exp(front_d / 9) * (front_d < 0)
    front_col += (0.05 * rub * (0.6 + 0.4 * smooth_noise(rng, H, W, 12)))[..., None]
    over(img, front_col, front)

    # the rounded top front edge catches the key light
    lip = np.exp(-((yy - ay0 - 3) / 3.5) ** 2) * front * cover(np.abs(xx - acx) - (ax1 - ax0) / 2 + 30)
    img += (lip * (0.06 + 0.05 * smooth_noise(rng, H, W, 8)) * amp_light)[..., None] * np.array([0.8, 0.9, 1.1], F32)

    # --- piping around the upper section
    pip_d = rrect_sdf(xx, yy, 0.195 * W, 0.132 * H, 0.795 * W, 0.528 * H, 26)
    pr = 5.5
    pt = np.clip(np.abs(pip_d) / pr, 0, 1)
    pip_h = pr * np.sqrt(1 - pt ** 2)
    pip_a = cover(np.abs(pip_d) - pr)
    # slight shadow of the piping on the tolex
    pip_sh = blur(np.roll(np.roll(pip_a, 3, 0), 2, 1), 3)
    img *= (1 - 0.45 * pip_sh)[..., None]
    lam, nh = shade(pip_h)
    ptone = (0.30 + 0.55 * lam) * amp_light * (1 + 0.04 * smooth_noise(rng, H, W, 4))
    pcol = np.stack([ptone * 0.80, ptone * 0.78, ptone * 0.72], -1) + (0.35 * nh ** 40)[..., None]
    over(img, pcol, pip_a)

    # --- nameplate
    ncx = acx
    nx0, nx1 = ncx - 0.145 * W, ncx + 0.145 * W
    ny0, ny1 = 0.235 * H, 0.405 * H
    plate_d = rrect_sdf(xx, yy, nx0, ny0, nx1, ny1, 16)
    plate = cover(plate_d)
    psh = blur(np.roll(np.roll(cover(plate_d + 2), 12, 0), 8, 1), 9)
    img *= (1 - 0.75 * psh)[..., None]

    # fit the lettering between the end screws
    f100 = font(100)
    per_px = (f100.getlength("BRONTAL") + 6 * 8) / 100
    fsize = min(0.78 * (ny1 - ny0) / 0.69, (nx1 - nx0 - 190) / per_px)
    letters = text_mask(shape, "BRONTAL", fsize, ncx, (ny0 + ny1) / 2 + 2, tracking=0.08 * fsize)
    groove_d = rrect_sdf(xx, yy, nx0 + 24, ny0 + 22, nx1 - 24, ny1 - 22, 8)
    groove = cover(np.abs(groove_d) - 1.6)
    ph = bevel(plate_d, 11) - 6 * blur(letters, 1.6) - 1.5 * blur(groove, 0.8)
    lam, nh = shade(ph)
    ba, bb = brushed(rng, H, W, 160, 20)
    rely = (yy - ny0) / (ny1 - ny0)
    env = 0.62 + 0.22 * np.exp(-((rely - 0.28) / 0.16) ** 2) - 0.12 * rely   # chrome catches the room
    pl = (env * (1 + 0.05 * ba + 0.04 * bb) * (0.55 + 0.45 * lam)) * amp_light
    pl = pl * (1 - 0.80 * letters) * (1 - 0.45 * groove)
    pcol = np.stack([pl * 0.97, pl * 0.98, pl * 1.02], -1) + (0.45 * nh ** 60)[..., None]
    over(img, pcol, plate)
    for sx in (nx0 + 36, nx1 - 36):
        screw(img, sx, (ny0 + ny1) / 2, 11, rng.uniform(0, np.pi), tone=0.72)

    # --- lower control panel: light brushed aluminium set into the cabinet
    px0, px1 = 0.195 * W, 0.795 * W
    py0, py1 = 0.565 * H, 0.862 * H
    pan_d = rrect_sdf(xx, yy, px0, py0, px1, py1, 9)
    gap = cover(pan_d - 4) * (1 - cover(pan_d))
    img *= (1 - 0.85 * gap)[..., None]
    ba, bb = brushed(rng, H, W, 220, 28)
    ph = bevel(pan_d, 4)
    lam, nh = shade(ph)
    relx = (xx - px0) / (px1 - px0)
    sheen = 1 + 0.07 * np.exp(-((relx - 0.30) / 0.22) ** 2) - 0.05 * relx
    tone = 0.745 * sheen * (1 + 0.030 * ba + 0.022 * bb) * (0.6 + 0.4 * lam)
    tone = tone * (1 + 0.03 * smooth_noise(rng, H, W, 300))
    # the cabinet lip shades the top and left of the panel
    tone = tone * (1 - 0.30 * np.exp(-np.clip(yy - py0, 0, None) / 12)) * (1 - 0.12 * np.exp(-np.clip(xx - px0, 0, None) / 10))
    tone = tone * (0.93 + 0.07 * amp_light)
    pcol = np.stack([tone * 0.985, tone * 0.99, tone * 1.0], -1) + (0.20 * nh ** 20)[..., None]
    over(img, pcol, cover(pan_d))
    for sx, sy in ((px0 + 26, py0 + 26), (px1 - 26, py0 + 26), (px0 + 26, py1 - 26), (px1 - 26, py1 - 26)):
        screw(img, sx, sy, 11, rng.uniform(0, np.pi), tone=0.66)

    # --- black plastic corner protectors
    cs = 58
    for (cx0, cy0, cx1, cy1) in ((ax0 - 4, top_y - 2, ax0 + cs, ay0 + cs), (ax1 - cs, top_y - 2, ax1 + 4, ay0 + cs),
                                 (ax0 - 4, ay1 - cs, ax0 + cs, ay1 + 3), (ax1 - cs, ay1 - cs, ax1 + 4, ay1 + 3)):
        cd = rrect_sdf(xx[:, int(cx0) - 8:int(cx1) + 8], yy[int(cy0) - 8:int(cy1) + 8], cx0, cy0, cx1, cy1, 24)
        sub = img[int(cy0) - 8:int(cy1) + 8, int(cx0) - 8:int(cx1) + 8]
        sh = blur(np.roll(np.roll(cover(cd), 4, 0), 3, 1), 3)
        sub *= (1 - 0.5 * sh)[..., None]
        lam, nh = shade(bevel(cd, 16) * 1.3)
        ct = 0.045 * (0.5 + 0.5 * lam) + 0.22 * nh ** 25
        over(sub, np.stack([ct, ct, ct * 1.08], -1), cover(cd))

    # --- leather handle and its end caps
    lam, nh = shade(blur(handle, 4) * 10 + 0.4 * smooth_noise(rng, H, W, 3))
    ht = 0.055 * (0.55 + 0.45 * lam) * 1.3 + 0.08 * nh ** 12
    over(img, np.stack([ht * 1.05, ht * 0.95, ht * 0.9], -1), handle)
    for ex in (hcx - hw - 8, hcx + hw - 42):
        cd = rrect_sdf(xx, yy, ex, top_y - 12, ex + 50, top_y + 16, 8)
        lam, nh = shade(bevel(cd, 8))
        ct = 0.06 * (0.5 + 0.5 * lam) + 0.25 * nh ** 25
        over(img, np.stack([ct, ct, ct], -1), cover(cd))

    # --- rubber feet
    lam, nh = shade(bevel(np.where(feet > 0, -feet * 6, 1), 6))
    ft = 0.04 * (0.6 + 0.4 * lam)
    over(img, np.stack([ft, ft, ft], -1), feet)

    # --- faint reflection in the floor boards
    flip_rows = np.clip((2 * foot_y - yy[:, 0]).astype(int), 0, H - 1)
    refl = blur(img[flip_rows], 6, 10) * body[flip_rows][..., None]
    fade = np.clip(1 - (yy - foot_y) / 90, 0, 1) * (yy > foot_y)
    img += 0.10 * refl * fade[..., None]

    # --- camera: vignette, soft lens, grain
    vr = ((xx - W / 2) / (0.62 * W)) ** 2 + ((yy - 0.45 * H) / (0.75 * H)) ** 2
    img *= (1 - 0.50 * np.clip(vr, 0, 1.6) ** 1.3)[..., None]
    img = blur(img, 0.7)
    grain_n = blur(rng.standard_normal(shape).astype(F32), 0.6)
    img += (0.010 * grain_n)[..., None]
    img += 0.004 * blur(rng.standard_normal((H, W, 3)).astype(F32), 0.8)
    img = np.clip(img, 0, 1)
    return Image.fromarray((img * 255 + rng.uniform(0, 1, img.shape)).clip(0, 255).astype(np.uint8), "RGB")


def save_jpeg(im, path, lo_kb=300, hi_kb=500):
    """Highest quality whose baseline JPEG still fits the size budget."""
    best = None
    for q in range(95, 40, -1):
        buf = io.BytesIO()
        im.save(buf, "JPEG", quality=q, optimize=True, progressive=False, subsampling=2)
        n = buf.tell()
        if n <= hi_kb * 1000 * 0.95:
            best = (q, buf.getvalue())
            break
    if best is None:
        raise SystemExit("background JPEG cannot fit the size budget")
    with open(path, "wb") as f:
        f.write(best[1])
    return best[0], len(best[1])


# ------------------------------------------------------------------- pedals

PEDAL_W, PEDAL_H = 800, 1328
PLATE_Y0, PLATE_Y1 = 195, 425      # printed control plate behind the app's knob captions and knobs
PEDALS = [
    ("COMP", (0.10, 0.28, 0.62), (0.94, 0.92, 0.86)),
    ("BOOST", (0.10, 0.44, 0.20), (0.94, 0.92, 0.86)),
    ("DIST", (0.64, 0.09, 0.08), (0.94, 0.92, 0.86)),
    ("CHORUS", (0.38, 0.17, 0.54), (0.94, 0.92, 0.86)),
    ("DELAY", (0.80, 0.61, 0.12), (0.10, 0.08, 0.06)),
    ("REVERB", (0.90, 0.44, 0.63), (0.12, 0.07, 0.09)),
]


def make_pedal(index, label, paint, ink):
    W, H = PEDAL_W, PEDAL_H
    rng = np.random.default_rng(100 + index)
    yy = np.arange(H, dtype=F32)[:, None]
    xx = np.arange(W, dtype=F32)[None, :]
    shape = (H, W)
    ex0, ey0, ex1, ey1 = 120, 133, 680, 1195
    img = np.zeros((H, W, 3), F32)

    # jack nuts poking out of the sides
    for jx0, jx1 in ((ex0 - 22, ex0 + 6), (ex1 - 6, ex1 + 22)):
        jd = rrect_sdf(xx, yy, jx0, 300, jx1, 372, 4)
        ridges = 0.8 * np.sin((yy - 300) / 72 * np.pi * 3) ** 2
        lam, nh = shade(bevel(jd, 8) + ridges)
        jt = 0.5 * (0.4 + 0.6 * lam) + 0.4 * nh ** 30
        over(img, np.stack([jt, jt, jt * 1.02], -1), cover(jd))

    d = rrect_sdf(xx, yy, ex0, ey0, ex1, ey1, 46)
    body = cover(d)
    # faint shadow so the box lifts off the black
    img += (0.035 * blur(cover(d - 6), 14) * (1 - body))[..., None] * np.array([1, 1, 1], F32)

    # die-cast top: rounded rim plus a very slight dome
    dome = 8 * (1 - ((xx - 400) / 300) ** 2) * (1 - ((yy - 664) / 560) ** 2)
    cast = 0.06 * smooth_noise(rng, H, W, 4) + 0.25 * smooth_noise(rng, H, W, 40)   # slight orange peel
    t = np.clip(-d / 44, 0, 1)
    height = 40 * t * (2 - t) + dome + cast

    # wear: rims rubbed through, chips, scratches
    edge = np.exp(np.minimum(d, 0) / 9) * (d < 0)
    wn = fbm(rng, H, W, 24, 4)
    wear = np.clip((edge * 1.2 + 0.40 * wn - 0.95) * 4, 0, 1)
    chips = np.clip((fbm(rng, H, W, 12, 3) - 2.9) * 3, 0, 1)
    scuff_zone = np.exp(-(((xx - 400) / 170) ** 2 + ((yy - 912) / 170) ** 2))
    chips = np.maximum(chips, np.clip((fbm(rng, H, W, 8, 3) - 2.3 + 0.6 * scuff_zone) * 2, 0, 1) * scuff_zone * 0.5)

    def scratch_fn(dr, P, ss):
        for _ in range(45):
            x, y = rng.uniform(ex0 + 20, ex1 - 20), rng.uniform(ey0 + 20, ey1 - 20)
            ang = rng.normal(0.35, 0.9)
            length = rng.uniform(15, 140)
            pts = []
            for k in range(6):
                t = k / 5 * length
                pts.append(P(x + np.cos(ang) * t, y + np.sin(ang) * t + 0.002 * t * t))
            dr.line(pts, fill=int(rng.uniform(50, 190)), width=max(1, int(rng.uniform(0.5, 1.6) * ss)))
    scratches = mask_draw(shape, (0, 0, W, H), scratch_fn, ss=2) * body
    metal_show = np.clip(vmax([wear, chips, scratches * 0.6]), 0, 1) * body
    height = height - 1.2 * blur(metal_show, 1.0)

    lam, nh = shade(height)
    tone_var = 1 + 0.04 * fbm(rng, H, W, 90, 3)
    grime = 1 - 0.04 * np.clip(fbm(rng, H, W, 70, 3), 0, None) * (1 - edge)
    light = (1.08 - 0.18 * (yy - ey0) / (ey1 - ey0) - 0.08 * (xx - ex0) / (ex1 - ex0)) * tone_var * grime
    paint_c = np.array(paint, F32)
    facing = 1 / np.sqrt(1 + np.square(np.gradient(height, axis=0)) + np.square(np.gradient(height, axis=1)))
    diff = (0.30 + 0.70 * lam) * light * (0.55 + 0.45 * facing)
    paint_rgb = paint_c * diff[..., None] + (0.30 * nh ** 24 + 0.08 * nh ** 4)[..., None]

    # printed artwork: border inset, rules around the label, the label
    bd = rrect_sdf(xx, yy, ex0 + 30, ey0 + 30, ex1 - 30, ey1 - 30, 22)
    border = cover(np.abs(bd) - 2.2)
    rules = np.zeros(shape, F32)
    for ry in (572, 770):
        rules = np.maximum(rules, cover(np.maximum(np.abs(yy - ry) - 2.0, np.abs(xx - 400) - 190)))
        for sgn in (-1, 1):
            dx, dy = np.abs(xx - (400 + sgn * 205)), np.abs(yy - ry)
            rules = np.maximum(rules, cover((dx + dy) - 8))
    fsize = 98
    text = text_mask(shape, label, fsize, 400, 671, tracking=6)
    ink_wear = np.clip((smooth_noise(rng, H, W, 3) + 0.7 * fbm(rng, H, W, 20, 3) - 1.6) * 1.5, 0, 1)
    print_a = vmax([border * 0.85, rules * 0.9, text]) * (1 - ink_wear) * (1 - metal_show)

    # dark control plate under the knob row: the app prints light captions there, which need
    # contrast on every paint. Own generator, so the rest of the wear pattern stays as it was.
    prng = np.random.default_rng(200 + index)
    # ragged top and bottom edges; the sides end under the border line
    band = np.maximum(PLATE_Y0 - yy, yy - PLATE_Y1) + 0.45 * smooth_noise(prng, H, W, 2) + 0.8 * smooth_noise(prng, H, W, 9)
    pd = np.maximum(bd, band)
    rim = np.exp(-np.abs(pd) / 4)
    plate_wear = np.clip((smooth_noise(prng, H, W, 2) + 0.8 * fbm(prng, H, W, 14, 3) - 3.0 + 1.7 * rim) * 1.5, 0, 1)
    plate_a = cover(pd) * (1 - plate_wear) * (1 - metal_show)
    plate_c = 0.05 + 0.14 * paint_c
    paint_rgb = over(paint_rgb, plate_c * (0.60 + 0.40 * diff)[..., None] + (0.12 * nh ** 24)[..., None], plate_a)
    paint_rgb = over(paint_rgb, np.array(ink, F32) * (0.55 + 0.45 * diff)[..., None] + (0.06 * nh ** 18)[..., None], print_a)

    alu = (0.60 + 0.05 * brushed(rng, H, W, 20, 4)[1]) * (0.45 + 0.55 * lam) + 0.35 * nh ** 25
    metal_rgb = np.stack([alu, alu, alu * 1.02], -1)
    # a dark lip where the paint edge breaks, so chips read as holes in the paint
    lip = np.clip(blur(metal_show, 1.5) - metal_show, 0, 1)
    paint_rgb *= (1 - 0.5 * lip)[..., None]
    box_rgb = over(paint_rgb, metal_rgb, metal_show)
    over(img, box_rgb, body)

    for sx, sy in ((152, 165), (648, 165), (152, 1163), (648, 1163)):
        screw(img, sx, sy, 13, rng.uniform(0, np.pi), tone=0.62)

    img += 0.012 * blur(rng.standard_normal((H, W, 1)).astype(F32), 0.5) * body[..., None]
    rgb = (np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8)
    a = np.full((H, W, 1), 255, np.uint8)
    return Image.fromarray(np.concatenate([rgb, a], -1), "RGBA")


# --------------------------------------------------------------------- icon

def make_icon(S=1024, word=None):
    """Full icon, or with `word` a simplified plate carrying only that word, for tiny sizes."""
    rng = np.random.default_rng(5)
    yy = np.arange(S, dtype=F32)[:, None]
    xx = np.arange(S, dtype=F32)[None, :]
    shape = (S, S)
    m = 0.045 * S
    d = rrect_sdf(xx, yy, m, m, S - m, S - m, 0.17 * S)

    # chipped top-right corner: a bite out of the plate
    k = S / 1024
    chip_pts = [(720, 0), (742, 58), (790, 70), (812, 104), (866, 118), (890, 160), (930, 182),
                (948, 236), (1024, 262), (1024, 0)]
    chip = mask_draw(shape, (0, 0, S, S), lambda dr, P, ss: dr.polygon([P(x * k, y * k) for x, y in chip_pts], fill=255))
    body = cover(d) * (1 - chip)
    chip_edge = np.clip(blur(chip, 7 * k) * 2.2, 0, 1) * body

    # cracks: thin random walks from the rim inwards
    def crack_fn(dr, P, ss):
        starts = [(0.30, 0.0, 1.75), (0.0, 0.62, 0.1), (0.72, 1.0, -1.45), (1.0, 0.55, 3.0), (0.0, 0.22, 0.45),
                  (0.14, 1.0, -1.2)]
        for sx, sy, ang in starts:
            x = m + sx * (S - 2 * m)
            y = m + sy * (S - 2 * m)
            wdt = (9 if word is None else 16) * k
            n = int(rng.integers(9, 15))
            for i in range(n):
                ang += rng.normal(0, 0.45)
                step = rng.uniform(14, 26) * k
                nx, ny = x + np.cos(ang) * step, y + np.sin(ang) * step
                dr.line([P(x, y), P(nx, ny)], fill=255, width=max(1, int(wdt * ss)))
                if i == 3:
                    bx, by, ba = nx, ny, ang + rng.choice([-0.9, 0.9])
                    for _ in range(4):
                        ba += rng.normal(0, 0.4)
                        bx2, by2 = bx + np.cos(ba) * 18 * k, by + np.sin(ba) * 18 * k
                        dr.line([P(bx, by), P(bx2, by2)], fill=200, width=max(1, int(0.4 * wdt * ss)))
                        bx, by = bx2, by2
                x, y = nx, ny
                wdt = max(1.4 * k, wdt * 0.84)
    cracks = mask_draw(shape, (0, 0, S, S), crack_fn, ss=2) * body

    height = bevel(d, 34 * k) - 6 * k * blur(cracks, 2 * k) - 10 * k * chip_edge
    lam, nh = shade(height)
    ba, bb = brushed(rng, S, S, int(70 * k), int(10 * k))
    sheen = 1.04 - 0.18 * (xx + yy) / (2 * S) + 0.10 * np.exp(-((yy - 0.3 * S) / (0.18 * S)) ** 2)
    tone = 0.70 * sheen * (1 + 0.05 * ba + 0.04 * bb) * (0.45 + 0.55 * lam)
    tone = tone * (1 - 0.85 * cracks) * (1 - 0.35 * chip_edge)
    img = np.stack([tone * 0.98, tone * 0.99, tone * 1.02], -1) + (0.30 * nh ** 30)[..., None]
    # light catching the lower lip of each crack
    lip = np.clip(np.roll(np.roll(cracks, 2, 0), 2, 1) - cracks, 0, 1)
    img += (0.18 * lip)[..., None]

    # nameplate: chrome frame around a dark enamel field with bright letters
    if word is None:
        nx0, nx1, ny0, ny1 = 0.13 * S, 0.87 * S, 0.33 * S, 0.67 * S
    else:
        nx0, nx1, ny0, ny1 = 0.10 * S, 0.90 * S, 0.27 * S, 0.73 * S
    pd = rrect_sdf(xx, yy, nx0, ny0, nx1, ny1, 0.05 * S)
    sh = blur(np.roll(np.roll(cover(pd), int(12 * k), 0), int(8 * k), 1), 12 * k)
    img *= (1 - 0.6 * sh * body)[..., None]
    fd = rrect_sdf(xx, yy, nx0 + 22 * k, ny0 + 22 * k, nx1 - 22 * k, ny1 - 22 * k, 0.032 * S)
    if word is None:
        t1 = text_mask(shape, "BRONTAL", 0.118 * S, S / 2, 0.468 * S, tracking=0.008 * S)
        t2 = text_mask(shape, "AMPLIFIER", 0.060 * S, S / 2, 0.590 * S, tracking=0.018 * S)
        letters = np.maximum(t1, t2)
    else:
        f100 = font(100)
        size = min(0.86 * (nx1 - nx0 - 44 * k) / (f100.getlength(word) / 100), 0.62 * (ny1 - ny0 - 44 * k) / 0.69)
        letters = text_mask(shape, word, size, S / 2, (ny0 + ny1) / 2)
    ph = bevel(pd, 14 * k) - 8 * k * cover(fd) + 5 * k * blur(letters, 2 * k)
    lam, nh = shade(ph)
    rel = (yy - ny0) / (ny1 - ny0)
    chrome = (0.60 + 0.30 * np.exp(-((rel - 0.2) / 0.15) ** 2)) * (0.5 + 0.5 * lam) * (1 + 0.04 * ba)
    enamel = np.stack([0.05 + 0 * lam, 0.075 + 0 * lam, 0.16 * (0.7 + 0.3 * lam)], -1)
    enamel *= (1 - 0.35 * np.clip(rel, 0, 1))[..., None]
    silver = 0.86 * (0.65 + 0.35 * lam) + 0.4 * nh ** 20
    plate = np.stack([chrome, chrome, chrome * 1.03], -1) + (0.4 * nh ** 40)[..., None]
    plate = over(plate, enamel, cover(fd))
    plate = over(plate, np.stack([silver, silver, silver * 1.02], -1), letters * cover(fd))
    img = over(img, plate, cover(pd))

    for sx, sy in ((0.135, 0.135), (0.865, 0.865), (0.135, 0.865)) if word is None else ():
        screw(img, sx * S, sy * S, 0.035 * S, rng.uniform(0, np.pi), tone=0.62)

    rgb = (np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8)
    a = (body * 255 + 0.5).astype(np.uint8)[..., None]
    rgb[a[..., 0] == 0] = 0
    return Image.fromarray(np.concatenate([rgb, a], -1), "RGBA")


def icon_sizes():
    # fine lettering turns to mush below 48 px, so tiny sizes get a bolder plate
    sources = {"full": make_icon(), "word": make_icon(word="BRONTAL"), "mono": make_icon(word="B")}
    out = {}
    for n, src, (radius, percent) in ((256, "full", (0, 0)), (48, "full", (0.7, 90)),
                                      (32, "word", (0.6, 110)), (16, "mono", (0.5, 120))):
        im = sources[src].resize((n, n), Image.LANCZOS)
        if percent:
            r, g, b, a = im.split()
            rgb = Image.merge("RGB", (r, g, b)).filter(ImageFilter.UnsharpMask(radius, percent, 0))
            im = Image.merge("RGBA", (*rgb.split(), a))
        out[n] = im
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    t0 = time.time()
    bg = make_background()
    q, n = save_jpeg(bg, os.path.join(OUT, "amp_background.png"))
    print(f"amp_background.png  JPEG q={q} {n} bytes  ({time.time() - t0:.1f}s)")
    for i, (label, paint, ink) in enumerate(PEDALS, 1):
        t = time.time()
        make_pedal(i, label, paint, ink).save(os.path.join(OUT, f"pedal-{i}.png"), optimize=False, compress_level=9)
        print(f"pedal-{i}.png  {label}  ({time.time() - t:.1f}s)")
    for n, im in icon_sizes().items():
        im.save(os.path.join(OUT, f"icon_{n}.png"), compress_level=9)
    print(f"done in {time.time() - t0:.1f}s")


if __name__ == "__main__":
    main()
