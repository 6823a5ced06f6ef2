#include "game/platform/PlatformComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/platform/ADCanvasIconInfo.h"
#include "game/platform/ADCanvasInfo.h"
#include "game/platform/AdShowIcon.h"
#include "game/platform/AdShowNotBtnView.h"
#include "game/platform/AdShowView.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/ConsentView.h"
#include "game/platform/DesktopHostView.h"
#include "game/platform/LoadFromFileExample.h"
#include "game/platform/QADMask.h"
#include "game/platform/QOperateFunction.h"
#include "game/platform/QPPDetails.h"
#include "game/platform/QPrivacyPolicy.h"

namespace corvel {

void RegisterPlatformComponents(ComponentRegistry& registry) {
  registry.Register<AdShowIcon>();
  registry.Register<AdShowNotBtnView>();
  registry.Register<AdShowView>();
  registry.Register<ClientIdeMessage>();
  registry.Register<QOperateFunction>();
  registry.Register<QADMask>();
  registry.Register<QPrivacyPolicy>();
  registry.Register<LoadFromFileExample>();
  registry.Register<QPPDetails>();
  registry.Register<ADCanvasInfo>();
  registry.Register<ADCanvasIconInfo>();
  registry.Register<ConsentView>();
  registry.Register<DesktopHostView>();
}

}  // namespace corvel
