// The save texts from untrusted bytes (a damaged store file, a host's answer): parsing never
// crashes, keeps its bounds, and what it reads writes back to a text that reads the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/persistence/SaveText.h"

using namespace corvel::save_text;

namespace {

bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-6f * std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const ParsedTransfer transfer = ParseTransfer(text);
  if (transfer.warnings.size() > kMaxWarnings + 1) std::abort();
  if (transfer.data) {
    const ParsedTransfer again = ParseTransfer(FormatTransfer(*transfer.data));
    if (!again.data || !(*again.data == *transfer.data)) std::abort();
  }

  float f = 0;
  if (ParseFloat(text, f)) {
    float back = 0;
    if (!std::isfinite(f) || !ParseFloat(FormatFloat(f), back) || !Near(back, f)) std::abort();
  }
  const ParsedPosition position = ParsePosition(text);
  if (position.usable &&
      !(std::isfinite(position.position.x) && std::isfinite(position.position.y) && std::isfinite(position.position.z)))
    std::abort();

  // The four placed-object texts, cut from the input at NUL bytes.
  std::string parts[4];
  size_t part = 0;
  for (char c : text) {
    if (c == '\0' && part < 3)
      ++part;
    else
      parts[part] += c;
  }
  const ParsedPlaced placed = ParsePlaced({parts[0], parts[1], parts[2], parts[3]});
  if (placed.objects.size() > kMaxPlacedObjects || placed.warnings.size() > kMaxWarnings + 1) std::abort();
  const ParsedPlaced again = ParsePlaced(FormatPlaced(placed.objects));
  if (again.objects.size() != placed.objects.size()) std::abort();
  for (size_t i = 0; i < placed.objects.size(); ++i) {
    const PlacedObject& a = placed.objects[i];
    const PlacedObject& b = again.objects[i];
    if (a.id.empty() || a.id != b.id || a.uid != b.uid) std::abort();
    if (!Near(a.position.x, b.position.x) || !Near(a.position.y, b.position.y) || !Near(a.position.z, b.position.z) ||
        !Near(a.rotation.w, b.rotation.w))
      std::abort();
  }
  return 0;
}
