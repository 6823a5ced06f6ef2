"""The lobby and joining: the lobby screen on a canvas of its own (rows, bot count, start or
ready, leave, the host's countdown) with the connecting overlay over it, one lobby row, and the
connection settings the menu's page shows."""

import math

from uikit import (ACCENT, GOLD, PANEL, PANEL_EDGE, SOFT, WHITE, box, button, circle, coverage, icon_button, image,
                   label, node, plain_text, rect, refs, shape, sprite, stretch, untagged)

LOBBY_W, LOBBY_H = 640, 476
ROW_W, ROW_H = 560, 40
INFO_W, INFO_H = 440, 360
FIELD_W, FIELD_H = 260, 34


def check(size):
    """A ready mark: a white tick on a green disc."""
    disc = circle(size, (64, 170, 92), 1.0, PANEL_EDGE, 0.35)
    tick = [(0.28, 0.52), (0.44, 0.68), (0.72, 0.36)]

    def paint(x, y):
        u, v = x / size, y / size
        d = min(_segment(u, v, *tick[0], *tick[1]), _segment(u, v, *tick[1], *tick[2])) * size - size * 0.055
        return (1, 1, 1, coverage(d))
    mark = shape(size, size, paint)
    out = []
    for (r, g, b, a), (mr, mg, mb, ma) in zip(disc, mark):
        t = ma / 255
        out.append((int(r + (mr - r) * t), int(g + (mg - g) * t), int(b + (mb - b) * t), max(a, ma)))
    return out


def _segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def spinner(size):
    """A ring that fades along three quarters of its turn: turned, it reads as waiting."""
    def paint(x, y):
        cx, cy = x - size / 2, y - size / 2
        ring = coverage(abs(math.hypot(cx, cy) - size * 0.36) - size * 0.07)
        turn = (math.atan2(cy, cx) / (2 * math.pi)) % 1.0
        fade = max(0.0, (turn - 0.25) / 0.75)
        return tuple(c / 255 for c in ACCENT) + (ring * fade,)
    return shape(size, size, paint)


SPRITES = {
    "lobby_panel": ((LOBBY_W, LOBBY_H), lambda: box(LOBBY_W, LOBBY_H, 22, (30, 36, 50), PANEL, 0.94, PANEL_EDGE, 0.16)),
    "lobby_row": ((ROW_W, ROW_H), lambda: box(ROW_W, ROW_H, 10, (44, 52, 70), (36, 43, 58), 0.9, PANEL_EDGE, 0.1)),
    "info_panel": ((INFO_W, INFO_H), lambda: box(INFO_W, INFO_H, 20, (30, 36, 50), PANEL, 0.94, PANEL_EDGE, 0.16)),
    "field": ((FIELD_W, FIELD_H), lambda: box(FIELD_W, FIELD_H, 8, (14, 17, 25), (20, 24, 34), 0.92, PANEL_EDGE, 0.2)),
    "field_small": ((90, 40), lambda: box(90, 40, 8, (14, 17, 25), (20, 24, 34), 0.92, PANEL_EDGE, 0.2)),
    "icon_ready": ((40, 40), lambda: check(40)),
    "spinner": ((56, 56), lambda: spinner(56)),
}


def field(name, path, rt, kind="Standard", limit=0, sprite_name="field", size=20, align="MiddleLeft"):
    """An input field at `path` from the template root: its picture, the text it shows, a white
    caret."""
    return image(name, rt, sprite_name, children=[plain_text("Text", "", stretch(8), size, align)], extra=[
        {"type": "InputField", "contentType": kind, "characterLimit": limit, "caretColor": [1, 1, 1, 1],
         "textComponent": {"ref": path + "/Text"}}])


