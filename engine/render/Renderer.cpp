/*
 * Visibility here means active and enabled; no camera is consulted.
 */
#include "engine/render/Renderer.h"

namespace corvel {

bool Renderer::IsVisible() const { return IsActiveAndEnabled(); }

}  // namespace corvel
