#!/usr/bin/env python3
"""Draws the screens' sprites into assets/textures/ui/ and writes the screen templates into
assets/ui/ (one per panel class, named after it, and Canvas.json, the canvas they go under).

    python3 scripts/make-ui.py            # from the repository root

Only the standard library: the PNGs are drawn pixel by pixel with anti-aliased edges. The
layout is for a landscape 1024 x 576 canvas (the scaler keeps the height at 576 units), y up,
positions from each rect's anchor. Every label carries its Chinese and English text.
"""

import importlib
import json
import os
import pkgutil
import sys

from uikit import *  # noqa: F401,F403  the kit is this script's vocabulary
from uikit import TEXTURES, TEMPLATES, save_png


SPRITES = {
    "panel": ((560, 380), lambda: box(560, 380, 22, (30, 36, 50), PANEL, 0.94, PANEL_EDGE, 0.16)),
    "panel_small": ((480, 260), lambda: box(480, 260, 22, (30, 36, 50), PANEL, 0.94, PANEL_EDGE, 0.16)),
    "pill": ((200, 44), lambda: box(200, 44, 22, (18, 22, 32), (18, 22, 32), 0.78, PANEL_EDGE, 0.14)),
    "message": ((520, 64), lambda: box(520, 64, 32, (26, 31, 44), (18, 22, 32), 0.92, ACCENT, 0.7)),
    "button_primary": ((280, 72), lambda: box(280, 72, 18, (232, 128, 36), (196, 84, 18), 1.0, (255, 214, 160), 0.55)),
    "button_secondary": ((280, 72), lambda: box(280, 72, 18, SECOND, SECOND_DARK, 0.96, PANEL_EDGE, 0.18)),
    "button_small": ((180, 52), lambda: box(180, 52, 14, SECOND, SECOND_DARK, 0.92, PANEL_EDGE, 0.18)),
    "button_small_primary": ((180, 52), lambda: box(180, 52, 14, (232, 128, 36), (196, 84, 18), 1.0, (255, 214, 160),
                                                    0.5)),
    "button_round": ((64, 64), lambda: circle(64, (26, 31, 44), 0.86, PANEL_EDGE, 0.3)),
    "button_plus": ((30, 30), lambda: circle(30, ACCENT, 1.0)),
    "slider_track": ((300, 14), lambda: box(300, 14, 7, (12, 14, 20), (34, 38, 50), 0.95)),
    "slider_fill": ((300, 14), lambda: box(300, 14, 7, (250, 164, 60), (226, 120, 28), 1.0)),
    "bar_fill": ((560, 18), lambda: box(560, 18, 9, (250, 164, 60), (226, 120, 28), 1.0)),
    "slider_handle": ((34, 34), lambda: circle(34, (255, 255, 255), 1.0, ACCENT, 1.0, 5)),
    "bar_track": ((560, 18), lambda: box(560, 18, 9, (12, 14, 20), (34, 38, 50), 0.9, PANEL_EDGE, 0.15, 1.5)),
    "icon_pause": ((40, 40), lambda: strokes(40, [(0.36, 0.22, 0.36, 0.78), (0.64, 0.22, 0.64, 0.78)], 7)),
    "icon_close": ((32, 32), lambda: strokes(32, [(0.25, 0.25, 0.75, 0.75), (0.75, 0.25, 0.25, 0.75)], 4.5)),
    "icon_plus": ((30, 30), lambda: strokes(30, [(0.5, 0.26, 0.5, 0.74), (0.26, 0.5, 0.74, 0.5)], 4)),
    "icon_settings": ((40, 40), lambda: gear(40)),
    "icon_exit": ((40, 40), lambda: power(40)),
    "icon_coin": ((32, 32), lambda: coin(32)),
    "icon_brawn": ((32, 32), lambda: bolt(32)),
    "backdrop": ((512, 288), lambda: backdrop(512, 288)),
}


def areas():
    import screens
    return [importlib.import_module("screens." + m.name) for m in pkgutil.iter_modules(screens.__path__)]


