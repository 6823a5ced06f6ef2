#include "game/platform/QPPDetails.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void QPPDetails::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("contetText", contetText);
  v("View", View);
  v("scrollView", scrollView);
}

void QPPDetails::show() {
  ClientIdeSystem::Control(ClientIde::YsclVal,
                           ClientIdeSystem::TextCallback([ref = Ref<QPPDetails>(this)](const std::string& text) {
                             if (ref) ref->OnText(text);
                           }));
}

void QPPDetails::OnText(const std::string& text) {
  if (text != "-1") {
    contetText = text;
    if (onText) onText(contetText);
  }
  if (View) View->SetActive(true);
  scrollPosition = 1;
  if (scrollView) scrollView->SetVerticalNormalizedPosition(scrollPosition);
}

void QPPDetails::hide() {
  if (View) View->SetActive(false);
}

}  // namespace corvel
