#include "game/platform/QADMask.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace corvel {

void QADMask::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("View", View);
}

void QADMask::Start() {
  if (View) View->SetActive(false);
}

void QADMask::Show(const std::string&) {
  if (View) View->SetActive(false);
}

}  // namespace corvel