def draw_sprites():
    os.makedirs(TEXTURES, exist_ok=True)
    every = dict(SPRITES)
    for area in areas():
        every.update(area.SPRITES)
    for name, ((w, h), make) in every.items():
        save_png(os.path.join(TEXTURES, name + ".png"), w, h, make())
        print("textures/ui/%s.png  %dx%d" % (name, w, h))



def canvas():
    return {"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "sortOrder": 10},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1024, 576],
         "followOrientation": True, "landscapeMatch": 1, "portraitMatch": 0},
    ]}


def start_panel():
    form = node("Form", stretch(), [{"type": "CanvasGroup"}], [
        label("Title", "CORVEL", "CORVEL", rect((0.5, 0.5), (0, 70), (900, 110)), 92),
        label("Subtitle", "荒野求生 · 多人射击", "SURVIVE  ·  SCAVENGE  ·  SHOOT", rect((0.5, 0.5), (0, -6), (900, 40)), 24,
              colour=SOFT),
        slider("Bar", "Form/Bar", rect((0.5, 0), (0, 84), (560, 18)), False, "bar_track", False),
        label("Loading", "加载", "Loading", rect((0.5, 0), (0, 116), (400, 30)), 20, colour=SOFT),
    ])
    return panel("StartPanel", form, refs(slider="Form/Bar"), dim=False,
                 root_image={"type": "UIImage", "sprite": sprite("backdrop")})


def load_panel():
    form = node("Form", stretch(), [{"type": "CanvasGroup"}], [
        label("Title", "加载", "Loading", rect((0.5, 0.5), (0, 20), (600, 60)), 40),
        label("Hint", "准备战场", "Getting the battlefield ready", rect((0.5, 0.5), (0, -28), (700, 34)), 22,
              colour=SOFT),
        slider("Bar", "Form/Bar", rect((0.5, 0), (0, 84), (560, 18)), False, "bar_track", False),
    ])
    return panel("LoadPanel", form, refs(slider="Form/Bar"), dim=False,
                 root_image={"type": "UIImage", "sprite": sprite("backdrop")})


def counter(name, icon, text_name, plus_name, pos):
    return node(name, rect((1, 1), pos, (200, 44), (1, 1)), [{"type": "UIImage", "sprite": sprite("pill")}], [
        image("Icon", rect((0, 0.5), (26, 0), (30, 30)), icon, raycast=False),
        plain_text(text_name, "0", rect((0, 0.5), (50, 0), (110, 40), (0, 0.5)), 24, "MiddleLeft"),
        icon_button(plus_name, "icon_plus", rect((1, 0.5), (-22, 0), (30, 30)), round_sprite="button_plus",
                    icon_size=30),
    ])


