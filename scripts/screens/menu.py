"""The menu scene's pages: the saved characters ("Home"), the character looks, the ways to start
a match ("EnterWorld"), the level list, the connection settings and the empty "Lobby" page; the
entry templates of the lists; and the main menu canvas that holds them."""

from uikit import (ACCENT, PANEL, PANEL_EDGE, SOFT, WHITE, box, button, image, label, node, plain_text, rect, refs,
                   sprite, stretch)

# What a page button does (the menu's MenuCommand).
OPEN_PAGE, PREVIOUS, MAIN_PANEL, SINGLE, HOST_ONLINE, HOST_LAN, CONNECT_IP, FIND = range(8)

CARD_TOP = (34, 40, 56)
DIM = [0.6, 0.65, 0.74, 1]

SPRITES = {
    "menu_side": ((420, 536), lambda: box(420, 536, 22, (30, 36, 50), PANEL, 0.9, PANEL_EDGE, 0.16)),
    "level_card": ((630, 108), lambda: box(630, 108, 14, CARD_TOP, PANEL, 0.95, PANEL_EDGE, 0.18)),
    "level_card_big": ((420, 400), lambda: box(420, 400, 18, CARD_TOP, PANEL, 0.94, PANEL_EDGE, 0.16)),
    "char_card": ((170, 250), lambda: box(170, 250, 14, CARD_TOP, PANEL, 0.95, PANEL_EDGE, 0.18)),
    "badge_card": ((380, 76), lambda: box(380, 76, 12, CARD_TOP, PANEL, 0.95, PANEL_EDGE, 0.16)),
    "menu_field": ((300, 48), lambda: box(300, 48, 10, (14, 17, 25), (20, 24, 34), 0.95, PANEL_EDGE, 0.22)),
    "lock_veil": ((64, 64), lambda: box(64, 64, 12, (8, 10, 16), (8, 10, 16), 0.72)),
}


def menu_button(name, zh, en, rt, command, page=None, kind="button_secondary", size=24):
    b = button(name, zh, en, rt, kind, size)
    b["components"].append({"type": "MenuButton", "command": command, "page": page or ""})
    return b


def page(name, children, backdrop=True, extra=()):
    comps = [stretch(), {"type": "CanvasGroup"}, {"type": "PanelInstance"}]
    if backdrop:
        comps.append({"type": "UIImage", "sprite": sprite("backdrop")})
    return node(name, comps[0], comps[1:] + list(extra), children, active=False)


def title(zh, en):
    return label("Heading", zh, en, rect((0, 1), (48, -30), (600, 48), (0, 1)), 36, "UpperLeft")


def back(command=PREVIOUS):
    return menu_button("Back", "返回", "Back", rect((1, 1), (-24, -24), (150, 48), (1, 1)), command,
                       kind="button_small", size=22)


def text_field(name, path, rt, zh, en, limit=16, content=None):
    field = {"type": "InputField", "characterLimit": limit, "textComponent": {"ref": path + "/Text"},
             "placeholder": {"ref": path + "/Placeholder"}}
    if content:
        field["contentType"] = content
    return image(name, rt, "menu_field", children=[
        plain_text("Text", "", stretch(12), 22, "MiddleLeft"),
        label("Placeholder", zh, en, stretch(12), 22, "MiddleLeft", DIM),
    ], extra=[field])


def veil(zh, en, icon_pos=(0, 14), text_rt=None):
    """The advert marker over a locked entry: a dark veil that takes the click and plays the video."""
    return node("Ad", stretch(), [{"type": "UIImage", "sprite": sprite("lock_veil"), "color": [1, 1, 1, 0.92]},
                                  {"type": "Button"}], [
        image("Lock", rect((0.5, 0.5), icon_pos, (56, 56)), "ad_lock", raycast=False),
        label("Text", zh, en, text_rt or rect((0.5, 0.5), (0, -34), (160, 26)), 16, colour=WHITE),
    ])


# ---- entry templates -------------------------------------------------------------------------

