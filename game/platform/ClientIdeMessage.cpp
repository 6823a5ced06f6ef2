/*
 * Receives the host's events and completes the requests that ClientIdeSystem left waiting here.
 * The first receiver to awake claims the world's instance slot, installs itself as the bridge's
 * event sink and reports ready; Dispatch then routes each event to a handler by name. Video, text
 * and path requests have one pending callback each, while channel listeners queue up and are
 * answered in order. Callbacks are taken out of their fields before they run, so a callback may
 * start a new request of the same kind. Advert events are passed on to the world's full or icon
 * canvas.
 */
#include "game/platform/ClientIdeMessage.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/HostBridgeSystem.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/platform/NativeAdCanvases.h"
#include "game/platform/QADMask.h"
#include "game/platform/QOperateFunction.h"

namespace corvel {
namespace {

using nlohmann::json;

// Kept as a world service, so Instance looks it up in the current world; the Ref reads as null
// until a receiver claims it.
struct InstanceSlot {
  Ref<ClientIdeMessage> value;
};

using Handler = void (ClientIdeMessage::*)(const std::string&);

struct Route {
  const char* name;
  Handler handler;
};


}  // namespace

ClientIdeMessage* ClientIdeMessage::Instance() { return CurrentWorld().Service<InstanceSlot>().value.Get(); }

ClientIdeMessage* ClientIdeMessage::Create(World& world) {
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("ClientIdeMessage");
  return go->AddComponent<ClientIdeMessage>();
}

void ClientIdeMessage::Awake() {
  auto& slot = world().Service<InstanceSlot>();
  // A later receiver destroys its own object and leaves registered_ false, so its OnDestroy
  // touches neither the slot nor the event sink of the first one.
  if (slot.value) {
    LogInfo("销毁自身");
    world().Destroy(&gameObject());
    return;
  }
  LogInfo("赋值自身instance");
  slot.value = this;
  registered_ = true;
  world().DontDestroyOnLoad(&gameObject());
  ResetChannel();
  // The sink is installed before Ready goes out, so an answer to Ready already has a receiver.
  // Without a bridge no sink is set, and sending Ready just logs a warning.
  if (HostBridge* bridge = HostBridgeSystem::Current()) {
    bridge->SetEventSink([this](const std::string& name, const std::string& text) { Dispatch(name, text); });
  }
  ClientIdeSystem::Control(ClientIde::Ready);
}

void ClientIdeMessage::OnDestroy() {
  if (!registered_) return;
  // The sink holds a raw pointer to this object, so it must be removed before the object goes
  // away.
  if (HostBridge* bridge = HostBridgeSystem::Current()) bridge->SetEventSink(nullptr);
  world().Service<InstanceSlot>().value = nullptr;
}

// Names are compared exactly, including case, and the first match ends the search. The two hide
// events take no text, so they do not fit the handler signature and are tested after the table.
void ClientIdeMessage::Dispatch(const std::string& name, const std::string& text) {
  static const Route routes[] = {
      {"callMsg", &ClientIdeMessage::callMsg},
      {"callFail", &ClientIdeMessage::callFail},
      {"callChannel", &ClientIdeMessage::callChannel},
      {"callYSVal", &ClientIdeMessage::callYSVal},
      {"callAbPath", &ClientIdeMessage::callAbPath},
      {"abMask", &ClientIdeMessage::abMask},
      {"callAcceptOperate", &ClientIdeMessage::callAcceptOperate},
      {"callNaviteData", &ClientIdeMessage::callNaviteData},
      {"callIconNaviteData", &ClientIdeMessage::callIconNaviteData},
      {"IconSetActive", &ClientIdeMessage::IconSetActive},
  };
  for (const Route& route : routes) {
    if (name == route.name) {
      (this->*route.handler)(text);
      return;
    }
  }
  if (name == "hideNavite") return hideNavite();
  if (name == "hideIconNavite") return hideIconNavite();
  LogWarning(Str("Unknown host event '", name, "'; dropped"));
}

void ClientIdeMessage::ResetChannel() {
  initChannel = Channel::Null;
  mail.clear();
  showMail = moreGames = ysclBtn = showAdIcon = showLogout = showExit = false;
  platform = Platform::Null;
}

ChannelObj ClientIdeMessage::CurrentChannel() const {
  return ChannelObj(initChannel, platform, mail, moreGames, ysclBtn, showMail, showAdIcon, showLogout, showExit);
}

void ClientIdeMessage::callMsg(const std::string& info) {
  LogInfo("接收成功");
  // An empty message does not count as success: the callback stays pending for a later callMsg or
  // callFail.
  if (info.empty() || !Action) return;
  // Moved out and cleared before the call. If the callback requests another video, the new Action
  // is stored in an empty field and is not wiped afterwards.
  auto action = std::move(Action);
  Action = nullptr;
  action(true);
}

// Unlike callMsg, an empty text still ends the request, with false.
void ClientIdeMessage::callFail(const std::string& info) {
  LogInfo("err：" + info);
  if (!Action) return;
  auto action = std::move(Action);
  Action = nullptr;
  action(false);
}

// Works in two stages: everything is read and checked in local values, and the fields are assigned
// at the end, so a rejected message leaves the earlier information whole.
bool ClientIdeMessage::ParseChannel(const std::string& info) {
  // With exceptions turned off, malformed text gives a discarded value instead of a throw.
  const json j = json::parse(info, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogWarning("Channel information is not a JSON object; ignored");
    return false;
  }
  // A missing key is accepted and keeps the default; a key of another type, null included, rejects
  // the whole message.
  auto text = [&](const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
  };
  // Null is a name in both tables, so a message without these keys still resolves to valid enum
  // values.
  std::string channelName = "Null", platformName = "Null";
  ChannelObj read;
  const bool typesOk = text("channelName", channelName) && text("mail", read.mail) &&
                       flag("moreGames", read.moreGames) && flag("ysclBtn", read.ysclBtn) &&
                       flag("showMail", read.showMail) && flag("showAdIcon", read.showAdIcon) &&
                       flag("showExit", read.showExit) && flag("showLogout", read.showLogout) &&
                       text("platform", platformName);
  if (!typesOk) {
    LogWarning("Channel information has a key of the wrong type; ignored");
    return false;
  }
  // The lookup is exact: "vivo" is found, "Vivo" rejects the message.
  const auto channel = EnumFromName(channelName, kChannelNames);
  const auto plat = EnumFromName(platformName, kPlatformNames);
  if (!channel || !plat) {
    LogWarning(Str("Channel information names an unknown ", channel ? "platform '" + platformName + "'"
                                                                     : "channel '" + channelName + "'",
                   "; ignored"));
    return false;
  }
  // All fields are replaced together, not merged. After {"moreGames":true} the mail is empty, the
  // other flags are false, and channel and platform are Null, whatever an earlier message had set.
  initChannel = *channel;
  platform = *plat;
  mail = read.mail;
  moreGames = read.moreGames;
  ysclBtn = read.ysclBtn;
  showMail = read.showMail;
  showAdIcon = read.showAdIcon;
  showExit = read.showExit;
  showLogout = read.showLogout;
  return true;
}

// An empty message counts as an answer with the values already held: the defaults from
// ResetChannel, or those of the last message that was read. An unreadable message returns before
// the queue is touched.
void ClientIdeMessage::callChannel(const std::string& info) {
  if (info.empty()) {
    LogInfo("使用默认参数");
  } else if (!ParseChannel(info)) {
    return;
  }
  // Each answer serves one listener, the oldest, so two waiting requests need two answers. With
  // nobody waiting, the message still updates the stored fields.
  if (ActionCh.empty()) return;
  auto listener = std::move(ActionCh.front());
  ActionCh.pop_front();
  if (listener) listener(CurrentChannel());
}

void ClientIdeMessage::callYSVal(const std::string& text) {
  // An empty text is logged but still delivered, so the receiver must cope with it.
  if (text.empty()) LogInfo("没有接收到参数");
  if (!ActionString) return;
  auto receiver = std::move(ActionString);
  ActionString = nullptr;
  receiver(text);
}

// The text ["a","b"] gives two paths and a/b gives one, since it is not JSON. Array elements that
// are not strings are skipped. An empty text gives an empty list, which is still delivered.
void ClientIdeMessage::callAbPath(const std::string& paths) {
  std::vector<std::string> list;
  const json j = json::parse(paths, nullptr, false);
  if (!j.is_discarded() && j.is_array()) {
    for (const json& p : j)
      if (p.is_string()) list.push_back(p.get<std::string>());
  } else if (!paths.empty()) {
    list.push_back(paths);
  }
  if (!ActionAb) return;
  auto receiver = std::move(ActionAb);
  ActionAb = nullptr;
  receiver(list);
}

void ClientIdeMessage::abMask(const std::string& val) {
  if (QADMask* mask = world().FindObjectOfType<QADMask>()) mask->Show(val);
}

void ClientIdeMessage::callAcceptOperate(const std::string& type) {
  if (QOperateFunction* operate = world().FindObjectOfType<QOperateFunction>()) {
    operate->AcceptOperate(type);
  } else {
    LogWarning(Str("Host operation '", type, "' arrived with no operation handler in the scene"));
  }
}

// The advert is parsed before the canvas is looked up, so the log tells bad data apart from a
// scene without a canvas. Either case ends here with nothing shown.
void ClientIdeMessage::callNaviteData(const std::string& ad) {
  LogInfo("接受到调用命令================>");
  std::string error;
  auto data = QorNaviteAdData::Parse(ad, error);
  if (!data) {
    LogInfo("原生加载失败");
    return;
  }
  NativeAdView* canvas = NativeAdCanvases::Of(world()).full;
  if (!canvas) {
    LogInfo("请添加广告预制体");
    return;
  }
  canvas->showNativeAD(*data);
}

void ClientIdeMessage::hideNavite() {
  if (NativeAdView* canvas = NativeAdCanvases::Of(world()).full) canvas->onCallNativeClose();
  else LogInfo("请添加广告预制体");
}

void ClientIdeMessage::callIconNaviteData(const std::string& ad) {
  LogInfo("接受到调用命令================>");
  std::string error;
  auto data = QorNaviteAdData::Parse(ad, error);
  if (!data) {
    LogInfo("原生ICON加载失败");
    return;
  }
  NativeAdView* canvas = NativeAdCanvases::Of(world()).icon;
  if (!canvas) {
    LogInfo("请添加ICON广告预制体");
    return;
  }
  canvas->showNativeAD(*data);
}

// Exactly "true" shows the icon; any other text, such as "True" or "1", hides it.
void ClientIdeMessage::IconSetActive(const std::string& type) {
  if (NativeAdView* canvas = NativeAdCanvases::Of(world()).icon) canvas->setIconShow(type == "true");
  else LogInfo("请添加ICON广告预制体");
}

void ClientIdeMessage::hideIconNavite() {
  if (NativeAdView* canvas = NativeAdCanvases::Of(world()).icon) canvas->onCallNativeClose();
  else LogInfo("请添加ICON广告预制体");
}

}  // namespace corvel
