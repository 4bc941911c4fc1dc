#!/usr/bin/env python3
"""Writes the screen templates under assets/Resources/Prefabs/UI/ (portrait, 1080 x 1920 canvas
units, scaled to the screen). Every root carries a canvas and its view; fields are named as the
views name them. What a reader reads is a key of assets/Resources/Localization/texts.csv, given as
L("key"): the template keeps the English text and a LocalizeUIText shows the current language's.

    tools/screens/make_screens.py [assets/Resources/Prefabs/UI]
"""
import csv
import json
import os
import sys

SKY = "#8FD3FF"
NIGHT = "#2E3A87"
CREAM = "#FFF8E7"
INK = "#3B2F5C"
YELLOW = "#FFC93C"
CORAL = "#FF7A6B"
MINT = "#4CD4A0"
PURPLE = "#9C7CF4"
WHITE = "#FFFFFF"
DIM = "#1B1440B3"
SPRITES = "UI/Sprites/"
LETTERING = "UI/Lettering/"
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Resources",
                     "Localization", "texts.csv")


def read_table():
    with open(TABLE, encoding="utf-8-sig", newline="") as f:
        rows = [r for r in csv.reader(f) if r and r[0]]
    languages = rows[0][1:]
    return languages, {r[0]: dict(zip(languages, r[1:])) for r in rows[1:]}


LANGUAGES, TEXTS = read_table()
DEVICE_SCREENS = {"UIShareSheet"}


class L:
    """A text in the reader's language: the key of its row in texts.csv."""

    def __init__(self, key, upper=False):
        if key not in TEXTS:
            sys.exit("make_screens: no key %r in %s; add its row there first" % (key, TABLE))
        self.key = key
        self.upper = upper

    def english(self):
        shown = TEXTS[self.key].get("EN", "").replace("<br>", "\n")
        return shown.upper() if self.upper else shown


class Node:
    def __init__(self, name, rect=None, active=True):
        self.name = name
        self.rect = rect or full()
        self.components = []
        self.children = []
        self.active = active
        self.parent = None

    def add(self, child):
        child.parent = self
        self.children.append(child)
        return child

    def path(self):
        parts = []
        n = self
        while n.parent is not None:
            parts.append(n.name)
            n = n.parent
        return "/".join(reversed(parts))

    def ref(self):
        return {"ref": self.path()}

    def comp(self, type_, **fields):
        self.components.append({"type": type_, "fields": fields})
        return self

    def json(self):
        out = {"name": self.name, "active": self.active,
               "components": [{"type": "RectTransform", "fields": self.rect}] + [
                   {"type": c["type"], "fields": resolve(c["fields"])} for c in self.components]}
        if self.children:
            out["children"] = [c.json() for c in self.children]
        return out


def resolve(v):
    if isinstance(v, Node):
        return v.ref()
    if isinstance(v, dict):
        return {k: resolve(x) for k, x in v.items()}
    if isinstance(v, list):
        return [resolve(x) for x in v]
    return v


def full(margin=0):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [-2 * margin, -2 * margin], "pivot": [0.5, 0.5]}


def at(x, y, w, h, ax=0.5, ay=0.5):
    """A rectangle of w x h centred at (x, y) from the anchor point (ax, ay) of the parent."""
    return {"anchorMin": [ax, ay], "anchorMax": [ax, ay], "anchoredPosition": [x, y],
            "sizeDelta": [w, h], "pivot": [0.5, 0.5]}


def image(node, color, sprite=None, raycast=False, outline=None):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = SPRITES + sprite
    node.comp("Image", **f)
    if outline:
        node.comp("Outline", effectColor=outline, effectDistance=[4, -4])
    return node


def text(parent, name, rect, value, size, color=INK, style="Bold", align="MiddleCenter", active=True):
    """`value` is L("key") for what a reader reads; a plain string only for glyphs and for texts
    a view fills in."""
    n = parent.add(Node(name, rect, active))
    localized = isinstance(value, L)
    if not localized and len(value) > 1 and any(c.isalpha() for c in value):
        print("make_screens: %s shows the fixed text %r; give it a key with L()" % (
            n.path() or name, value), file=sys.stderr)
    n.comp("Text", text=value.english() if localized else value, fontSize=size, color=color,
           fontStyle=style, alignment=align, raycastTarget=False)
    if localized:
        root = parent
        while root.parent is not None:
            root = root.parent
        # NOTE: a screen the device layer makes can name engine and device types only.
        if root.name in DEVICE_SCREENS:
            n.comp("LocalizedText", key=value.key, uppercase=value.upper)
        else:
            n.comp("LocalizeUIText", localizeKey=value.key, isUppercase=value.upper)
    return n


def lettered(parent, name, rect, picture):
    """A picture with lettering, drawn once per language (UI/Lettering/<picture>_<code>)."""
    n = parent.add(Node(name, rect))
    n.comp("Image", color=WHITE, sprite=LETTERING + picture + "_EN", preserveAspect=True,
           raycastTarget=False)
    n.comp("LocalizeImage", images=[{"sprite": LETTERING + "%s_%s" % (picture, code),
                                     "language": code} for code in LANGUAGES])
    return n


def shape(parent, name, rect, color, sprite, active=True):
    return image(parent.add(Node(name, rect, active)), color, sprite)


