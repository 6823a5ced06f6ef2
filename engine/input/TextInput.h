#pragma once
// Text entry for the current world: whether the window takes text (an input method shows its
// window only then), where the caret is (so the candidate window sits next to it) and the
// clipboard. The focused input field asks for text and moves the rect; the window backend applies
// both once per frame, like Cursor, and installs the system clipboard. A world without a window
// keeps its clipboard here.

#include <functional>
#include <string>

namespace corvel {

struct TextInput {
  bool active = false;
  // The caret's box in pixels from the screen's bottom left.
  float x = 0, y = 0, width = 0, height = 0;

  std::function<std::string()> readClipboard;
  std::function<void(const std::string&)> writeClipboard;

  std::string Clipboard() const { return readClipboard ? readClipboard() : localClipboard_; }
  void SetClipboard(const std::string& text) {
    if (writeClipboard) writeClipboard(text);
    else localClipboard_ = text;
  }

  static TextInput& Get();

private:
  std::string localClipboard_;
};

}  // namespace corvel
