#pragma once
// The GUI backend of a window: Dear ImGui with its SDL2 and OpenGL 3 backends. Labels go on the
// background draw list (under every ImGui window, taking no input) as white text with a thin
// dark shadow, readable on any scene; ImGui windows such as the developer overlay are drawn over
// them by a hook. It needs the window's OpenGL context current on the calling thread for its
// whole life, destruction included.
//
// Fonts: ImGui's default font, with the CJK font merged in for exactly the code points the texts
// have shown (a full CJK range would make a huge atlas). A label that brings a code point not yet
// asked for marks the atlas; it is rebuilt, with a new GL texture, before the next ImGui frame
// starts (so before the labels that asked for it are drawn).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/GuiBackend.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace corvel {

class ImGuiBackend final : public GuiBackend {
public:
  static constexpr float kFontPixels = 13;  // the default font's own size: crisp
  static constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  // Null, with `error` saying why, when ImGui's OpenGL backend cannot start.
  static std::unique_ptr<ImGuiBackend> Create(SDL_Window* window, std::string& error,
                                              const std::string& cjkFontPath = kCjkFontPath);
  ~ImGuiBackend() override;
  ImGuiBackend(const ImGuiBackend&) = delete;
  ImGuiBackend& operator=(const ImGuiBackend&) = delete;

  // Every event of the window goes here too.
  void ProcessEvent(const SDL_Event& event);
  // As of the last frame: ImGui takes the keys (a focused text field) or the mouse (over one of
  // its windows), so the game should not act on them.
  bool WantsKeyboard() const;
  bool WantsMouse() const;

  // ImGui windows to draw each frame, over the labels.
  void SetWindows(std::function<void()> draw) { windows_ = std::move(draw); }

  Vector2 MeasureText(std::string_view text) override;
  void Draw(std::span<const GuiLabel> labels) override;

  // Whether the atlas now holds a glyph for the code point, and how often it has been built.
  bool HasGlyph(char32_t codepoint) const;
  int AtlasBuilds() const { return atlasBuilds_; }
  bool HasCjkFont() const { return !cjkFont_.empty(); }

private:
  ImGuiBackend() = default;

  void MakeCurrent() const;
  void BuildAtlas();

  ImGuiContext* context_ = nullptr;
  bool platformStarted_ = false, rendererStarted_ = false;
  std::vector<unsigned char> cjkFont_;  // the file, kept for every rebuild
  std::set<char32_t> wanted_;           // beyond the default font, asked for by some text
  std::vector<unsigned short> ranges_;  // ImGui's glyph ranges for the merged font; alive while built
  bool atlasStale_ = false;
  int atlasBuilds_ = 0;
  std::function<void()> windows_;
};

}  // namespace corvel