def button(parent, name, rect, label, color=YELLOW, size=64, sprite="Pill", label_color=INK):
    """A chunky button: the node is its soft shadow (and takes the touches), the face sits on it
    and carries the label."""
    b = image(parent.add(Node(name, rect)), "#00000038", sprite, raycast=True)
    face = image(b.add(Node("Face", lift(10))), color, sprite)
    b.comp("Button", targetGraphic=face)
    if label:
        # NOTE: clear of a pill's rounded ends, so a long word in another language still reads.
        pad = 48 if sprite == "Pill" else 0
        text(face, "Label", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                             "sizeDelta": [-pad, 0], "pivot": [0.5, 0.5]}, label, size,
             label_color)
    return b


def lift(dy):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, dy],
            "sizeDelta": [0, 0], "pivot": [0.5, 0.5]}


def canvas_root(name, view, order, **view_fields):
    root = Node(name)
    root.comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=order)
    root.comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize",
              referenceResolution=[1080, 1920], matchWidthOrHeight=0.5)
    root.view = (view, view_fields)
    return root


def finish(root, **more):
    view, fields = root.view
    fields.update(more)
    root.comp(view, **fields)
    return root


def fader(root, color=DIM):
    return image(root.add(Node("Fader", full())), color, raycast=True)


def dialog(root, title, body, w=900, h=1000, color=CREAM):
    """A centred window (its node is the shadow, its first child the face) with a title and a
    body text; returns (window, title, body)."""
    window = image(root.add(Node("Window", at(0, 0, w, h))), "#00000040", "Panel")
    image(window.add(Node("Face", lift(16))), color, "Panel", raycast=True)
    t = text(window, "Title", at(0, h / 2 - 150, w - 100, 200), title, 70) \
        if title is not None else None
    d = text(window, "Description", at(0, 20, w - 140, h - 460), body, 46,
             style="Normal") if body is not None else None
    return window, t, d


def stars(parent, spots):
    out = []
    for i, (x, y, s, c) in enumerate(spots):
        out.append(shape(parent, "Star%d" % i, at(x, y, s, s, 0.5, 0.5), c, "Star"))
    return out