def main_panel():
    form = node("Form", stretch(), [{"type": "CanvasGroup"}], [
        label("Title", "CORVEL", "CORVEL", rect((0, 1), (48, -40), (520, 84), (0, 1)), 72, "UpperLeft"),
        label("Subtitle", "荒野求生 · 多人射击", "SURVIVE  ·  SCAVENGE  ·  SHOOT", rect((0, 1), (52, -124), (620, 30), (0, 1)),
              20, "UpperLeft", SOFT),
        counter("Coins", "icon_coin", "CoinsText", "CoinsBtn", (-236, -24)),
        counter("Brawns", "icon_brawn", "BrawnsText", "BrawnBtn", (-24, -24)),
        plain_text("BrawnsTime", "", rect((1, 1), (-24, -72), (200, 24), (1, 1)), 18, "MiddleCenter", SOFT,
                   active=False),
        button("PlayModOne", "大逃杀", "Battle Royale", rect((1, 0.5), (-56, 20), (280, 72), (1, 0.5)), size=30),
        button("PlayModTwo", "训练场", "Sandbox", rect((1, 0.5), (-56, -68), (280, 72), (1, 0.5)), "button_secondary",
               size=28),
        button("MoreWays", "角色与联机", "Characters & online", rect((1, 0.5), (-56, -148), (280, 64), (1, 0.5)),
               "button_secondary", size=24),
        button("Sign", "签到", "Daily reward", rect((0, 0.5), (48, 24), (180, 52), (0, 0.5)), "button_small", 22),
        button("Shop", "商店", "Shop", rect((0, 0.5), (48, -40), (180, 52), (0, 0.5)), "button_small", 22),
        button("Turn", "转盘", "Lucky wheel", rect((0, 0.5), (48, -104), (180, 52), (0, 0.5)), "button_small", 22),
        button("Gird", "拼图", "Puzzle", rect((0, 0.5), (48, -168), (180, 52), (0, 0.5)), "button_small", 22),
        button("Debug", "调试", "Debug", rect((0, 0.5), (48, -232), (180, 52), (0, 0.5)), "button_small", 22,
               active=False),
        button("Privacy", "隐私政策", "Privacy", rect((0, 0), (48, 28), (150, 44), (0, 0)), "button_small", 18,
               active=False),
        button("More", "更多游戏", "More games", rect((0, 0), (210, 28), (150, 44), (0, 0)), "button_small", 18,
               active=False),
        button("Logout", "退出登录", "Log out", rect((0, 0), (372, 28), (150, 44), (0, 0)), "button_small", 18,
               active=False),
        icon_button("Setting", "icon_settings", rect((1, 0), (-112, 28), (64, 64), (1, 0))),
        icon_button("Exit", "icon_exit", rect((1, 0), (-28, 28), (64, 64), (1, 0))),
    ])
    fields = refs(coins="Form/Coins/CoinsText", brawns="Form/Brawns/BrawnsText", brawnsTime="Form/BrawnsTime",
                  playModOneBtn="Form/PlayModOne", playModTwoBtn="Form/PlayModTwo", privacyBtn="Form/Privacy",
                  moveBtn="Form/More", settingBtn="Form/Setting", exitBtn="Form/Exit", logoutBtn="Form/Logout",
                  coinsBtn="Form/Coins/CoinsBtn", brawnBtn="Form/Brawns/BrawnBtn", signBtn="Form/Sign",
                  shopBtn="Form/Shop", turnBtn="Form/Turn", girdBtn="Form/Gird", debugBtn="Form/Debug",
                  moreWaysBtn="Form/MoreWays")
    return panel("MainPanel", form, fields, dim=False, root_image={"type": "UIImage", "sprite": sprite("backdrop")},
                 buttons=["Form/PlayModOne", "Form/PlayModTwo", "Form/MoreWays"], anime=True, fade=0.8)


def game_panel():
    form = node("Form", stretch(), [{"type": "CanvasGroup"}], [
        icon_button("Pause", "icon_pause", rect((1, 1), (-28, -24), (56, 56), (1, 1)), icon_size=34),
        icon_button("Setting", "icon_settings", rect((1, 1), (-96, -24), (56, 56), (1, 1)), icon_size=34),
        plain_text("LevelName", "", rect((0, 1), (24, -24), (400, 30), (0, 1)), 20, "MiddleLeft", SOFT),
    ])
    return panel("GamePanel", form, refs(pauseBtn="Form/Pause", settingBtn="Form/Setting", LevelName="Form/LevelName"),
                 dim=False)


def dialog(name, title_zh, title_en, children, size="panel"):
    w, h = {"panel": (560, 380), "panel_small": (480, 260)}[size]
    return node("Form", rect(size=(w, h)), [{"type": "CanvasGroup"}, {"type": "UIImage", "sprite": sprite(size)}],
                [label("Title", title_zh, title_en, rect((0.5, 1), (0, -44), (w - 60, 44)), 32)] + children)


def pause_panel():
    form = dialog("Form", "暂停", "Paused", [
        button("Resume", "继续游戏", "Resume", rect((0.5, 0.5), (0, 40), (280, 72)), size=28),
        button("Restart", "重新开始", "Restart", rect((0.5, 0.5), (0, -44), (280, 72)), "button_secondary", 26),
        button("Home", "返回主页", "Home", rect((0.5, 0.5), (0, -128), (280, 72)), "button_secondary", 26),
    ])
    return panel("PausePanel", form, refs(resumeBtn="Form/Resume", restartBtn="Form/Restart", homeBtn="Form/Home"))


