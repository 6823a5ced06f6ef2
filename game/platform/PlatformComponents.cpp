#include "game/platform/PlatformComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/LoadFromFileExample.h"
#include "game/platform/QADMask.h"
#include "game/platform/QOperateFunction.h"
#include "game/platform/QPPDetails.h"
#include "game/platform/QPrivacyPolicy.h"

namespace corvel {

void RegisterPlatformComponents(ComponentRegistry& registry) {
  registry.Register<ClientIdeMessage>();
  registry.Register<QOperateFunction>();
  registry.Register<QADMask>();
  registry.Register<QPrivacyPolicy>();
  registry.Register<LoadFromFileExample>();
  registry.Register<QPPDetails>();
}

}  // namespace corvel
