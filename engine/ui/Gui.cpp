#include "engine/ui/Gui.h"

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

}  // namespace corvel