def level_entry():
    return {"name": "LevelEntry", "components": [
        rect((0, 1), (0, 0), (630, 108), (0, 1)),
        {"type": "UIImage", "sprite": sprite("level_card")},
        {"type": "Button"},
        dict(refs(Icon="Icon", Name="Name", Detail="Detail", Ad="Ad", selectButton="", videoButton="Ad"),
             type="GUILevelPresetSelector"),
    ], "children": [
        node("Icon", rect((0, 0.5), (8, 0), (164, 92), (0, 0.5)), [{"type": "RawImage", "raycastTarget": False}]),
        plain_text("Name", "", rect((0, 1), (188, -12), (420, 32), (0, 1)), 26, "UpperLeft"),
        plain_text("Detail", "", rect((0, 1), (188, -46), (428, 56), (0, 1)), 15, "UpperLeft", SOFT),
        veil("观看视频解锁", "Watch a video to unlock", (150, 0), rect((0.5, 0.5), (150, -40), (300, 24))),
    ]}


def character_entry():
    return {"name": "CharacterEntry", "components": [
        rect((0, 0.5), (0, 0), (170, 250), (0.5, 0.5)),
        {"type": "UIImage", "sprite": sprite("char_card")},
        {"type": "Button"},
        {"type": "ButtonAnime"},
        dict(refs(GUIImage="Picture", Name="Name", Ad="Ad", selectButton="", videoButton="Ad"),
             type="GUICharacterPreset"),
    ], "children": [
        node("Picture", rect((0.5, 1), (0, -10), (150, 188), (0.5, 1)), [{"type": "RawImage", "raycastTarget": False}]),
        plain_text("Name", "", rect((0.5, 0), (0, 12), (160, 32), (0.5, 0)), 22),
        veil("看视频解锁", "Watch to unlock"),
    ]}


def character_badge():
    return {"name": "CharacterBadge", "components": [
        rect((0, 1), (0, 0), (380, 76), (0, 1)),
        {"type": "UIImage", "sprite": sprite("badge_card")},
        dict(refs(GUIImage="Picture", GUIName="Name", GUIType="Type", playButton="Play", previewButton="Body",
                  deleteButton="Delete"), type="CharacterBadge"),
    ], "children": [
        node("Body", stretch(), [{"type": "UIImage", "color": [1, 1, 1, 0]}, {"type": "Button"}]),
        node("Picture", rect((0, 0.5), (10, 0), (52, 65), (0, 0.5)), [{"type": "RawImage", "raycastTarget": False}]),
        plain_text("Name", "", rect((0, 1), (74, -10), (180, 30), (0, 1)), 22, "UpperLeft"),
        plain_text("Type", "", rect((0, 0), (74, 10), (180, 24), (0, 0)), 16, "LowerLeft", SOFT),
        button("Play", "开始", "Play", rect((1, 0.5), (-58, 0), (100, 44), (1, 0.5)), "button_small_primary", 20),
        node("Delete", rect((1, 0.5), (-10, 0), (40, 40), (1, 0.5)),
             [{"type": "UIImage", "sprite": sprite("button_round")}, {"type": "Button"}],
             [image("Icon", rect(size=(22, 22)), "icon_close", raycast=False)]),
    ]}


# ---- pages -----------------------------------------------------------------------------------