def star_controller(kind):
    """A 100-second looping state "StarAnimation": a spin, a bob or a pulse."""
    keys = []
    for i in range(0, 101, 2):
        if kind == "rotation":
            keys.append([i, 0, 0, -36 * i])
        elif kind == "position":
            keys.append([i, 0, 18 if (i // 2) % 2 else -18, 0])
        else:
            s = 1.15 if (i // 2) % 2 else 0.9
            keys.append([i, s, s, 1])
    prop = {"rotation": "rotation", "position": "anchoredPosition", "scale": "scale"}[kind]
    if kind == "position":
        keys = [[k[0], k[1], k[2]] for k in keys]
    return {"defaultState": "StarAnimation",
            "states": [{"name": "StarAnimation", "loop": True, "clip": {
                "length": 100, "curves": [{"path": "", "property": prop, "keys": keys}]}}]}


# --- the screens -------------------------------------------------------------------------------

def loading_screen():
    root = canvas_root("UICanvasLoadingScreen", "UILoadingScreenView", 0)
    image(root.add(Node("Background", full())), SKY, raycast=True)
    shape(root, "Hill", {"anchorMin": [-0.3, 0], "anchorMax": [1.3, 0],
                                "anchoredPosition": [0, -40], "sizeDelta": [0, 640],
                                "pivot": [0.5, 0.5]}, MINT, "Circle")
    shape(root, "Sun", at(330, 790, 300, 300), YELLOW, "Sun")
    stars(root, [(-400, 800, 90, WHITE), (-300, 660, 60, WHITE), (420, 280, 70, WHITE)])
    book = root.add(Node("Book", at(0, 40, 640, 440)))
    shape(book, "Left", at(-160, 0, 320, 420), CORAL, "Card")
    shape(book, "Right", at(160, 0, 320, 420), PURPLE, "Card")
    shape(book, "PageLeft", at(-150, 10, 270, 360), CREAM, "Card")
    shape(book, "PageRight", at(150, 10, 270, 360), CREAM, "Card")
    stars(book, [(-150, 20, 150, YELLOW), (150, 20, 150, CORAL)])
    lettered(root, "Title", at(0, 500, 960, 320), "Title")
    label = text(root, "Loading", at(0, -290, 900, 120), "", 60, INK)
    bar = root.add(Node("LoadingBar", at(0, -400, 760, 70)))
    image(bar, "#FFFFFF99", "Pill")
    area = bar.add(Node("FillArea", full(10)))
    fill = shape(area, "Fill", {"anchorMin": [0, 0], "anchorMax": [0, 1],
                                "anchoredPosition": [0, 0], "sizeDelta": [0, 0],
                                "pivot": [0, 0.5]}, CORAL, "Pill")
    bar.comp("Slider", minValue=0, maxValue=1, value=0, fillRect=fill, interactable=False)
    return finish(root, loading_bar=bar, textloading=label)


def designed_for_families():
    root = canvas_root("UIDesignedForFamilies", "UIDesignedForFamiliesView", 10)
    fader(root)
    window, _, _ = dialog(root, L("families.title"), L("families.text"), 920, 1180)
    stars(window, [(-380, 520, 90, YELLOW), (380, 520, 90, YELLOW)])
    close = button(window, "CloseButton", at(0, -440, 560, 170), L("button.ok"), MINT, 80)
    return finish(root, closeButton=close)


def instructions():
    root = canvas_root("UICanvasInstructions", "UICanvasInstructionsView", 20)
    fader(root, "#2E3A87CC")
    window, _, _ = dialog(root, None, None, 960, 1500)
    pages = []
    content = [
        (L("instructions.open.title"), L("instructions.open.text"), CORAL),
        (L("instructions.point.title"), L("instructions.point.text"), PURPLE),
        (L("instructions.play.title"), L("instructions.play.text"), MINT),
    ]
    for i, (title, body, color) in enumerate(content):
        page = window.add(Node("Page%d" % i, full(), i == 0))
        art = page.add(Node("Picture", at(0, 260, 620, 520)))
        shape(art, "Card", full(), color, "Card")
        if i == 0:
            shape(art, "Left", at(-130, 0, 240, 340), CREAM, "Card")
            shape(art, "Right", at(130, 0, 240, 340), CREAM, "Card")
            stars(art, [(-130, 0, 140, YELLOW), (130, 0, 140, CORAL)])
        elif i == 1:
            shape(art, "Phone", at(0, 0, 300, 460), INK, "Card")
            shape(art, "Screen", at(0, 0, 250, 380), SKY, "Card")
            shape(art, "Frame", at(0, 0, 200, 200), WHITE, "Ring")
        else:
            stars(art, [(-160, 60, 180, YELLOW), (40, -60, 130, WHITE), (190, 90, 100, CREAM)])
        text(page, "Title", at(0, -115, 860, 170), title, 72)
        text(page, "Text", at(0, -310, 820, 220), body, 50, style="Normal")
        pages.append(page)
    dots = window.add(Node("Toggles", at(0, -440, 600, 90)))
    dots.comp("ToggleGroup", allowSwitchOff=True)
    toggles = []
    for i in range(3):
        t = dots.add(Node("Toggle%d" % i, at(-160 + 160 * i, 0, 90, 90)))
        image(t, "#3B2F5C40", "Circle", raycast=True)
        mark = shape(t, "Dot", full(12), CORAL, "Circle")
        t.comp("Toggle", isOn=(i == 0), graphic=mark, group=dots, targetGraphic=t)
        toggles.append(t)
    back = button(window, "BackButton", at(0, -610, 600, 170), L("instructions.go"), YELLOW, 70)
    return finish(root, _containers=pages, _toggles=toggles, _backButton=back)


def start_menu():
    root = canvas_root("UICanvasStartMenu", "UIStartMenuView", 5)
    image(root.add(Node("Background", full())), NIGHT, raycast=True)
    sky = root.add(Node("Stars", full()))
    # NOTE: clear of the language and grown-ups buttons, their captions and a two-line title.
    spots = [(-190, 760, 110, YELLOW), (200, 700, 80, WHITE), (-420, 400, 60, WHITE),
             (420, 300, 100, YELLOW), (-420, -200, 70, WHITE), (380, -420, 90, WHITE),
             (-300, -700, 110, YELLOW), (250, -760, 60, WHITE), (0, 820, 70, WHITE)]
    all_stars = stars(sky, spots)
    groups = {"rotation": all_stars[0:3], "position": all_stars[3:6], "scale": all_stars[6:9]}
    for kind, items in groups.items():
        for s in items:
            s.comp("Animator", controller=star_controller(kind))
    pages = []
    nav = {0: [], 1: [], 2: []}
    titles = [L("book.title"), L("menu.how.title"), L("menu.grownups.title"),
              L("menu.about.title")]
    bodies = [None, L("menu.how.text"), L("menu.grownups.text"), L("menu.about.text")]
    start = site = last_site = None
    for i in range(4):
        page = root.add(Node("Page%d" % i, full(), i == 0))
        text(page, "Title", at(0, 520, 980, 240), titles[i], 100 if i == 0 else 84, CREAM)
        if bodies[i]:
            text(page, "Text", at(0, 150, 860, 400), bodies[i], 54, CREAM, "Normal")
        if i == 0:
            start = button(page, "StartButton", at(0, -40, 640, 220), L("menu.start"), YELLOW, 96)
            nav[1].append(button(page, "NextButton", at(0, -330, 560, 150), L("menu.how.title"),
                                 CREAM, 56))
        elif i == 1:
            nav[0].append(button(page, "BackButton", at(-230, -330, 380, 150), L("common.back"),
                                   CREAM, 56))
            nav[2].append(button(page, "NextButton", at(230, -330, 380, 150), L("menu.more"), MINT,
                                   56))
        elif i == 2:
            site = button(page, "SiteButton", at(0, -120, 640, 170), L("common.site"), CORAL,
                          60)
            nav[1].append(button(page, "BackButton", at(0, -360, 480, 150), L("common.back"), CREAM,
                                 56))
        else:
            last_site = button(page, "SiteButton", at(0, -200, 640, 170), L("common.site"),
                               CORAL, 60)
            nav[0].append(button(page, "HomeButton", at(0, -420, 480, 150), L("menu.home"), CREAM,
                                 56))
        pages.append(page)
    about = button(root, "AboutButton", at(-400, 120, 150, 150, 0.5, 0), "i", PURPLE, 72,
                   "Circle", CREAM)
    start_menu_controls(root, pages)
    return finish(root, startButton=start, siteButton=site, lastSiteButton=last_site,
                  animatorsPosition=groups["position"], animatorsRotation=groups["rotation"],
                  animatorsScale=groups["scale"], pages=pages, firstPageButtons=nav[0],
                  seconsPageButtons=nav[1], thirtPageButtons=nav[2], aboutButton=about)


def hud():
    root = canvas_root("UICanvasHUD", "UIHUDView", 3)
    top = root.add(Node("TopBar", {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                   "anchoredPosition": [0, -120], "sizeDelta": [0, 200],
                                   "pivot": [0.5, 0.5]}))
    back = button(top, "BackButton", at(110, 0, 150, 150, 0, 0.5), "<", CREAM, 80, "Circle")
    hint = button(top, "HintButton", at(-110, 0, 150, 150, 1, 0.5), "?", YELLOW, 80, "Circle")
    flash = button(top, "FlashButton", at(-280, 0, 150, 150, 1, 0.5), "\u26a1", CREAM, 72,
                   "Circle")
    # The language pop-up; the label is the current language's code.
    language = button(top, "LanguageButton", at(280, 0, 150, 150, 0, 0.5), L("language.code"),
                      CREAM, 56, "Circle")
    language.comp("EventButton", events=["E_LanguageShow"], sound="main_button")
    hud_controls(top)
    bottom = root.add(Node("BottomBar", {"anchorMin": [0, 0], "anchorMax": [1, 0],
                                         "anchoredPosition": [0, 190], "sizeDelta": [0, 300],
                                         "pivot": [0.5, 0.5]}))
    photo = button(bottom, "PhotoButton", at(0, 0, 250, 250), None, WHITE, 0, "Circle")
    shape(photo, "Ring", full(18), CORAL, "Ring")
    shape(photo, "Dot", full(54), CORAL, "Circle")
    restart = button(bottom, "RestartButton", at(-330, 0, 160, 160), "\u21bb", CREAM, 84, "Circle")
    focus = button(bottom, "CameraFocuseButton", at(330, 0, 160, 160), "\u25ce", CREAM, 84,
                   "Circle")
    hint_obj = root.add(Node("Hint", at(0, 80, 860, 760)))
    for i, (x, y) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)]):
        corner = hint_obj.add(Node("Corner%d" % i, at(x * 330, y * 220, 140, 140)))
        shape(corner, "H", at(0, y * 60, 140, 22), WHITE, "Pill")
        shape(corner, "V", at(x * 60, 0, 22, 140), WHITE, "Pill")
    bubble = hint_obj.add(Node("Bubble", at(0, -380, 860, 170)))
    image(bubble, "#3B2F5CCC", "Pill")
    text(bubble, "Text", full(), L("hud.hint"), 54, CREAM)
    # NOTE: invisible until the notice fades it in.
    saved_text = text(root, "PhotoSaved", at(0, 520, 700, 140), L("hud.photoSaved"), 64,
                      "#4CD4A000")
    timer = text(root, "VideoTimer", at(0, -560, 400, 100, 0.5, 1), "00:00", 50, CORAL)
    video_saved = text(root, "VideoSaved", at(0, 380, 700, 120), "", 56, MINT)
    start = root.add(Node("VideoCapturingStart", at(0, 0, 10, 10)))
    stop = root.add(Node("VideoCapturingStop", at(0, 0, 10, 10)))
    return finish(root, backButton=back, flashButton=flash, photoButton=photo,
                  cameraFocuseButton=focus, hintButton=hint, restartButton=restart,
                  videoTimerText=timer, photoSavedText=saved_text, videoSavedText=video_saved,
                  videoCapturingStop=stop, videoCapturingStart=start, hintObject=hint_obj)


def hint_screen(name, view, message, glyph):
    root = canvas_root(name, view, 15)
    card = root.add(Node("Card", at(0, -520, 860, 300)))
    image(card, "#3B2F5CDD", "Card")
    shape(card, "Icon", at(-300, 0, 170, 170), YELLOW, "Circle")
    text(card, "Glyph", at(-300, 0, 170, 170), glyph, 100, INK)
    text(card, "Text", at(110, 0, 560, 260), message, 54, CREAM)
    return finish(root)


# --- the adults' corner -----------------------------------------------------------------------

def pin(ax, ay, w, h):
    """A w x h rectangle centred on the anchor point (ax, ay) of its parent, at anchored (0, 0),
    for parts that slide in to their anchored position."""
    return at(0, 0, w, h, ax, ay)


def raises(node, *events):
    """Makes a button raise the events, in order, when clicked (an EventButton)."""
    node.comp("EventButton", events=list(events))
    return node


def icon_button(parent, name, rect, sprite, color, glyph_color=INK, label=None):
    """A round button with a drawn picture and, optionally, a caption under it."""
    b = button(parent, name, rect, None, color, 0, "Circle")
    face = b.children[0]
    shape(face, "Icon", full(rect["sizeDelta"][0] * 0.2), glyph_color, sprite)
    if label:
        text(b, "Caption", {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                            "anchoredPosition": [0, -34], "sizeDelta": [320, 60],
                            "pivot": [0.5, 0.5]}, label, 36, CREAM)
    return b


def start_menu_controls(root, pages):
    """The ways from the start menu into the grown-ups' corner (through the parent gate), to the
    language choice and, on the About page, to the book pop-up."""
    raises(icon_button(root, "GrownUpsButton", at(-170, -130, 150, 150, 1, 1), "Gear", CREAM,
                       INK, L("menu.grownUps")), "E_ShowParentGateView")
    raises(icon_button(root, "LanguageButton", at(170, -130, 150, 150, 0, 1), "Globe", CREAM,
                       INK, L("menu.language")), "E_LanguageShow")
    raises(button(pages[3], "BookButton", at(0, -30, 640, 150), L("menu.book"), YELLOW, 56),
           "E_UICanvasISBNPopUpShow")


def hud_controls(top):
    """The way from the camera view back to the start menu."""
    raises(icon_button(top, "HomeButton", at(450, 0, 150, 150, 0, 0.5), "House", CREAM),
           "E_UICanvasStartMenuShow", "E_UICanvasHUDHide")


def close_x(window):
    return button(window, "CloseButton", at(-70, -70, 110, 110, 1, 1), "\u2715", CORAL, 56,
                  "Circle", CREAM)


def settings():
    root = canvas_root("UICanvasSettings", "UISettingsView", 30)
    fader(root)
    window, _, _ = dialog(root, L("settings.title"), None, 940, 1540)
    close = close_x(window)
    sound = window.add(Node("Sound", at(0, 430, 760, 170)))
    image(sound, "#3B2F5C14", "Pill")
    text(sound, "Label", at(-80, 0, 320, 150), L("settings.sound"), 64, INK, "Bold",
         "MiddleLeft")
    switch = sound.add(Node("Switch", at(220, 0, 260, 130)))
    image(switch, "#3B2F5C33", "Pill", raycast=True)
    knob = shape(switch, "Knob", at(60, 0, 120, 120), MINT, "Circle")
    switch.comp("Toggle", isOn=True, graphic=knob, targetGraphic=switch)
    on = text(sound, "On", at(-300, 0, 110, 110), "\u266a", 84, MINT)
    off = text(sound, "Off", at(-300, 0, 110, 110), "\u2715", 64, CORAL, active=False)
    inside = [("email", "EmailButton", L("email.title"), SKY),
              ("credits", "CreditsButton", L("credits.title"), SKY),
              (None, "PrivacyNoticeButton", L("privacy.title"), SKY)]
    made = {}
    for i, (field, name, label, color) in enumerate(inside):
        b = button(window, name, at(0, 255 - 160 * i, 760, 140), label, color, 56)
        if field:
            made[field] = b
        else:
            raises(b, "E_UIPrivacyShow")
    text(window, "OutsideNote", at(0, -190, 820, 70), L("settings.outsideNote"), 40, "#3B2F5CB3",
         "Normal")
    outside = [("rateUS", "RateUsButton", L("settings.rate"), YELLOW),
               ("privacy", "PrivacyButton", L("settings.privacyPolicy"),
                CORAL),
               ("www", "WwwButton", L("settings.site"), CORAL)]
    for i, (field, name, label, color) in enumerate(outside):
        made[field] = button(window, name, at(0, -295 - 150 * i, 760, 130), label, color, 52)
    # The application's version and the device's model, filled in when the screen opens.
    text(window, "Version", at(0, -705, 860, 50), "", 28, "#3B2F5C99", "Normal").comp(
        "versiontext")
    return finish(root, closeButton=close, musicButton=switch, toggleOnObject=on,
                  toggleOffObject=off, **made)


def credits():
    root = canvas_root("UICanvasCredits", "UICreditsView", 30)
    image(root.add(Node("Background", full())), NIGHT, raycast=True)
    stars(root, [(-420, 820, 70, "#FFFFFF66"), (380, 700, 50, "#FFFFFF55"),
                 (-360, -600, 60, "#FFFFFF44"), (420, -820, 80, "#FFC93C66")])
    # NOTE: the panel hangs from the top edge; the view sets the title's height in it for the
    # screen's shape, and the text block hangs below the title, so both rise together.
    panel = root.add(Node("ContentPanel", {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                          "anchoredPosition": [0, 900], "sizeDelta": [1000, 10],
                                          "pivot": [0.5, 0.5]}))
    title = text(panel, "Title", at(0, -1700, 900, 200), L("credits.title"), 96,
                 YELLOW)
    # NOTE: the names of the libraries and their licences stand as they are in every language.
    body = L("credits.text")
    content = text(title, "Content", {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                      "anchoredPosition": [0, -40], "sizeDelta": [900, 8400],
                                      "pivot": [0.5, 1]}, body, 50, CREAM, "Normal",
                   "UpperCenter")
    close = close_x(root)
    return finish(root, closeButton=close, contentPanel=panel, textTitle=title, content=content)


def email_form():
    root = canvas_root("UICanvasEmail", "UIEmailView", 35)
    fader(root)
    window, _, _ = dialog(root, L("email.title"), None, 940, 1300)
    close = close_x(window)
    text(window, "Subtitle", at(0, 405, 840, 70), L("email.subtitle"), 40, "#3B2F5CB3",
         "Normal")
    fields = {}
    for field, hint, y, h, align, kind in [
            ("email", L("email.address"), 285, 130, "MiddleLeft", "EmailAddress"),
            ("message", L("email.message"), -40, 420, "UpperLeft", "Standard")]:
        # A soft frame behind the white field, so it stands out from the window.
        shape(window, field.capitalize() + "Frame", at(0, y, 812, h + 12), "#3B2F5C2E", "Card")
        box = window.add(Node(field.capitalize() + "Field", at(0, y, 800, h)))
        image(box, WHITE, "Card", raycast=True)
        t = text(box, "Text", full(24), "", 46, INK, "Normal", align)
        # NOTE: transparent until a flash turns it red with the text.
        t.comp("Outline", effectColor="#FF000000", effectDistance=[2, -2])
        ph = text(box, "Placeholder", full(24), hint, 46, "#3B2F5C80", "Italic", align)
        box.comp("InputField", textComponent=t, placeholder=ph, targetGraphic=box,
                 contentType=kind,
                 lineType="MultiLineNewline" if field == "message" else "SingleLine")
        fields[field] = t
    sending = text(window, "Sending", at(0, -330, 800, 70), L("email.sending"), 42,
                   "#3B2F5CCC", "Italic", active=False)
    send = button(window, "SendButton", at(0, -500, 600, 160), L("email.send"), MINT, 64)
    return finish(root, closeButton=close, sendButton=send, sendingNotice=sending, **fields)


def popup():
    root = canvas_root("UICanvasPopUp", "UIPopUpView", 40)
    fader(root)
    window, t, d = dialog(root, "", "")
    d2 = text(window, "Description2", at(0, -120, 760, 120), "", 44, INK, "Normal")
    icon = shape(window, "Icon", at(0, 200, 220, 220), YELLOW, "Star")
    field = window.add(Node("InputField", at(0, -60, 760, 120)))
    image(field, WHITE, "Card", raycast=True)
    inp = text(field, "Text", full(20), "", 46, INK, "Normal", "MiddleLeft")
    ph = text(field, "Placeholder", full(20), "", 46, "#3B2F5C66", "Italic", "MiddleLeft")
    field.comp("InputField", textComponent=inp, placeholder=ph, targetGraphic=field)
    err = text(window, "Error", at(0, -170, 760, 70), "", 38, CORAL, "Normal")
    yes = button(window, "YesButton", at(-210, -370, 380, 160), L("button.yes"), MINT, 60)
    no = button(window, "NoButton", at(210, -370, 380, 160), L("button.no"), CORAL, 60)
    ok = button(window, "OkButton", at(0, -370, 600, 160), L("button.ok"), MINT, 60)
    close = close_x(window)
    lab = lambda b: b.children[0].children[0]
    return finish(root, YesButton=lab(yes), NoButton=lab(no), OkButton=lab(ok), title=t,
                  description=d, description2=d2, InputFieldText=inp, InputFieldPlaceholder=ph,
                  error=err, icon=icon, YesButtonGO=yes, NoButtonGO=no, OkButtonGO=ok,
                  CloseButtonGO=close, titleGO=t, descriptionGO=d, InputFieldTextGO=field,
                  InputFieldPlaceholderGO=ph, IconGO=icon, description2GO=d2)


def warning_popup():
    root = Node("UICanvasWarningPopUp")
    root.comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=60)
    root.comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
              matchWidthOrHeight=0.5)
    # NOTE: hidden until a request is there to show.
    line = text(root, "Description", at(0, 0, 1000, 160), "", 64, CORAL, active=False)
    line.comp("Outline", effectColor=WHITE, effectDistance=[4, -4])
    root.comp("UIWarningPopUpView", description=line)
    return root


