#pragma once
// Plays an AnimatorController on its object: parameters, one state machine per layer, and clip
// events sent as named object messages ("OnAction", "ReloadComplete", "DoAttack", "Closed").
//
// Timing. The animator advances in its LateUpdate, so whatever components set during this
// frame's Update is seen this frame. A layer advances by the frame time (scaled, or real with
// `unscaledTime`) × `speed`; a state's clip plays at that × the state's speed. A zero step (time
// scale 0, speed 0) freezes every layer: no transitions, no events.
//
// Transitions are instant for logic: the destination becomes current at the moment the
// transition is taken and the rest of the frame's time plays in it. Their duration is kept only
// for the renderer's blend (IsInTransition, GetTransitionInfo). Within a step the earliest
// transition whose conditions hold wins: one without exit time at once, one with exit time when
// the playhead reaches it; on a tie the any-state list comes first, then the state's own, each
// in order. Taking a transition consumes the triggers among its conditions. A trigger that no
// transition consumed stays set until ResetTrigger or a later transition consumes it.
//
// Motion. A clip's tracks move transforms below the animator's object (see AnimationTrack),
// sampled at the playhead after the step: a one-shot clip holds its end, a looping one wraps.
// Layers apply in index order, each by its weight over what the ones before made; whatever no
// current state moves stands at the rest pose it had when the animator first played. The pose
// switches with the state (a transition's duration does not blend it).
//
// Events. When the playhead crosses an event's time it is sent once per crossing, in crossing
// order, also across the wrap of a looping clip and over several loops in one long step. An
// event at the point where a state is entered (0, or the transition's offset) is sent. Layers
// run in index order; a layer of weight 0 still runs its state machine but sends no events.
// A missing receiver logs one warning per handler name and world.
//
// A disabled animator, or one on an inactive object, holds where it is and keeps its parameters.
//
// Missing parameters (or the wrong kind): setters do nothing, getters return the default, and
// one warning per name and world is logged. Parameter values and states are not fields: a copy
// made by Instantiate starts from the controller's defaults.

#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPose.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Transform;

// A humanoid bone name ("UpperChest") and where its transform sits below the animator's object:
// a path with '/' from the object, or a name searched at any depth. Empty = the bone's name.
struct AnimatorBone {
  std::string bone;
  std::string path;
  void Fields(FieldVisitor& v);
};

struct AnimatorTransitionInfo {
  std::string from;  // empty when the layer is not in a transition
  float elapsed = 0;
  float duration = 0;
};

class Animator : public Component {
public:
  // Play's "keep the time when it is already the current state, else start at 0".
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  float speed = 1;  // playback multiplier; below zero counts as zero
  bool applyRootMotion = false;  // for the renderer: no clip carries root motion yet
  bool unscaledTime = false;     // run on real time (interface pages play while paused)

  void Fields(FieldVisitor& v) override;
  void LateUpdate() override;

  const AnimatorController& Controller() const { return controller_; }
  // Replaces the controller; parameters and states start again from its defaults.
  void SetController(AnimatorController controller);

  bool HasParameter(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  // Also reads whether a trigger is set.
  bool GetBool(std::string_view name) const;

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // -1 when there is no such layer.
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  // Clamped to 0..1.
  void SetLayerWeight(int layer, float weight);

  // Makes `state` current on `layer` (-1: the first layer that has it) at once, at
  // `normalizedTime`, without a transition. Its events from that point on are sent as it plays.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  // Empty for a layer without states or out of range.
  const std::string& GetCurrentStateName(int layer) const;
  // Playhead / clip length; keeps counting past 1 (loops, or a finished one-shot clip).
  float GetNormalizedTime(int layer) const;
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetTransitionInfo(int layer) const;

  // The transform of a humanoid bone (see AnimatorBone); null when there is none.
  Transform* GetBoneTransform(std::string_view bone);

  // Called every frame after the state update, while `owner` is alive, enabled and active;
  // the place to set bone rotations. Returns an id for RemoveIKPass.
  using IKPass = std::function<void(Animator&)>;
  int AddIKPass(Component& owner, IKPass pass);
  void RemoveIKPass(int id);

private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Condition {
    int parameter;
    AnimatorConditionMode mode;
    float threshold;
  };
  struct Transition {
    int target;
    std::vector<Condition> conditions;
    float exitTime;
    float duration;
    float offset;
    bool canTransitionToSelf;
  };
  struct Event {
    double time;  // clamped into the clip
    AnimationEvent event;
  };
  struct State {
    std::string name;
    std::string clip;
    double length;  // > 0
    bool loop;
    float speed;
    std::vector<Transition> transitions;
    std::vector<Event> events;  // by time, then listing order
    std::vector<std::pair<int, AnimationTrack>> tracks;  // with their pose channels
  };
  struct Layer {
    std::string name;
    std::vector<State> states;
    std::vector<Transition> anyState;
    int defaultState = -1;
    // Playback.
    int state = -1;
    double time = 0;       // clip seconds since the state was entered (not wrapped)
    bool atEntry = true;   // events at `time` itself are still due
    float weight = 1;
    int previous = -1;
    double blendElapsed = 0;
    double blendDuration = 0;
    unsigned epoch = 0;    // bumped by Play, so an event handler's Play ends that layer's step
  };
  enum class Flow { Continue, LayerInterrupted, Stop };

  void Rebuild(bool keepState);
  static int FindState(const Layer& layer, std::string_view name);
  Transition Compile(const AnimatorTransition& t, const AnimatorLayer& layer);
  void Step(double delta);
  Flow StepLayer(size_t layerIndex, double delta);
  Flow FireEvents(size_t layerIndex, double from, double to);
  bool Send(const AnimationEvent& event, const std::string& clip);
  bool ConditionsHold(const Transition& t) const;
  void Enter(Layer& layer, const Transition& t);
  void RunIKPasses();
  void ApplyPose();

  // Index of a parameter of one of `types`, or -1 with a warning.
  int Lookup(std::string_view name, std::initializer_list<AnimatorParameterType> types, const char* what) const;
  void WarnOnce(const std::string& key, const std::string& message) const;
  const Layer* LayerAt(int layer, const char* what) const;

  AnimatorController controller_;
  std::vector<AnimatorBone> bones_;

  std::map<std::string, int, std::less<>> parameterIndex_;
  std::vector<Value> values_;
  std::vector<AnimatorParameterType> types_;
  std::vector<Layer> layers_;
  unsigned controllerEpoch_ = 0;  // bumped by every rebuild

  ClipPose pose_;
  std::map<std::string, Ref<Transform>, std::less<>> boneCache_;
  struct IKEntry {
    int id;
    Ref<Component> owner;
    IKPass pass;
  };
  std::vector<IKEntry> ikPasses_;
  int nextIKId_ = 1;
};

}  // namespace corvel
