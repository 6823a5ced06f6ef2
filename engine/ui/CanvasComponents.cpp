/*
 * Registers the fifteen canvas component types with a ComponentRegistry, one template call per
 * type. Each type is a template argument, so its full header is included above. The calls stand in
 * alphabetical order and none uses the result of another. A new canvas component needs both its
 * include and its line here to be registered with the rest.
 */
#include "engine/ui/CanvasComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputCaret.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace corvel {

void RegisterCanvasComponents(ComponentRegistry& registry) {
  registry.Register<Button>();
  registry.Register<Canvas>();
  registry.Register<CanvasGroup>();
  registry.Register<CanvasScaler>();
  registry.Register<Dropdown>();
  registry.Register<InputCaret>();
  registry.Register<InputField>();
  registry.Register<RawImage>();
  registry.Register<RectMask>();
  registry.Register<RectTransform>();
  registry.Register<ScrollRect>();
  registry.Register<Slider>();
  registry.Register<Toggle>();
  registry.Register<UIImage>();
  registry.Register<UIText>();
}

}  // namespace corvel