def exit_popup():
    root = canvas_root("UICanvasAndroidExitPopUp", "UICanvasAndroidExitPopUpView", 45)
    fader(root)
    window, _, _ = dialog(root, L("exit.title"), None)
    shape(window, "Moon", at(0, 150, 170, 170), PURPLE, "Moon")
    text(window, "Description", at(0, -90, 760, 160), L("exit.text"), 46, INK, "Normal")
    ex = button(window, "ExitButton", at(-210, -370, 380, 160), L("exit.leave"), CORAL,
                60)
    back = button(window, "BackButton", at(210, -370, 380, 160), L("exit.stay"), MINT,
                  60)
    return finish(root, Exit=ex, back=back, panel=window)


def notice(name, view, title, body, hide_event):
    root = canvas_root(name, view, 45)
    fader(root)
    window, _, _ = dialog(root, title, body)
    ok = button(window, "OkButton", at(0, -370, 600, 160), L("button.ok"), MINT, 60)
    raises(ok, hide_event)
    return finish(root)


def rate_popup():
    root = canvas_root("UICanvasRatePopUp", "UIRatePopUpView", 45)
    fader(root)
    window, _, _ = dialog(root, L("rate.title"), None)
    stars(window, [(-240, 110, 100, YELLOW), (-120, 130, 100, YELLOW), (0, 140, 110, YELLOW),
                   (120, 130, 100, YELLOW), (240, 110, 100, YELLOW)])
    text(window, "Description", at(0, -100, 760, 160), L("rate.text"), 46, INK, "Normal")
    go = button(window, "GoButton", at(-210, -370, 380, 160), L("rate.go"), YELLOW, 54)
    ex = button(window, "ExitButton", at(210, -370, 380, 160), L("rate.later"), SKY, 54)
    return finish(root, go=go, exit=ex)