def home_page():
    side = image("Side", rect((0, 0.5), (24, 0), (420, 536), (0, 0.5)), "menu_side", children=[
        label("Heading", "我的角色", "Your characters", rect((0.5, 1), (0, -34), (380, 40)), 30),
        node("List", rect((0.5, 1), (0, -62), (400, 330), (0.5, 1)), [
            {"type": "UIImage", "color": [0, 0, 0, 0.12]}, {"type": "RectMask"},
            {"type": "ScrollRect", "content": {"ref": "Home/Side/List/Content"}, "viewport": {"ref": "Home/Side/List"},
             "horizontal": False}], [
            node("Content", rect((0, 1), (0, 0), (400, 0), (0, 1))),
        ]),
        label("Empty", "还没有角色。\n输入名字，创建一个吧。", "No characters yet.\nType a name and create one.",
              rect((0.5, 1), (0, -170), (360, 80)), 20, colour=SOFT),
        text_field("NameField", "Home/Side/NameField", rect((0, 0), (20, 84), (250, 48), (0, 0)), "角色名字",
                   "Character name"),
        button("Create", "创建", "Create", rect((1, 0), (-20, 84), (130, 48), (1, 0)), "button_small_primary", 22),
        menu_button("Look", "选择外观", "Choose look", rect((0, 0), (20, 24), (180, 44), (0, 0)), OPEN_PAGE, "Characters",
                    "button_small", 20),
        button("Rename", "改名", "Rename", rect((1, 0), (-20, 24), (180, 44), (1, 0)), "button_small", 20),
    ])
    return page("Home", [
        side,
        plain_text("LoadedName", "", rect((0, 0), (700, 118), (460, 36), (0.5, 0)), 28),
        menu_button("ChangeLook", "换装", "Change look", rect((0, 0), (590, 40), (200, 60), (0.5, 0)), OPEN_PAGE,
                    "CharacterChange"),
        button("Play", "开始", "Play", rect((0, 0), (810, 40), (200, 60), (0.5, 0)), size=28),
        back(MAIN_PANEL),
    ], backdrop=False, extra=[{"type": "CharactersBadgesRefresher", "characterCreator": {"ref": ""}}])


def looks_page(name, zh, en, change):
    view = "%s/View" % name
    return page(name, [
        title(zh, en),
        node("View", rect((0.5, 0.5), (0, 20), (960, 270)), [
            {"type": "UIImage", "color": [0, 0, 0, 0.12]}, {"type": "RectMask"},
            {"type": "ScrollRect", "content": {"ref": view + "/Content"}, "viewport": {"ref": view},
             "vertical": False}], [
            node("Content", rect((0, 0.5), (0, 0), (0, 270), (0, 0.5))),
        ]),
        plain_text("Description", "", rect((0.5, 0), (0, 96), (860, 40)), 22, colour=SOFT),
        back(),
    ], extra=[dict(refs(Canvas=view + "/Content", View=view, Description=name + "/Description"),
                   type="GUICharacterPresetLoader", ChangeCharacter=change,
                   CharacterPresetPrefab={"template": "ui/CharacterEntry.json"})])


def enter_world_page():
    card = image("Level", rect((0, 1), (48, -130), (420, 400), (0, 1)), "level_card_big", children=[
        node("Icon", rect((0.5, 1), (0, -12), (396, 223), (0.5, 1)), [{"type": "RawImage", "raycastTarget": False}]),
        plain_text("Name", "", rect((0.5, 1), (0, -246), (396, 34), (0.5, 1)), 28, "UpperLeft"),
        plain_text("Detail", "", rect((0.5, 1), (0, -284), (396, 60), (0.5, 1)), 16, "UpperLeft", SOFT),
        menu_button("ChangeLevel", "换地图", "Change level", rect((0.5, 0), (0, 12), (200, 44), (0.5, 0)), OPEN_PAGE,
                    "LevelSelect", "button_small", 20),
    ])
    column = [
        menu_button("Single", "单人游戏", "Play alone", rect((0, 1), (740, -130), (300, 64), (0.5, 1)), SINGLE,
                    kind="button_primary", size=26),
        menu_button("HostLan", "局域网开房", "Host on local network", rect((0, 1), (740, -206), (300, 64), (0.5, 1)),
                    HOST_LAN),
        menu_button("HostOnline", "联网开房", "Host on the internet", rect((0, 1), (740, -282), (300, 64), (0.5, 1)),
                    HOST_ONLINE),
        menu_button("Find", "查找联网房间", "Find internet games", rect((0, 1), (740, -358), (300, 64), (0.5, 1)), FIND),
        menu_button("Join", "连接设置 · 加入", "Connection & join", rect((0, 1), (740, -434), (300, 64), (0.5, 1)),
                    OPEN_PAGE, "Connection"),
    ]
    return page("EnterWorld", [
        title("开始游戏", "Start a match"),
        plain_text("PlayerName", "", rect((0, 1), (50, -84), (400, 30), (0, 1)), 22, "UpperLeft", SOFT),
        card,
    ] + column + [back()])