def lobby():
    rows = node("List", rect((0.5, 1), (0, -96), (ROW_W, 5 * (ROW_H + 3)), (0.5, 1)),
                [{"type": "RectMask"},
                 {"type": "ScrollRect", "content": {"ref": "Screen/Form/List/Rows"}, "horizontal": False}], [
        node("Rows", rect((0, 1), (0, 0), (ROW_W, 0), (0, 1)), children=[
            node("AddRow", rect((0, 1), (0, 0), (ROW_W, 0), (0, 1)), active=False)]),
    ])
    form = image("Form", rect(size=(LOBBY_W, LOBBY_H)), "lobby_panel", children=[
        label("Heading", "房间", "Lobby", rect((0.5, 1), (0, -38), (LOBBY_W - 80, 44)), 32),
        label("PlayersHeader", "玩家", "Players", rect((0, 1), (56, -80), (200, 24), (0, 0.5)), 18, "MiddleLeft", SOFT),
        label("StatusHeader", "状态", "Status", rect((0, 1), (544, -80), (200, 24), (1, 0.5)), 18, "MiddleRight", SOFT),
        rows,
        node("Bots", rect((0, 0), (40, 132), (300, 40), (0, 0.5)), children=[
            label("Label", "机器人数量", "Bots", rect((0, 0.5), (0, 0), (150, 36), (0, 0.5)), 22, "MiddleLeft"),
            field("Field", "Screen/Form/Bots/Field", rect((0, 0.5), (156, 0), (90, 40), (0, 0.5)), "IntegerNumber", 3,
                  "field_small", 24, "MiddleCenter"),
        ], active=False),
        plain_text("Countdown", "", rect((1, 0), (-40, 132), (260, 36), (1, 0.5)), 24, "MiddleRight", GOLD,
                   active=False),
        label("DirectPlayWarning", "局域网房间：其他玩家输入你的地址即可加入",
              "Local network room: players join with your address", rect((0.5, 0), (0, 92), (LOBBY_W - 80, 26)), 18,
              colour=GOLD, active=False),
        button("Leave", "离开", "Leave", rect((0, 0), (40, 44), (180, 52), (0, 0.5)), "button_small", 24),
        image("ReadyIcon", rect((1, 0), (-236, 44), (40, 40), (1, 0.5)), "icon_ready", raycast=False, active=False),
        button("Start", "开始游戏", "Start", rect((1, 0), (-40, 44), (180, 52), (1, 0.5)), "button_small_primary", 24,
               active=False),
        button("Ready", "准备", "Ready", rect((1, 0), (-40, 44), (180, 52), (1, 0.5)), "button_small_primary", 24,
               active=False),
    ])
    screen = node("Screen", stretch(), [{"type": "CanvasGroup"}, {"type": "UIImage", "sprite": sprite("backdrop")}],
                  [form])
    overlay = node("Connecting", stretch(), [
        {"type": "UIImage", "color": [0.02, 0.03, 0.06, 0.62]},
        {"type": "ConnectingEvent", "Timeout": 10, "Preloading": {"ref": "Connecting/Box/Preloading"}},
        dict(refs(text="Connecting/Box/Text", cancelBtn="Connecting/Box/Cancel"), type="ConnectingEventView"),
    ], [image("Box", rect(size=(480, 260)), "panel_small", children=[
        image("Preloading", rect((0.5, 1), (0, -64), (56, 56)), "spinner", raycast=False),
        plain_text("Text", "", rect((0.5, 0.5), (0, -10), (440, 40)), 26),
        button("Cancel", "取消", "Cancel", rect((0.5, 0), (0, 36), (180, 52), (0.5, 0)), "button_small", 24),
    ])], active=False)
    lobby_refs = dict(refs(playerListContentTransform="Screen/Form/List/Rows",
                           addButtonRow="Screen/Form/List/Rows/AddRow",
                           StartButton="Screen/Form/Start", ReadyButton="Screen/Form/Ready",
                           ReadyIcon="Screen/Form/ReadyIcon", warningDirectPlayServer="Screen/Form/DirectPlayWarning"),
                      type="GameLobby", ContainerWidth=ROW_W)
    view_refs = dict(refs(screen="Screen", connecting="Connecting", botRow="Screen/Form/Bots",
                          botNumberField="Screen/Form/Bots/Field", startBtn="Screen/Form/Start",
                          readyBtn="Screen/Form/Ready", leaveBtn="Screen/Form/Leave", countdown="Screen/Form/Countdown"),
                     type="GameLobbyView")
    return {"name": "Lobby", "components": [
        stretch(), {"type": "Canvas", "sortOrder": 8},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1024, 576],
         "followOrientation": True, "landscapeMatch": 1, "portraitMatch": 0},
        lobby_refs, view_refs,
    ], "children": [screen, overlay]}