def setting_panel():
    rows = []
    for i, (key, zh, en) in enumerate((("Music", "音乐", "Music"), ("Sound", "音效", "Sound"))):
        y = 52 - i * 84
        rows.append(label(key + "Label", zh, en, rect((0.5, 0.5), (-170, y), (120, 40), (0, 0.5)), 26, "MiddleLeft"))
        rows.append(slider(key + "Slider", "Form/" + key + "Slider", rect((0.5, 0.5), (60, y), (300, 14))))
    form = dialog("Form", "设置", "Settings", rows + [
        plain_text("Email", "", rect((0.5, 0), (0, 44), (500, 30)), 20, "MiddleCenter", SOFT, active=False),
        icon_button("Close", "icon_close", rect((1, 1), (-10, -10), (52, 52), (1, 1)), icon_size=28),
    ])
    return panel("SettingPanel", form, refs(closeBtn="Form/Close", musicSlider="Form/MusicSlider",
                                            soundSlider="Form/SoundSlider", email="Form/Email"))


def confirm_panel(cls, title_zh, title_en, zh, en):
    form = dialog("Form", title_zh, title_en, [
        label("Question", zh, en, rect((0.5, 0.5), (0, 10), (420, 70)), 24, colour=SOFT),
        button("Yes", "确定", "Yes", rect((0.5, 0), (-110, 40), (180, 52), (0.5, 0)), "button_small_primary", 24),
        button("No", "取消", "No", rect((0.5, 0), (110, 40), (180, 52), (0.5, 0)), "button_small", 24),
    ], "panel_small")
    return panel(cls, form, refs(yesBtn="Form/Yes", noBtn="Form/No"))


def tips_panel():
    form = dialog("Form", "恭喜获得", "You got", [
        image("Prize", rect((0.5, 0.5), (0, 30), (96, 96)), "icon_coin", raycast=False),
        plain_text("Count", "0", rect((0.5, 0.5), (0, -48), (300, 44)), 34, colour=GOLD),
        button("Get", "领取", "Take it", rect((0.5, 0), (0, 36), (280, 72), (0.5, 0)), size=28),
    ])
    return panel("TipsPanel", form, dict(refs(image="Form/Prize", countText="Form/Count", getBtn="Form/Get"),
                                         sprites=[sprite("icon_coin"), sprite("icon_brawn")]))


def reward_panel(cls, title_zh, title_en, icon, amount, zh, en):
    """A currency for a rewarded video: what it gives, a free button, and a close button."""
    form = dialog("Form", title_zh, title_en, [
        image("Icon", rect((0.5, 0.5), (0, 44), (96, 96)), icon, raycast=False),
        plain_text("Amount", amount, rect((0.5, 0.5), (0, -26), (300, 44)), 34, colour=GOLD),
        label("Hint", zh, en, rect((0.5, 0.5), (0, -66), (480, 30)), 20, colour=SOFT),
        button("Free", "免费领取", "Watch for free", rect((0.5, 0), (0, 30), (280, 64), (0.5, 0)), size=26),
        icon_button("No", "icon_close", rect((1, 1), (-10, -10), (52, 52), (1, 1)), icon_size=28),
    ])
    return panel(cls, form, refs(freeBtn="Form/Free", noBtn="Form/No"))


def msg_panel():
    form = node("Form", rect((0.5, 0), (0, 120), (520, 64)), [{"type": "CanvasGroup"},
                                                             {"type": "UIImage", "sprite": sprite("message")}],
                [plain_text("Message", "", stretch(12), 24)])
    return panel("MsgPanel", form, refs(message="Form/Message"), dim=False)


def end_panel(cls, title_zh, title_en, first, first_zh, first_en):
    form = dialog("Form", title_zh, title_en, [
        button(first.capitalize(), first_zh, first_en, rect((0.5, 0.5), (0, 0), (280, 72)), size=28),
        button("Home", "返回主页", "Home", rect((0.5, 0.5), (0, -88), (280, 72)), "button_secondary", 26),
    ])
    return panel(cls, form, refs(**{first + "Btn": "Form/" + first.capitalize(), "homeBtn": "Form/Home"}))


