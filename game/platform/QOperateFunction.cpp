#include "game/platform/QOperateFunction.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

void QOperateFunction::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("LBR", LBR);
  v("RP", RP);
}

GameObject* QOperateFunction::AcceptOperate(const std::string& type) {
  LogInfo("接收到类型" + type + ",请求显示");
  Ref<GameObject>* launcher = nullptr;
  if (type == kLuckyBagRain) {
    LogInfo("福袋雨事件处理");
    launcher = &LBR;
  } else if (type == kRandomProps) {
    LogInfo("随机道具事件处理");
    launcher = &RP;
  } else {
    return nullptr;
  }
  if (!*launcher) {
    LogWarning(Str("No launcher template for the operation '", type, "'"));
    return nullptr;
  }
  GameObject* made = world().Instantiate(**launcher, &transform());
  if (made) made->SetActive(true);
  return made;
}

}  // namespace corvel