def isbn_popup():
    root = canvas_root("UICanvasISBNPopUp", "UISBNPopUpView", 45)
    fader(root)
    window, _, _ = dialog(root, L("isbn.title"), None, 920, 1200)
    book = window.add(Node("Book", at(0, 200, 420, 300)))
    shape(book, "Left", at(-105, 0, 210, 290), CORAL, "Card")
    shape(book, "Right", at(105, 0, 210, 290), PURPLE, "Card")
    shape(book, "PageLeft", at(-95, 6, 170, 240), CREAM, "Card")
    shape(book, "PageRight", at(95, 6, 170, 240), CREAM, "Card")
    stars(book, [(-95, 10, 110, YELLOW), (95, 10, 110, CORAL)])
    text(window, "Details", at(0, -100, 800, 260), L("isbn.text"), 46, INK, "Normal")
    close = close_x(window)
    www = button(window, "WwwButton", at(0, -350, 680, 150), L("isbn.site"), CORAL, 54)
    text(window, "GateNote", at(0, -480, 800, 60), L("isbn.gateNote"), 38, "#3B2F5CB3", "Normal")
    return finish(root, closeButton=close, www=www, windows=window)


def share_popup():
    """The photo in a white card on a cream window, a title over it, save and share under it."""
    root = canvas_root("UICanvasSharePopUp", "UISharePopUpView", 40)
    dim = fader(root)
    window = image(root.add(Node("Window", at(0, 40, 940, 1640))), "#00000040", "Panel")
    image(window.add(Node("Face", lift(16))), CREAM, "Panel", raycast=True)
    stars(window, [(-395, 720, 90, YELLOW), (-300, 790, 44, CORAL), (-420, -520, 56, MINT),
                   (410, -560, 80, PURPLE)])
    text(window, "Title", at(0, 700, 700, 130), L("share.title"), 76, INK)
    area = window.add(Node("PhotoArea", at(0, 60, 800, 1100)))
    frame = area.add(Node("Frame", full()))
    frame.comp("AspectRatioFitter", aspectMode="FitInParent", aspectRatio=0.5625)
    image(frame, WHITE, "Card", outline="#3B2F5C33")
    # NOTE: white like the card, so what the photo leaves of it reads as the card's border.
    mat = frame.add(Node("Mat", full(22)))
    image(mat, WHITE, "Card")
    text(mat, "Waiting", at(0, 0, 300, 300), "\u263a", 200, "#8FD3FF")
    inner = mat.add(Node("Photo", full()))
    inner.comp("AspectRatioFitter", aspectMode="FitInParent", aspectRatio=0.5625)
    # NOTE: see-through until the photo arrives, so the waiting face shows.
    photo = image(inner, "#FFFFFF00")
    denied = window.add(Node("PermissionDenied", at(0, -380, 780, 190), active=False))
    image(denied, CORAL, "Pill")
    text(denied, "Text", full(24), L("share.denied"), 46, CREAM)
    save = button(window, "SaveButton", at(-225, -640, 430, 170), L("share.save"), MINT, 52)
    share = button(window, "ShareButton", at(225, -640, 430, 170), L("share.share"), YELLOW, 52)
    close = close_x(window)
    return finish(root, photo=photo, closeButton=close, SaveButton=save, ShareButton=share,
                  _ratioFitter=frame, _ratioFitter1=inner, GalleryPermissionDeniedobj=denied,
                  window=window, fader=dim, faderColor=0.7)


