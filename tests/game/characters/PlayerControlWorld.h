#pragma once
// Test support: a host world with the game's managers, flat ground, scripted input and this
// device's own character (CharacterSystem, CharacterMotor and a first-person controller on a
// capsule, optionally with a player view, its first-person camera rig and one body part) as the
// host's local player. Frames are one physics step long, so a command given in one frame moves
// the body in the next. A warning logged by the host fails the test.

#include "support/NetHarness.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioComponents.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/net/NetworkServer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"
#include "game/core/MouseLock.h"
#include "game/match/MatchComponents.h"
#include "game/match/PlayerManager.h"

namespace corvel::test {

// A first-person controller that writes down what it is asked, as "<frame> <call>", and then
// does it.
class WatchedFPS : public FPSController {
public:
  void Sit() override {
    Note("Sit");
    FPSController::Sit();
  }
  void Aim(const Vector2& v) override {
    Note(Str("Aim ", v.x, " ", v.y));
    FPSController::Aim(v);
  }
  void Trigger1(bool pressed) override {
    Note(pressed ? "Trigger1 down" : "Trigger1 up");
    FPSController::Trigger1(pressed);
  }
  void Trigger2(bool pressed) override {
    Note(pressed ? "Trigger2 down" : "Trigger2 up");
    FPSController::Trigger2(pressed);
  }
  void Reload() override {
    Note("Reload");
    FPSController::Reload();
  }
  void Interactive() override {
    Note("Interactive");
    FPSController::Interactive();
  }
  void Checking() override {
    Note("Checking");
    FPSController::Checking();
  }
  void SwithView() override {
    Note("SwithView");
    FPSController::SwithView();
  }
  void SwithSideView() override {
    Note("SwithSideView");
    FPSController::SwithSideView();
  }
  void OutVehicle() override {
    Note("OutVehicle");
    FPSController::OutVehicle();
  }
  void UseShortcut(int index) override {
    Note(Str("UseShortcut ", index));
    FPSController::UseShortcut(index);
  }
  void DropHeld() override {
    Note("DropHeld");
    FPSController::DropHeld();
  }
  void PickUpNearest() override {
    Note("PickUpNearest");
    FPSController::PickUpNearest();
  }

  // The calls that start with `prefix` (without their frame), in order.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : calls) {
      const std::string call = line.substr(line.find(' ') + 1);
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }
  // Every call except the per-frame ones (Checking, Aim and the triggers).
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& line : calls) {
      const std::string call = line.substr(line.find(' ') + 1);
      if (call != "Checking" && call.rfind("Aim", 0) != 0 && call.rfind("Trigger", 0) != 0) out.push_back(call);
    }
    return out;
  }

  std::vector<std::string> calls;

private:
  void Note(const std::string& call) { calls.push_back(Str(world().Time().FrameCount(), " ", call)); }
};

// Layer of the ground: the one the motor's ground ray looks at.
constexpr int kGroundLayer = 8;

constexpr const char* kPresets = R"("MovementPreset": [
    {"MoveSpeed": 3, "MoveSpeedMax": 5, "FPSCameraMinY": -60, "FPSCameraMaxY": 60},
    {"MoveSpeed": 1.5, "MoveSpeedMax": 2, "FPSCameraMinY": -30, "FPSCameraMaxY": 20},
    {"MoveSpeed": 0.8, "MoveSpeedMax": 1, "FPSCameraMinY": -10, "FPSCameraMaxY": 10}])";

// The first-person rig: the main camera (a field of view of 40), the item view a little to the
// right, below and ahead, and the interaction ray pointer.
constexpr const char* kRig = R"({"name": "FPSCamera", "position": [0, 1.5, 0],
    "components": [{"type": "FPSCamera", "MainCamera": {"ref": "FPSCamera/MainCamera"},
      "FPSItemView": {"ref": "FPSCamera/ItemView"}, "RayPointer": {"ref": "FPSCamera/RayPointer"}}],
    "children": [{"name": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 40}]},
      {"name": "ItemView", "position": [0.2, -0.2, 0.4]}, {"name": "RayPointer"}]})";

// `characterType` is the character class; `characterFields` more of its fields (with a leading
// comma).
inline std::string PlayerTemplate(bool withCamera, const std::string& characterType = "CharacterSystem",
                                  const std::string& characterFields = "") {
  return Str(R"({"name": "player", "tag": "Player", "components": [
    {"type": "NetworkIdentity"},
    {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
    {"type": "CharacterMotor"},
    {"type": ")",
             characterType, R"(", )", kPresets, characterFields, R"(},
    {"type": "WatchedFPS"})",
             withCamera ? R"(, {"type": "PlayerView", "PlayerObjects": [{"ref": "Body"}],
      "FreeCamera": {"template": "templates/freecam.json"}})"
                        : "",
             "]",
             withCamera ? Str(R"(, "children": [{"name": "Body", "position": [0, 1, 0]}, )", kRig, "]") : "", "}");
}

class PlayerControlWorld {
public:
  static constexpr float kFrame = 0.02f;  // one physics step
  static constexpr const char* kUser = "me";

