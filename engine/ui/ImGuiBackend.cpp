/*
 * Measures and draws GUI labels through a Dear ImGui context of its own. Create starts the context
 * and both ImGui backends and builds the first font atlas. After that, MeasureText runs while
 * labels are made and collects unseen code points in wanted_; Draw rebuilds the atlas if any
 * turned up, then draws the labels and the window hook in one ImGui frame. Methods that use ImGui
 * make this context current first, and those called after Create leave it so.
 */
#include "engine/ui/ImGuiBackend.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/Log.h"

namespace corvel {

// BuildAtlas passes ranges_ to ImGui through a reinterpret_cast, which relies on equal element
// sizes.
static_assert(sizeof(ImWchar) == sizeof(unsigned short), "glyph ranges are kept as 16-bit code points");

namespace {

// The highest code point of the default font's own range (Basic Latin and Latin-1).
constexpr char32_t kDefaultFontLast = 0xFF;
// Always in the atlas with the CJK font: a glyph not baked yet is taken to be as wide as it, which
// every ideograph is.
constexpr char32_t kSampleIdeograph = U'\u4E00';

constexpr ImU32 kTextColour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kButtonColour = IM_COL32(60, 60, 70, 200);
constexpr ImU32 kShadowColour = IM_COL32(0, 0, 0, 200);

template <class Fn>
void ForEachCodepoint(std::string_view text, Fn&& fn) {
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    // A step of zero bytes would never reach the end, so the walk stops there.
    if (length <= 0) break;
    at += length;
    fn(static_cast<char32_t>(c));
  }
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which the callers' code treats as having
  // no CJK font.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::unique_ptr<ImGuiBackend> ImGuiBackend::Create(SDL_Window* window, std::string& error,
                                                   const std::string& cjkFontPath) {
  std::unique_ptr<ImGuiBackend> gui(new ImGuiBackend());
  gui->cjkFont_ = ReadFile(cjkFontPath);
  if (gui->cjkFont_.empty())
    LogWarning(Str("No CJK font at ", cjkFontPath, ": overlays show other than Latin text as '?'"));
  else
    gui->wanted_.insert(kSampleIdeograph);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  gui->context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(gui->context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  // The world decides the cursor's look and lock (WindowLoop applies it).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();

  gui->platformStarted_ = ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  // The renderer starts only after the platform side has. The two flags record how far this got,
  // so the destructor shuts down just what was started.
  gui->rendererStarted_ = gui->platformStarted_ && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!gui->rendererStarted_ || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
    error = gui->platformStarted_ ? "ImGui's OpenGL 3 backend did not start" : "ImGui's SDL2 backend did not start";
    // The destructor leaves no context current here, as it finds its own one current, so the
    // caller's context is restored after it.
    gui.reset();
    ImGui::SetCurrentContext(previous);
    return nullptr;
  }

  gui->BuildAtlas();
  ImGui::SetCurrentContext(previous);
  return gui;
}

ImGuiBackend::~ImGuiBackend() {
  if (!context_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  if (rendererStarted_) ImGui_ImplOpenGL3_Shutdown();
  if (platformStarted_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

void ImGuiBackend::MakeCurrent() const { ImGui::SetCurrentContext(context_); }

void ImGuiBackend::ProcessEvent(const SDL_Event& event) {
  MakeCurrent();
  ImGui_ImplSDL2_ProcessEvent(&event);
}

bool ImGuiBackend::WantsKeyboard() const {
  MakeCurrent();
  return ImGui::GetIO().WantCaptureKeyboard;
}

bool ImGuiBackend::WantsMouse() const {
  MakeCurrent();
  return ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiBackend::HasGlyph(char32_t codepoint) const {
  MakeCurrent();
  const ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  if (codepoint > IM_UNICODE_CODEPOINT_MAX || fonts.Fonts.empty()) return false;
  return fonts.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

Vector2 ImGuiBackend::MeasureText(std::string_view text) {
  MakeCurrent();
  const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
  const ImFontGlyph* sample = font.FindGlyphNoFallback(static_cast<ImWchar>(kSampleIdeograph));
  // Stands in for the width of glyphs that only the coming rebuild will add. Without the CJK font
  // there is no sample, and the fallback width is used.
  const float pendingAdvance = sample ? sample->AdvanceX : font.FallbackAdvanceX;
  float line = 0, widest = 0;
  int lines = 1;
  ForEachCodepoint(text, [&](char32_t c) {
    if (c == '\n') {
      ++lines;
      line = 0;
      return;
    }
    if (c == '\r') return;
    // The insert succeeds only the first time a code point is seen, so one that the font lacks
    // cannot cause a rebuild every frame.
    if (!cjkFont_.empty() && c > kDefaultFontLast && c <= IM_UNICODE_CODEPOINT_MAX && wanted_.insert(c).second)
      atlasStale_ = true;
    if (const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(c))) line += glyph->AdvanceX;
    // Not in the atlas until the rebuild before drawing.
    else line += wanted_.contains(c) ? pendingAdvance : font.FallbackAdvanceX;
    if (line > widest) widest = line;
  });
  // Height counts lines, not glyphs: "ab\ncde" is 2 lines of 13 pixels, so 26, and an empty text
  // is still one line high.
  return {widest, static_cast<float>(lines) * font.FontSize};
}

// Works on the current ImGui context, so callers set it first. It must run outside an ImGui frame,
// while the atlas is not locked.
void ImGuiBackend::BuildAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  ImFontConfig base;
  base.SizePixels = kFontPixels;
  io.Fonts->AddFontDefault(&base);

  // Runs of consecutive code points, then the terminating zero.
  ranges_.clear();
  // The set iterates in ascending order, which the merging needs. Each run is a first and last
  // pair: 4E00, 4E01 and 4E8C become 4E00–4E01 and 4E8C–4E8C.
  for (const char32_t c : wanted_) {
    if (!ranges_.empty() && ranges_.back() + 1u == c) ranges_.back() = static_cast<unsigned short>(c);
    else ranges_.insert(ranges_.end(), {static_cast<unsigned short>(c), static_cast<unsigned short>(c)});
  }
  if (!ranges_.empty() && !cjkFont_.empty()) {
    ranges_.push_back(0);
    ImFontConfig cjk;
    // Merging puts these glyphs into the default font, so Fonts[0] answers for both in MeasureText
    // and HasGlyph.
    cjk.MergeMode = true;
    cjk.FontNo = 0;
    // The bytes belong to cjkFont_; if the atlas owned them, it would free the vector's memory
    // when cleared.
    cjk.FontDataOwnedByAtlas = false;
    cjk.OversampleH = 1;  // its glyphs are drawn at their own size: no subpixel positions to sample for
    cjk.PixelSnapH = true;
    io.Fonts->AddFontFromMemoryTTF(cjkFont_.data(), static_cast<int>(cjkFont_.size()), kFontPixels, &cjk,
                                   reinterpret_cast<const ImWchar*>(ranges_.data()));
  }
  io.Fonts->Build();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  atlasStale_ = false;
  ++atlasBuilds_;
}

void ImGuiBackend::Draw(std::span<const GuiLabel> labels) {
  MakeCurrent();
  // Has to come before NewFrame, which locks the atlas until the frame ends.
  if (atlasStale_) BuildAtlas();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  for (const GuiLabel& label : labels) {
    const GuiRect& r = label.rect;
    const ImVec2 at(r.x + Gui::kPadding, r.y + Gui::kPadding);
    const char* begin = label.text.data();
    const char* end = begin + label.text.size();
    // A wrap width of 0 turns wrapping off, hence the minimum of 1 for placed labels. A rectangle
    // 100 wide wraps at 96.
    const float wrap = label.inRect ? std::max(r.width - 2 * Gui::kPadding, 1.0f) : 0.0f;
    const ImVec4 rect(r.x, r.y, r.x + r.width, r.y + r.height);
    const ImVec4* clip = label.inRect ? &rect : nullptr;
    if (label.button) list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), kButtonColour, 3);
    // The shadow goes first, one pixel right and down, so the white text lands on top of it.
    list.AddText(font, size, ImVec2(at.x + 1, at.y + 1), kShadowColour, begin, end, wrap, clip);
    list.AddText(font, size, at, kTextColour, begin, end, wrap, clip);
  }
  // The hook makes ImGui windows, so it has to run between NewFrame and Render.
  if (windows_) windows_();

  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace corvel