def share_sheet():
    """The desktop's share sheet: a card rising from the bottom with the four things a desktop
    can do with the photo, and a line that says when one of them is missing."""
    root = Node("UIShareSheet")
    root.comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=60)
    root.comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize",
              referenceResolution=[1080, 1920], matchWidthOrHeight=0.5)
    fader(root)
    card = image(root.add(Node("Card", at(0, 490, 1020, 920, 0.5, 0))), "#00000040", "Panel")
    image(card.add(Node("Face", lift(16))), CREAM, "Panel", raycast=True)
    text(card, "Title", at(0, 340, 800, 120), L("sheet.title"), 70, INK)
    name = text(card, "FileName", at(0, 255, 860, 70), "", 36, "#3B2F5C99", "Normal")
    choices = [("EmailButton", L("sheet.email"), YELLOW), ("ViewerButton", L("sheet.open"), MINT),
               ("FolderButton", L("sheet.folder"), SKY), ("ClipboardButton", L("sheet.copy"), CORAL)]
    made = []
    for i, (name_, label, color) in enumerate(choices):
        x, y = (-235 if i % 2 == 0 else 235), (70 if i < 2 else -150)
        made.append(button(card, name_, at(x, y, 430, 180), label, color, 56))
    message = text(card, "Message", at(0, -340, 900, 140), "", 42, CORAL, active=False)
    close = close_x(card)
    root.comp("ShareSheetPanel", emailButton=made[0], viewerButton=made[1],
              folderButton=made[2], clipboardButton=made[3], closeButton=close,
              message=message, fileName=name)
    return root


