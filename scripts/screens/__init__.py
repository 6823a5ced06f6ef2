"""The screens of one area each (the menu's pages, the lobby, the room list...). Every module here
defines SPRITES, {name: ((width, height), draw)}, and templates(), {template name: tree}; the
screens' script finds them by themselves."""
