/*
 * Sends the host's icon advert command once on start, with a fixed text parameter, and exposes the
 * camera reference to field visitors.
 */
#include "game/platform/AdShowNotBtnView.h"

#include "engine/core/FieldVisitor.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void AdShowNotBtnView::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("iconCamera", iconCamera);
}

void AdShowNotBtnView::Start() { ClientIdeSystem::Control(ClientIde::iconNative, "0_100"); }

}  // namespace corvel