def level_page():
    return page("LevelSelect", [
        title("选择地图", "Choose a level"),
        node("List", rect((0.5, 1), (0, -90), (640, 462), (0.5, 1)), [
            {"type": "UIImage", "color": [0, 0, 0, 0.12]}, {"type": "RectMask"},
            {"type": "ScrollRect", "content": {"ref": "LevelSelect/List/Content"},
             "viewport": {"ref": "LevelSelect/List"}, "horizontal": False}], [
            node("Content", rect((0, 1), (0, 0), (640, 0), (0, 1))),
        ]),
        back(),
    ], extra=[dict(refs(Canvas="LevelSelect/List/Content"), type="GUILevelPresetsLoader",
                   LevelPrefab={"template": "ui/LevelEntry.json"})])


def connection_page():
    """Where to join (address and port, or a room name filter) and how to host (room name and
    password); the settings go to the session as they are typed."""
    info = {"template": "ui/ConnectionInfo.json",
            "components": [rect((0.5, 0.5), (0, 30), (440, 360))]}
    return page("Connection", [
        title("连接设置", "Connection settings"),
        info,
        menu_button("Connect", "加入", "Join", rect((0.5, 0), (-310, 36), (280, 64), (0.5, 0)), CONNECT_IP,
                    kind="button_primary", size=26),
        menu_button("HostLan", "局域网开房", "Host on local network", rect((0.5, 0), (0, 36), (300, 64), (0.5, 0)),
                    HOST_LAN),
        menu_button("HostOnline", "联网开房", "Host on the internet", rect((0.5, 0), (320, 36), (300, 64), (0.5, 0)),
                    HOST_ONLINE),
        back(),
    ])


PAGES = ["Home", "Characters", "CharacterChange", "EnterWorld", "LevelSelect", "Connection", "FindGame", "Lobby"]


def menu_canvas():
    pages = [
        home_page(),
        looks_page("Characters", "选择外观", "Choose a look", False),
        looks_page("CharacterChange", "换装", "Change look", True),
        enter_world_page(),
        level_page(),
        connection_page(),
        {"template": "ui/RoomList.json"},
        page("Lobby", [], backdrop=False),
    ]
    manager = dict(refs(CharacterName="EnterWorld/PlayerName", LevelName="EnterWorld/Level/Name",
                        LevelDetail="EnterWorld/Level/Detail", LevelIcon="EnterWorld/Level/Icon"),
                   type="MainMenuManager", Pages=[{"ref": p} for p in PAGES])
    creator = dict(refs(Canvas="Home/Side/List/Content", nameField="Home/Side/NameField",
                        createButton="Home/Side/Create", renameButton="Home/Side/Rename", playButton="Home/Play",
                        loadedName="Home/LoadedName", emptyHint="Home/Side/Empty"),
                   type="CharacterCreatorCanvas", CharacterBadgePrefab={"template": "ui/CharacterBadge.json"},
                   characterControls=[{"ref": p} for p in ("Home/Play", "Home/ChangeLook", "Home/Side/Rename",
                                                           "Home/LoadedName")])
    return {"name": "MenuCanvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "sortOrder": 5},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1024, 576],
         "followOrientation": True, "landscapeMatch": 1, "portraitMatch": 0},
        manager,
        creator,
    ], "children": pages}


def templates():
    return {
        "MainMenuCanvas": menu_canvas(),
        "LevelEntry": level_entry(),
        "CharacterEntry": character_entry(),
        "CharacterBadge": character_badge(),
    }