def lobby_row():
    """The widgets of one lobby row; the lobby player above them carries the row's rect."""
    remove = icon_button("Remove", "icon_close", rect((1, 0.5), (-22, 0), (30, 30)), icon_size=16)
    # Its alpha group dims the whole button, icon included, while it is not usable.
    remove["components"].append({"type": "CanvasGroup"})
    return {"name": "Row", "components": [
        stretch(), {"type": "UIImage", "sprite": sprite("lobby_row"), "raycastTarget": False},
        dict(refs(nameText="Name", statusText="Status", removeBtn="Remove"), type="PlayerLobbyView"),
    ], "children": [
        untagged(plain_text("Name", "", rect((0, 0.5), (16, 0), (330, 32), (0, 0.5)), 22, "MiddleLeft")),
        plain_text("Status", "", rect((1, 0.5), (-56, 0), (160, 32), (1, 0.5)), 20, "MiddleRight", SOFT),
        remove,
    ]}


def connection_info():
    """The connection settings, for the menu's page that enters a world: placed at its parent's
    right middle."""
    def row(i, name, zh, en, widget):
        return node(name, rect((0, 1), (24, -76 - i * 40), (INFO_W - 48, FIELD_H), (0, 0.5)), children=[
            label("Label", zh, en, rect((0, 0.5), (0, 0), (128, 30), (0, 0.5)), 20, "MiddleLeft", SOFT), widget])

    def at():
        return rect((0, 0.5), (INFO_W - 48 - FIELD_W, 0), (FIELD_W, FIELD_H), (0, 0.5))

    def text_field(i, name, zh, en, kind="Standard", limit=64):
        return row(i, name, zh, en, field("Field", name + "/Field", at(), kind, limit))

    view = image("Field", at(), "field", children=[plain_text("Label", "", stretch(8), 20, "MiddleLeft")], extra=[
        {"type": "Dropdown", "captionText": {"ref": "ViewType/Field/Label"}, "rowHeight": FIELD_H, "fontSize": 20,
         "listColor": [0.09, 0.11, 0.15, 0.98], "rowColor": [0.16, 0.19, 0.25, 1],
         "currentRowColor": [ACCENT[0] / 255, ACCENT[1] / 255, ACCENT[2] / 255, 1], "rowTextColor": WHITE}])
    children = [
        label("Heading", "连接设置", "Connection", rect((0.5, 1), (0, -32), (INFO_W - 40, 36)), 26),
        text_field(0, "Address", "地址", "Address", limit=64),
        text_field(1, "Port", "端口", "Port", "IntegerNumber", 5),
        text_field(2, "RoomName", "房间名", "Room name", limit=32),
        text_field(3, "NameFilter", "筛选房间", "Name filter", limit=32),
        text_field(4, "Password", "密码", "Password", "Password", 32),
        row(5, "Map", "地图", "Map", image("Field", at(), "field", raycast=False, children=[
            plain_text("Text", "", stretch(8), 20, "MiddleLeft")])),
        row(6, "ViewType", "视角", "View", view),
    ]
    fields = refs(serverIP="Address/Field", port="Port/Field", serverName="RoomName/Field",
                  serverNameFillter="NameFilter/Field", password="Password/Field", mapText="Map/Field/Text",
                  viewSelect="ViewType/Field")
    return node("ConnectionInfo", rect((1, 0.5), (-40, 0), (INFO_W, INFO_H), (1, 0.5)), [
        {"type": "UIImage", "sprite": sprite("info_panel")}, {"type": "ConnectionInfo"},
        dict(fields, type="ConnectionInfoView")], children)


def templates():
    return {"Lobby": lobby(), "LobbyRow": lobby_row(), "ConnectionInfo": connection_info()}
