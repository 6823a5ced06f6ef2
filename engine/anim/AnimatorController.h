#pragma once
// What an Animator plays: parameters, layers, states, clips with their events, and transitions.
// Plain records listed through Fields, so a template holds the whole controller as JSON:
//
//   "parameters": [{"name": "shoot", "type": "Trigger"}, {"name": "Velocity", "type": "Float"}],
//   "layers": [{"name": "Base", "defaultState": "Idle",
//     "states": [
//       {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true},
//        "transitions": [{"to": "Walk", "conditions": [{"parameter": "Velocity", "mode": "Greater",
//                                                        "threshold": 0.1}]}]},
//       {"name": "Fire", "speed": 1.5,
//        "clip": {"name": "fire", "length": 0.4, "events": [{"time": 0.05, "handler": "OnAction"}],
//                 "tracks": [{"path": "Model", "property": "LocalPosition",
//                             "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.05, "value": [0, 0, -0.04]},
//                                      {"time": 0.4, "value": [0, 0, 0]}]}]},
//        "transitions": [{"to": "Idle", "exitTime": 1}]}],
//     "anyState": [{"to": "Fire", "conditions": [{"parameter": "shoot"}]}]}]
//
// Enumerations are written by name ("Float", "Greater", ...).

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"

namespace corvel {

class FieldVisitor;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// Float: Greater, Less. Int: Equals, NotEquals, Greater, Less. Bool: True, False.
// Trigger: True (the trigger is set).
enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEquals };

enum class AnimationEventArgument { None, Int, Float, String };

// What a track moves, away from the transform's rest pose: its local position (metres added) or
// its local rotation (Euler degrees turned, in the transform's own axes).
enum class AnimatedProperty { LocalPosition, LocalEulerAngles };

struct AnimatorParameter {
  std::string name;  // case-sensitive
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;  // also the initial state of a trigger
  void Fields(FieldVisitor& v);
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::True;
  float threshold = 0;  // an int parameter compares with it rounded for Equals / NotEquals
  void Fields(FieldVisitor& v);
};

struct AnimatorTransition {
  std::string to;  // state name in the same layer
  std::vector<AnimatorCondition> conditions;  // all must hold; triggers among them are consumed
  // Normalised time of the source state at which the transition may happen; negative = none.
  // Below 1 on a looping state it recurs each loop; otherwise any time from that point on.
  float exitTime = -1;
  float duration = 0;  // blend length in seconds, for the renderer; logic switches at once
  float offset = 0;    // normalised start time in the destination
  bool canTransitionToSelf = false;  // any-state transitions only
  void Fields(FieldVisitor& v);
};

// Sent as a named object message when the playhead crosses `time`.
struct AnimationEvent {
  float time = 0;  // seconds within the clip
  std::string handler;
  AnimationEventArgument argument = AnimationEventArgument::None;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  void Fields(FieldVisitor& v);
};

struct AnimationKey {
  float time = 0;  // seconds within the clip
  Vector3 value;
  void Fields(FieldVisitor& v);
};

// The motion of one transform below the animator's object (`path` with '/' from it) while the
// clip plays, as offsets from its rest pose: linear between keys, the first key's value before
// it and the last's after it. Keys are listed in time order; a motion that ends at zero offsets
// hands back to the rest pose without a jump.
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationKey> keys;
  void Fields(FieldVisitor& v);
};

struct AnimatorClip {
  std::string name;  // what the renderer will sample; the state machine only needs the timing
  float length = 0;  // seconds; 0 = no clip, the state then runs as one second without events
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<AnimationTrack> tracks;
  void Fields(FieldVisitor& v);
};

struct AnimatorState {
  std::string name;
  AnimatorClip clip;
  float speed = 1;  // below zero counts as zero: clips do not play backwards
  std::vector<AnimatorTransition> transitions;  // checked in order after the any-state list
  void Fields(FieldVisitor& v);
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  std::string defaultState;  // empty = the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // checked first, from whatever state is current
  void Fields(FieldVisitor& v);
};

class AnimatorController {
public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  void Fields(FieldVisitor& v);
};

std::string_view ToString(AnimatorParameterType type);
std::string_view ToString(AnimatorConditionMode mode);
std::string_view ToString(AnimationEventArgument argument);
std::string_view ToString(AnimatedProperty property);

// Field overloads (found by argument-dependent lookup): the enumerations travel by name.
void Visit(FieldVisitor& v, std::string_view name, AnimatorParameterType& value);
void Visit(FieldVisitor& v, std::string_view name, AnimatorConditionMode& value);
void Visit(FieldVisitor& v, std::string_view name, AnimationEventArgument& value);
void Visit(FieldVisitor& v, std::string_view name, AnimatedProperty& value);

}  // namespace corvel
