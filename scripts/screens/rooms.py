"""The internet room list of the menu: the page "FindGame" (a title, the scrolling list of rooms
with its status line, Back and Refresh) and the row each listed room gets."""

from uikit import *  # noqa: F401,F403  the kit is this module's vocabulary

LIST_W, LIST_H = 760, 360
ROW_W, ROW_H = 720, 56
ROW_GAP = 6  # transparent strip under each row's plate


SPRITES = {
    "rooms_panel": ((LIST_W, LIST_H), lambda: box(LIST_W, LIST_H, 20, (30, 36, 50), PANEL, 0.92, PANEL_EDGE, 0.16)),
    "rooms_row": ((ROW_W, ROW_H - ROW_GAP), lambda: box(ROW_W, ROW_H - ROW_GAP, 12, SECOND, SECOND_DARK, 0.94,
                                                        ACCENT, 0.35, 1.5)),
}


def room_row():
    """One room: a plate, its line of text, and a join hint. The loader sets its width and place;
    the root's clear image takes the clicks."""
    plate = rect((0, 0), (0, ROW_GAP / 2), (0, -ROW_GAP), anchor_max=(1, 1))
    return node("GameRoomRow", rect((0, 1), (0, 0), (ROW_W, ROW_H), (0, 1)), [
        {"type": "UIImage", "color": [1, 1, 1, 0]},
        {"type": "Button"},
        dict(refs(RoomName="Plate/Text"), type="GUIGameRoom"),
    ], [
        image("Plate", plate, "rooms_row", raycast=False, children=[
            untagged(plain_text("Text", "", rect((0, 0), (20, 0), (-150, 0), (0, 0.5), anchor_max=(1, 1)), 22,
                                "MiddleLeft")),
            label("Join", "加入", "Join", rect((1, 0.5), (-20, 0), (110, 36), (1, 0.5)), 22, "MiddleRight", GOLD),
        ]),
    ])


def room_list():
    # The rows' container is 10 narrower than the view: rows stand 5 in from its left edge with
    # its full width, so both sides keep a 5-unit margin.
    rooms = node("Rooms", rect((0, 1), (0, 0), (-10, 0), (0, 1), anchor_max=(1, 1)))
    viewport = node("Viewport", stretch(14), [{"type": "UIImage", "color": [1, 1, 1, 0]}, {"type": "RectMask"}],
                    [rooms])
    status = plain_text("Status", "", rect((0.5, 0.5), (0, 0), (LIST_W - 80, 80)), 24, "MiddleCenter", SOFT)
    listing = node("List", rect((0.5, 0.5), (0, -12), (LIST_W, LIST_H)), [
        {"type": "UIImage", "sprite": sprite("rooms_panel")},
        {"type": "ScrollRect", "content": {"ref": "List/Viewport/Rooms"}, "viewport": {"ref": "List/Viewport"},
         "horizontal": False, "vertical": True},
        dict(refs(Canvas="List/Viewport/Rooms", StatusText="List/Status", RefreshBtn="Refresh", BackBtn="Back"),
             type="GUIGameRoomLoader", GameRoomPrefab={"template": "ui/GameRoomRow.json"}, TimeOut=10),
    ], [viewport, status])
    # Closed until the menu opens it by name; every opening lists the rooms again.
    return node("FindGame", stretch(), [
        {"type": "CanvasGroup"},
        {"type": "UIImage", "sprite": sprite("backdrop")},
        {"type": "PanelInstance"},
    ], [
        label("Heading", "联网游戏", "Internet games", rect((0, 1), (48, -30), (600, 48), (0, 1)), 36, "UpperLeft"),
        label("Subtitle", "选择一个房间加入", "Pick a room to join", rect((0, 1), (50, -78), (600, 28), (0, 1)), 20,
              "UpperLeft", SOFT),
        listing,
        # Where the menu's other pages keep theirs.
        button("Back", "返回", "Back", rect((1, 1), (-24, -24), (150, 48), (1, 1)), "button_small", 22),
        button("Refresh", "刷新", "Refresh", rect((1, 0), (-48, 24), (180, 52), (1, 0)), "button_small_primary", 22),
    ], active=False)


def templates():
    return {"RoomList": room_list(), "GameRoomRow": room_row()}