def privacy():
    root = canvas_root("UIPrivacy", "UIPrivacyView", 50)
    fader(root)
    window, _, _ = dialog(root, L("privacy.title"), None, 960, 1560)
    text(window, "Text", at(0, -50, 840, 1080), L("privacy.text"), 42, INK, "Normal",
         "UpperLeft")
    close = button(window, "CloseButton", at(0, -650, 560, 150), L("button.ok"), MINT, 64)
    return finish(root, closeButton=close)


def email_result(name, view, title, body, color, mark):
    root = canvas_root(name, view, 50)
    fader(root)
    window, _, _ = dialog(root, title, None)
    close = close_x(window)
    badge = shape(window, "Badge", at(0, 130, 220, 220), color, "Circle")
    text(badge, "Mark", full(), mark, 130, CREAM)
    text(window, "Description", at(0, -120, 760, 200), body, 46, INK, "Normal")
    ok = button(window, "OkButton", at(0, -370, 600, 160), L("button.ok"), color, 60)
    return finish(root, closeButton=close, okButton=ok)


def language():
    root = canvas_root("UILanguagePopUp", "UILanguageView", 45)
    fader(root)
    window, _, _ = dialog(root, L("language.title"), None, 900, 1400)
    close = close_x(window)
    langs = [("engButton", L("language.english")), ("polButton", L("language.polish")),
             ("sloButton", L("language.slovak")), ("itaButton", L("language.italian")),
             ("czeButton", L("language.czech"))]
    made = {}
    colors = [YELLOW, CORAL, MINT, PURPLE, SKY]
    for i, (field, label) in enumerate(langs):
        made[field] = button(window, field[0].upper() + field[1:], at(0, 340 - 190 * i, 680, 150),
                             label, colors[i], 58)
    return finish(root, closeButton=close, **made)


