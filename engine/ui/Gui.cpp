#include "engine/ui/Gui.h"

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/GuiBackend.h"
#include "engine/ui/NullGuiBackend.h"

namespace corvel {

void Gui::BeginFrame(GuiBackend* backend) {
  backend_ = backend;
  labels_.clear();
  layoutBottom_ = 0;
}

void Gui::Label(std::string_view text) {
  const Vector2 size = backend_ ? backend_->MeasureText(text) : NullGuiBackend::MeasureFixed(text);
  GuiRect rect{0, layoutBottom_, size.x + 2 * kPadding, size.y + 2 * kPadding};
  layoutBottom_ = rect.Bottom();
  labels_.push_back({rect, std::string(text), false});
}

void Gui::Label(const GuiRect& rect, std::string_view text) {
  // Measured too: the backend learns the glyphs it will need.
  if (backend_) backend_->MeasureText(text);
  labels_.push_back({rect, std::string(text), true});
}

bool Gui::Button(const GuiRect& rect, std::string_view text) {
  if (backend_) backend_->MeasureText(text);
  labels_.push_back({rect, std::string(text), true, true});
  if (!Input::GetMouseButtonDown(0)) return false;
  // The pointer counts from the bottom left, the interface from the top left.
  const Vector2 pointer = Input::MousePosition();
  const float y = static_cast<float>(Screen::Get().height) - pointer.y;
  return pointer.x >= rect.x && pointer.x < rect.x + rect.width && y >= rect.y && y < rect.Bottom();
}

}  // namespace corvel