def popup():
    """The shared question and password boxes, on a canvas of their own above every screen."""
    def box_buttons():
        return [
            button("Ok", "对", "OK", rect((0.5, 0), (-110, 36), (180, 52), (0.5, 0)), "button_small_primary", 24),
            button("Cancel", "不", "Cancel", rect((0.5, 0), (110, 36), (180, 52), (0.5, 0)), "button_small", 24),
        ]
    info = node("Info", stretch(), [{"type": "UIImage", "color": [0.02, 0.03, 0.06, 0.62]},
                                    dict(refs(ContentText="Info/Box/Text", OkBtn="Info/Box/Ok",
                                              CloseBtn="Info/Box/Cancel"), type="PopUpInfo")],
                [image("Box", rect(size=(480, 260)), "panel_small", children=[
                    plain_text("Text", "", rect((0.5, 1), (0, -90), (420, 120)), 26)] + box_buttons())])
    password = node("Password", stretch(), [{"type": "UIImage", "color": [0.02, 0.03, 0.06, 0.62]},
                                            dict(refs(ServerNameText="Password/Box/Field",
                                                      OkBtn="Password/Box/Ok", CloseBtn="Password/Box/Cancel"),
                                                 type="PopUpPassword")],
                    [image("Box", rect(size=(480, 260)), "panel_small", children=[
                        label("Title", "输入房间密码", "Room password", rect((0.5, 1), (0, -44), (420, 40)), 28),
                        image("Field", rect((0.5, 0.5), (0, 10), (360, 48)), "pill", children=[
                            plain_text("Text", "", stretch(10), 24)],
                              extra=[{"type": "InputField", "contentType": "Password", "characterLimit": 32,
                                      "textComponent": {"ref": "Password/Box/Field/Text"}}]),
                    ] + box_buttons())])
    return {"name": "Popup", "components": [
        stretch(), {"type": "Canvas", "sortOrder": 20},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1024, 576],
         "followOrientation": True, "landscapeMatch": 1, "portraitMatch": 0},
        dict(refs(PopupObject="Info", PopupPasswordObject="Password"), type="Popup"),
    ], "children": [info, password]}


def write_templates():
    os.makedirs(TEMPLATES, exist_ok=True)
    templates = {
        "Canvas": canvas(),
        "StartPanel": start_panel(),
        "LoadPanel": load_panel(),
        "MainPanel": main_panel(),
        "GamePanel": game_panel(),
        "PausePanel": pause_panel(),
        "SettingPanel": setting_panel(),
        "ExitPanel": confirm_panel("ExitPanel", "退出游戏", "Quit", "确定要退出游戏吗？", "Leave the game?"),
        "LogoutPanel": confirm_panel("LogoutPanel", "退出登录", "Log out", "确定要退出登录吗？", "Log out of your account?"),
        "TipsPanel": tips_panel(),
        "MsgPanel": msg_panel(),
        "GetCoinsPanel": reward_panel("GetCoinsPanel", "获取金币", "Get coins", "icon_coin", "+500",
                                      "观看视频即可领取", "Watch a short video to collect them"),
        "BrawnPanel": reward_panel("BrawnPanel", "获取体力", "Get brawns", "icon_brawn", "+2",
                                   "观看视频即可领取", "Watch a short video to collect them"),
        "WinPanel": end_panel("WinPanel", "胜利", "Victory", "next", "下一局", "Next round"),
        "LostPanel": end_panel("LostPanel", "失败", "Defeated", "restart", "再来一局", "Play again"),
        "Popup": popup(),
    }
    for area in areas():
        templates.update(area.templates())
    for name, tree in templates.items():
        path = os.path.join(TEMPLATES, name + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(tree, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print("ui/%s.json" % name)


if __name__ == "__main__":
    if "--templates" not in sys.argv[1:]:
        draw_sprites()
    write_templates()