def parent_gate():
    root = canvas_root("UICanvasParentGate", "UIParentGateView", 55)
    bg = fader(root, "#2E3A87F0")
    # NOTE: named "ParentGate": the show command looks for that name, so a second request while
    # the gate is up brings back this one instead of stacking another.
    panel = root.add(Node("ParentGate", at(0, 0, 960, 1400)))
    image(panel, CREAM, "Panel", raycast=True)
    # NOTE: narrower than the panel, so a long title in another language clears the gear and
    # the close button.
    title = text(panel, "Title", pin(0.5, 0.90, 680, 140), L("parentgate.title"), 60)
    shape(title, "Gear", at(-395, 0, 90, 90), PURPLE, "Gear")
    # NOTE: the view writes the instruction with the picture it picked.
    message = text(panel, "Message", pin(0.5, 0.72, 860, 300), "", 56, INK, "Normal")
    holders = {}
    pics = {}
    pressed = {}
    for i, (kind, color) in enumerate([("sun", YELLOW), ("star", CORAL), ("moon", PURPLE)]):
        holder = panel.add(Node(kind.capitalize() + "Holder", at(-290 + 290 * i, -130, 270, 270)))
        image(holder, "#3B2F5C12", "Circle")
        holders[kind] = holder
        b = holder.add(Node(kind.capitalize(), full(10)))
        image(b, color, kind.capitalize(), raycast=True)
        b.comp("Button", targetGraphic=b)
        b.comp("PointerEventRelay", target=root, pointerDown=kind.capitalize() + "OnPointerDown",
               pointerUp="PictureOnPointerUp")
        pics[kind] = b
        pressed[kind] = shape(b, "Pressed", full(-24), color, "Ring", active=False)
    text(panel, "Hint", pin(0.5, 0.12, 860, 120), L("gate.hint"), 40, "#3B2F5CB3", "Italic")
    close = close_x(panel)
    return finish(root, backgroundImage=bg, panel=panel, message=message, closeButton=close,
                  sun=pics["sun"], star=pics["star"], moon=pics["moon"],
                  sunHolder=holders["sun"], starHolder=holders["star"],
                  moonHolder=holders["moon"], pressedStar=pressed["star"],
                  pressedSun=pressed["sun"], pressedMoon=pressed["moon"], title=title)


SCREENS = [
    loading_screen, designed_for_families, instructions, start_menu, hud, settings, credits,
    email_form, popup, warning_popup, exit_popup, rate_popup, isbn_popup, share_popup, share_sheet,
    privacy,
    language, parent_gate,
    lambda: hint_screen("UICanvasHint", "UIHintView", L("hint.star"), "\u2605"),
    lambda: hint_screen("UICanvasHintTap", "UIHintView", L("hint.tap"), "\u261b"),
    lambda: hint_screen("UICanvasInteractiveHint", "UIInteractiveHintView", L("hint.play"),
                        "\u263a"),
    lambda: notice("UICanvasUpdatePopUp", "UIUpdatePopUpView", L("update.title"),
                   L("update.text"), "E_UICanvasUpdatePopUpHide"),
    lambda: notice("UICanvasConnectionLostPopUp", "UIConnectionLostPopUpView",
                   L("connection.title"), L("connection.text"),
                   "E_UICanvasConnectionLostPopUpHide"),
    lambda: email_result("UICanvasEmailSent", "UIEmailSentView", L("emailSent.title"),
                         L("emailSent.text"), MINT, "\u2713"),
    lambda: email_result("UICanvasEmailFail", "UIEmailFailView", L("emailFail.title"),
                         L("emailFail.text"), CORAL, "!"),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "assets", "Resources", "Prefabs", "UI")
    os.makedirs(out, exist_ok=True)
    for make in SCREENS:
        root = make()
        with open(os.path.join(out, root.name + ".json"), "w") as f:
            json.dump(root.json(), f, indent=1, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
