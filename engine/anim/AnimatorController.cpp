/*
 * Gives the controller records their stored form. A visitor that enters at AnimatorController goes
 * down through parameters and layers to states, transitions, clips, events and tracks, each record
 * naming its own members to it. Enumerations take a side path through the name tables, which
 * ToString and Visit share so that both use one spelling. The Fields functions only list members;
 * they do not check that a state name resolves or that keys are in time order.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace corvel {

namespace {

// These strings are what templates hold, so respelling one breaks data that uses it. The size is
// written by hand: a new enumerator needs a row and a larger count.
constexpr EnumNames<AnimatorParameterType, 4> kParameterTypes{{
    {AnimatorParameterType::Float, "Float"},
    {AnimatorParameterType::Int, "Int"},
    {AnimatorParameterType::Bool, "Bool"},
    {AnimatorParameterType::Trigger, "Trigger"},
}};

// One list serves every parameter type; nothing here ties a mode to the types it suits.
constexpr EnumNames<AnimatorConditionMode, 6> kConditionModes{{
    {AnimatorConditionMode::True, "True"},
    {AnimatorConditionMode::False, "False"},
    {AnimatorConditionMode::Greater, "Greater"},
    {AnimatorConditionMode::Less, "Less"},
    {AnimatorConditionMode::Equals, "Equals"},
    {AnimatorConditionMode::NotEquals, "NotEquals"},
}};

constexpr EnumNames<AnimationEventArgument, 4> kEventArguments{{
    {AnimationEventArgument::None, "None"},
    {AnimationEventArgument::Int, "Int"},
    {AnimationEventArgument::Float, "Float"},
    {AnimationEventArgument::String, "String"},
}};

constexpr EnumNames<AnimatedProperty, 2> kProperties{{
    {AnimatedProperty::LocalPosition, "LocalPosition"},
    {AnimatedProperty::LocalEulerAngles, "LocalEulerAngles"},
}};

}  // namespace

std::string_view ToString(AnimatorParameterType type) { return EnumName(type, kParameterTypes); }
std::string_view ToString(AnimatorConditionMode mode) { return EnumName(mode, kConditionModes); }
std::string_view ToString(AnimationEventArgument argument) { return EnumName(argument, kEventArguments); }
std::string_view ToString(AnimatedProperty property) { return EnumName(property, kProperties); }

void Visit(FieldVisitor& v, std::string_view name, AnimatorParameterType& value) { VisitEnumByName(v, name, value, kParameterTypes); }
void Visit(FieldVisitor& v, std::string_view name, AnimatorConditionMode& value) { VisitEnumByName(v, name, value, kConditionModes); }
void Visit(FieldVisitor& v, std::string_view name, AnimationEventArgument& value) { VisitEnumByName(v, name, value, kEventArguments); }
void Visit(FieldVisitor& v, std::string_view name, AnimatedProperty& value) { VisitEnumByName(v, name, value, kProperties); }

// All three defaults are listed whatever `type` says; a Bool or Trigger takes its start from
// defaultBool.
void AnimatorParameter::Fields(FieldVisitor& v) {
  v("name", name);
  v("type", type);
  v("defaultFloat", defaultFloat);
  v("defaultInt", defaultInt);
  v("defaultBool", defaultBool);
}

void AnimatorCondition::Fields(FieldVisitor& v) {
  v("parameter", parameter);
  v("mode", mode);
  v("threshold", threshold);
}

// exitTime starts at -1 for none, so 0 is a real exit time and cannot stand for "not set".
void AnimatorTransition::Fields(FieldVisitor& v) {
  v("to", to);
  v("conditions", conditions);
  v("exitTime", exitTime);
  v("duration", duration);
  v("offset", offset);
  v("canTransitionToSelf", canTransitionToSelf);
}

void AnimationEvent::Fields(FieldVisitor& v) {
  v("time", time);
  v("handler", handler);
  v("argument", argument);
  v("intValue", intValue);
  v("floatValue", floatValue);
  v("stringValue", stringValue);
}

void AnimationKey::Fields(FieldVisitor& v) {
  v("time", time);
  v("value", value);
}

// The path stays text here; ClipPose::Begin looks it up below the animated object.
void AnimationTrack::Fields(FieldVisitor& v) {
  v("path", path);
  v("property", property);
  v("keys", keys);
}

void AnimatorClip::Fields(FieldVisitor& v) {
  v("name", name);
  v("length", length);
  v("loop", loop);
  v("events", events);
  v("tracks", tracks);
}

void AnimatorState::Fields(FieldVisitor& v) {
  v("name", name);
  v("clip", clip);
  v("speed", speed);
  v("transitions", transitions);
}

// States are referred to by name, so reordering `states` matters only to an empty defaultState,
// which means the first one.
void AnimatorLayer::Fields(FieldVisitor& v) {
  v("name", name);
  v("weight", weight);
  v("defaultState", defaultState);
  v("states", states);
  v("anyState", anyState);
}

void AnimatorController::Fields(FieldVisitor& v) {
  v("parameters", parameters);
  v("layers", layers);
}

}  // namespace corvel
