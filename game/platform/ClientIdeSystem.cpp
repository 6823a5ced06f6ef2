/*
 * Sends named commands to the host bridge and parks the callbacks of requests that expect an
 * answer. The Control overloads differ in the callback type they take, and that type decides which
 * pending field of ClientIdeMessage receives it. A callback is stored before the command leaves,
 * so an answer that comes back during the send already finds it. Answers return through
 * ClientIdeMessage, not through this class.
 */
#include "game/platform/ClientIdeSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/HostBridgeSystem.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeMessage.h"

namespace corvel {
namespace {

// Finds where a callback can be parked. With a null result the callers drop the callback but still
// send the command.
ClientIdeMessage* Receiver(const std::string& name) {
  ClientIdeMessage* receiver = ClientIdeMessage::Instance();
  if (!receiver) LogWarning(Str("No host receiver: the answer to '", name, "' will be lost"));
  return receiver;
}

}  // namespace

std::string ClientIdeSystem::CellLine(const std::string& name, const std::string& parameter, const char* color) {
  return Str("<color=", color, "> ============== Cell: ", name, " , parame: ", parameter, " ============ </color>");
}

void ClientIdeSystem::Call(const std::string& name, const std::string& parameter) {
  if (HostBridge* bridge = HostBridgeSystem::Current()) {
    bridge->Send(name, parameter);
  } else {
    LogWarning(Str("No host bridge: '", name, "' not sent"));
  }
}

void ClientIdeSystem::Control(const std::string& name) { Control(name, std::string()); }

void ClientIdeSystem::Control(const std::string& name, int index) { Control(name, std::to_string(index)); }

// The overloads without a callback end up here, including the index form, which sends 7 as "7".
void ClientIdeSystem::Control(const std::string& name, const std::string& parameter) {
  LogDebug(CellLine(name, parameter, kCommandColor));
  Call(name, parameter);
}

void ClientIdeSystem::ControlTest(const std::string& name, const std::string& parameter, bool test) {
  // With test set, ADShowVideo becomes TestADShowVideo, the spelling ClientIde lists for the test
  // command.
  Control(test ? "Test" + name : name, parameter);
}

void ClientIdeSystem::Control(const std::string& name, const std::string& parameter, ResultCallback callback) {
  LogDebug(CellLine(name, parameter, kCommandColor));
  // Both spellings count as video, because the test overload has already added its prefix by this
  // point. For any other name the callback is discarded and the command still goes out.
  if (name == ClientIde::Video || name == ClientIde::TestVideo) {
    if (ClientIdeMessage* receiver = Receiver(name)) receiver->Action = std::move(callback);
  }
  Call(name, parameter);
}

void ClientIdeSystem::Control(const std::string& name, ChannelCallback callback) {
  Control(name, std::string(), std::move(callback));
}

void ClientIdeSystem::Control(const std::string& name, const std::string& parameter, ChannelCallback callback) {
  LogDebug(CellLine(name, parameter, kRequestColor));
  // Appended rather than assigned, unlike the other callback kinds, so several screens can wait at
  // once and each answer takes the oldest listener.
  if (ClientIdeMessage* receiver = Receiver(name)) receiver->ActionCh.push_back(std::move(callback));
  Call(name, parameter);
}

void ClientIdeSystem::Control(const std::string& name, TextCallback callback) {
  LogDebug(CellLine(name, "", kRequestColor));
  LogDebug("请求隐私政策内容");
  // There is one field for the text receiver, so a second request before the answer replaces the
  // first callback.
  if (ClientIdeMessage* receiver = Receiver(name)) receiver->ActionString = std::move(callback);
  Call(name, "");
}

void ClientIdeSystem::Control(const std::string& name, PathsCallback callback) {
  LogDebug(CellLine(name, "", kRequestColor));
  if (ClientIdeMessage* receiver = Receiver(name)) receiver->ActionAb = std::move(callback);
  Call(name, "");
}

}  // namespace corvel