  PlayerControlWorld() {
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterRenderComponents(r);
      RegisterPhysicsComponents(r);
      RegisterAudioComponents(r);
      RegisterCoreComponents(r);
      RegisterMatchComponents(r);
      RegisterCharacterComponents(r);
      r.Register<WatchedFPS>();
    };
    net.assets["templates/player.json"] = PlayerTemplate(true);
    net.assets["templates/nocamera.json"] = PlayerTemplate(false);
    const std::string body = R"(, "DestroyOnDead": false, "DeadReplacement": {"template": "templates/body.json"})";
    net.assets["templates/playercharacter.json"] = PlayerTemplate(true, "PlayerCharacter", body);
    net.assets["templates/human.json"] = PlayerTemplate(true, "HumanCharacter", body);
    // A dead body whose ragdoll root lies a metre off its origin.
    net.assets["templates/body.json"] = R"({"name": "body", "components": [{"type": "RagdollReplace",
        "DisableDelay": 1000, "RootRagdoll": {"ref": "Hips"}}], "children": [{"name": "Hips", "position": [1, 0.3, 0],
        "components": [{"type": "Rigidbody", "isKinematic": true}]}]})";
    net.assets["templates/freecam.json"] = R"({"name": "freecam", "components": [{"type": "Camera"},
        {"type": "OrbitCamera"}]})";
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false,
        "spawnPrefabs": [{"template": "templates/player.json"}, {"template": "templates/nocamera.json"},
          {"template": "templates/playercharacter.json"}, {"template": "templates/human.json"}]},
      {"type": "GameManager", "UserID": "me", "IsPlaying": true}, {"type": "PlayerManager"},
      {"type": "CorvelManager"})";
    net.StartHost();
    scope_.emplace(World());
    EXPECT_TRUE(net.Until([&] { return net.Host().manager->Client().Connection() != nullptr; }));
    PhysicsSystem::Of(World());
    GameObject* ground = World().CreateGameObject("ground");
    ground->SetLayer(kGroundLayer);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    script = &InputSystem::Of(World()).AddSource(std::make_unique<ScriptedInputSource>());
    MouseLock::SetMouseLocked(true);
  }
  ~PlayerControlWorld() {
    for (const LogEntry& e : *net.Host().logs)
      if (e.level >= LogLevel::Warning) ADD_FAILURE() << "logged: " << e.message;
  }

  corvel::World& World() { return *net.Host().world; }
  void Frames(int n) { net.Frames(n, kFrame); }
  // The frame the next Frames(1) runs, as the scripted input counts them.
  int NextFrame() { return World().Time().FrameCount() + 1; }

  // Makes this device's character (the host's local player) and lets it settle on the ground.
  // `cameraRotation` is the camera's own rotation in the character, set before the controller
  // starts.
  void SpawnPlayer(bool withCamera = true, Quaternion rotation = Quaternion::Identity(),
                   Quaternion cameraRotation = Quaternion::Identity(), Vector3 position = {0, 0.05f, 0}) {
    GameObject* go = Make(withCamera, position, rotation);
    if (Transform* camera = go->transform().Find("FPSCamera")) camera->SetLocalRotation(cameraRotation);
    net::NetworkServer& server = net.Host().manager->Server();
    EXPECT_TRUE(server.AddPlayerForConnection(*server.LocalConnection(), go));
    EXPECT_TRUE(net.Until([&] { return character->IsLocalPlayer() && character->IsMine && motor->IsGrounded(); }));
    Frames(5);
    fps->calls.clear();
  }
  // Another character owned by this device that is not its local player.
  CharacterSystem* SpawnOther(Vector3 position = {5, 0.05f, 0}) {
    GameObject* go = Make(true, position, Quaternion::Identity());
    CharacterSystem* other = go->GetComponent<CharacterSystem>();
    EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    Frames(3);
    return other;
  }

  PlayerManager& Players() { return *World().FindObjectOfType<PlayerManager>(); }
  Vector3 Velocity() const {
    const Vector3 v = motor->movement.velocity;
    return {v.x, 0, v.z};
  }
  // Degrees about the vertical axis, in (-180, 180].
  static float Heading(const Transform& t) {
    const Vector3 f = t.Forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  }
  // Degrees above the horizontal.
  static float Pitch(const Transform& t) {
    return std::asin(Mathf::Clamp(t.Forward().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }

  NetHarness net;
  // What SpawnPlayer and SpawnOther make when they make a camera.
  std::string playerTemplate = "templates/player.json";
  ScriptedInputSource* script = nullptr;
  CharacterSystem* character = nullptr;
  CharacterMotor* motor = nullptr;
  WatchedFPS* fps = nullptr;
  Transform* camera = nullptr;

private:
  GameObject* Make(bool withCamera, Vector3 position, Quaternion rotation) {
    corvel::World& w = World();
    const std::string path = withCamera ? playerTemplate : "templates/nocamera.json";
    GameObject* go = w.Instantiate(*w.LoadTemplate(path), position, rotation);
    auto* ch = go->GetComponent<CharacterSystem>();
    ch->UserID = kUser;
    ch->NetID = 1;
    if (!character) {
      character = ch;
      motor = go->GetComponent<CharacterMotor>();
      fps = go->GetComponent<WatchedFPS>();
      camera = go->transform().Find("FPSCamera");
    }
    return go;
  }

  std::optional<corvel::World::Scope> scope_;
};

}  // namespace corvel::test
