#include "engine/anim/AnimatorController.h"

#include <array>
#include <utility>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace corvel {

namespace {

template <class E, size_t N>
void VisitByName(FieldVisitor& v, std::string_view name, E& value, const std::array<std::pair<E, std::string_view>, N>& names) {
  std::string text;
  for (const auto& [e, n] : names)
    if (e == value) text = n;
  v.String(name, text);
  if (!v.IsReading()) return;
  for (const auto& [e, n] : names) {
    if (n == text) {
      value = e;
      return;
    }
  }
  std::string known;
  for (const auto& [e, n] : names) known += Str(known.empty() ? "" : ", ", n);
  LogWarning(Str("Field '", name, "': unknown value '", text, "' (one of ", known, "); keeping ", ToString(value)));
}

constexpr std::array<std::pair<AnimatorParameterType, std::string_view>, 4> kParameterTypes{{
    {AnimatorParameterType::Float, "Float"},
    {AnimatorParameterType::Int, "Int"},
    {AnimatorParameterType::Bool, "Bool"},
    {AnimatorParameterType::Trigger, "Trigger"},
}};

constexpr std::array<std::pair<AnimatorConditionMode, std::string_view>, 6> kConditionModes{{
    {AnimatorConditionMode::True, "True"},
    {AnimatorConditionMode::False, "False"},
    {AnimatorConditionMode::Greater, "Greater"},
    {AnimatorConditionMode::Less, "Less"},
    {AnimatorConditionMode::Equals, "Equals"},
    {AnimatorConditionMode::NotEquals, "NotEquals"},
}};

constexpr std::array<std::pair<AnimationEventArgument, std::string_view>, 4> kEventArguments{{
    {AnimationEventArgument::None, "None"},
    {AnimationEventArgument::Int, "Int"},
    {AnimationEventArgument::Float, "Float"},
    {AnimationEventArgument::String, "String"},
}};

template <class E, size_t N>
std::string_view NameOf(E value, const std::array<std::pair<E, std::string_view>, N>& names) {
  for (const auto& [e, n] : names)
    if (e == value) return n;
  return "?";
}

}  // namespace

std::string_view ToString(AnimatorParameterType type) { return NameOf(type, kParameterTypes); }
std::string_view ToString(AnimatorConditionMode mode) { return NameOf(mode, kConditionModes); }
std::string_view ToString(AnimationEventArgument argument) { return NameOf(argument, kEventArguments); }

void Visit(FieldVisitor& v, std::string_view name, AnimatorParameterType& value) { VisitByName(v, name, value, kParameterTypes); }
void Visit(FieldVisitor& v, std::string_view name, AnimatorConditionMode& value) { VisitByName(v, name, value, kConditionModes); }
void Visit(FieldVisitor& v, std::string_view name, AnimationEventArgument& value) { VisitByName(v, name, value, kEventArguments); }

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

void AnimatorClip::Fields(FieldVisitor& v) {
  v("name", name);
  v("length", length);
  v("loop", loop);
  v("events", events);
}

void AnimatorState::Fields(FieldVisitor& v) {
  v("name", name);
  v("clip", clip);
  v("speed", speed);
  v("transitions", transitions);
}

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
