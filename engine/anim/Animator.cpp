/*
 * Plays a state machine of animation clips on a game object. Rebuild turns the authored controller
 * into runtime layers in which names have become indices, and the frame works on those: LateUpdate
 * scales the frame time, Step advances the layers in order, ApplyPose blends their tracks onto the
 * transforms, and RunIKPasses lets other components adjust the result. The layers share one set of
 * parameters, which the transitions test. Animation events call handlers in the middle of a layer
 * step, so two epoch counters, one for the build and one per layer, tell the step that its ground
 * has changed.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

// One warning per text and world: fifty bots from one template must not log fifty times.
struct AnimatorWarnings {
  // Holds the keys passed to WarnOnce, not the messages, so two texts under one key count as the
  // same warning.
  std::set<std::string, std::less<>> seen;
};

// Content mistakes (transitions that feed each other without exit times) must not hang a frame.
constexpr int kMaxTransitionsPerStep = 16;
// Sends per layer step; only a degenerate clip (far shorter than a frame) comes near it.
constexpr int kMaxEventsPerStep = 1024;
// A state without a clip runs as this long, so exit times on it still mean something.
constexpr double kEmptyStateLength = 1.0;

// Depth-first in sibling order, inactive children included: bones are found, not used.
Transform* FindDescendant(const Transform& root, std::string_view name) {
  // The name is tested before the child's own subtree, and that subtree before the next sibling,
  // so with duplicate names the first in this order wins. The root itself is not a candidate.
  for (int i = 0; i < root.ChildCount(); ++i) {
    Transform* child = root.GetChild(i);
    if (child->gameObject().Name() == name) return child;
    if (Transform* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void AnimatorBone::Fields(FieldVisitor& v) {
  v("bone", bone);
  v("path", path);
}

// Reading replaces the authored data under a running animator. The bone cache is dropped because
// the bone table may now map names elsewhere, and the rebuild must come last, once controller_
// holds the new data; it keeps parameter values and playing states where their names still match.
void Animator::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("speed", speed);
  v("applyRootMotion", applyRootMotion);
  v("unscaledTime", unscaledTime);
  controller_.Fields(v);
  v("bones", bones_);
  if (v.IsReading()) {
    boneCache_.clear();
    Rebuild(true);
  }
}

// Unlike a reload through Fields, this starts over: parameters return to their defaults and layers
// to their default states. Called from an event handler, it also ends the step in progress,
// through controllerEpoch_.
void Animator::SetController(AnimatorController controller) {
  controller_ = std::move(controller);
  Rebuild(false);
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
  auto& seen = world().Service<AnimatorWarnings>().seen;
  if (seen.insert(key).second) LogWarning(message);
}

// --- Building -----------------------------------------------------------------------------

Animator::Transition Animator::Compile(const AnimatorTransition& t, const AnimatorLayer& layer) {
  // Resolves a transition's names into indices. A target of -1 in the result marks it unusable,
  // and Rebuild then leaves it out, so playback can index states and parameters without checking.
  // One bad condition discards the whole transition, since dropping just that condition would let
  // it fire too easily.
  const std::string where = Str("Animator on '", gameObject().Name(), "', layer '", layer.name, "': transition to '", t.to, "'");
  Transition out{-1, {}, t.exitTime, std::max(0.0f, t.duration), t.offset, t.canTransitionToSelf};
  for (size_t s = 0; s < layer.states.size(); ++s)
    if (layer.states[s].name == t.to) {
      // This index is taken from the authored list, yet it also fits the runtime layer, because
      // Rebuild adds exactly one runtime state per authored state. It also lets a transition name
      // a state that has not been built yet.
      out.target = static_cast<int>(s);
      break;
    }
  if (out.target < 0) {
    WarnOnce(Str("build:", where, " no state"), Str(where, " names no state of the layer; ignored"));
    return out;
  }
  // With no conditions and no exit time the transition would be possible at once in any step, so
  // the state could not be held.
  if (t.conditions.empty() && t.exitTime < 0) {
    WarnOnce(Str("build:", where, " nothing"), Str(where, " has neither conditions nor an exit time; ignored"));
    out.target = -1;
    return out;
  }
  for (const AnimatorCondition& c : t.conditions) {
    auto it = parameterIndex_.find(c.parameter);
    if (it == parameterIndex_.end()) {
      WarnOnce(Str("build:", where, c.parameter), Str(where, " tests parameter '", c.parameter, "', which does not exist; it never happens"));
      out.target = -1;
      return out;
    }
    const AnimatorParameterType type = types_[it->second];
    using M = AnimatorConditionMode;
    // Checks the mode against the parameter's type here, once, because ConditionsHold relies on
    // it: for a float it reads anything but Greater as Less, and for a bool anything but True as
    // False.
    bool fits = false;
    switch (type) {
      case AnimatorParameterType::Float: fits = c.mode == M::Greater || c.mode == M::Less; break;
      case AnimatorParameterType::Int: fits = c.mode != M::True && c.mode != M::False; break;
      case AnimatorParameterType::Bool: fits = c.mode == M::True || c.mode == M::False; break;
      case AnimatorParameterType::Trigger: fits = c.mode == M::True; break;
    }
    if (!fits) {
      WarnOnce(Str("build:", where, c.parameter, " mode"),
               Str(where, ": '", ToString(c.mode), "' does not apply to ", ToString(type), " parameter '", c.parameter,
                   "'; it never happens"));
      out.target = -1;
      return out;
    }
    out.conditions.push_back({it->second, c.mode, c.threshold});
  }
  return out;
}

// Builds parameters first, since Compile looks them up, then layers. With keepState the old values
// and layers are set aside and matched by name afterwards; without it both stay empty and nothing
// is carried over.
void Animator::Rebuild(bool keepState) {
  // What the old build played, by name, to carry over into the new one.
  std::map<std::string, std::pair<AnimatorParameterType, Value>, std::less<>> oldValues;
  std::vector<Layer> oldLayers;
  if (keepState) {
    // Copies values before the arrays are cleared. The type travels with the value so that a
    // parameter that changed from int to float, say, takes its new default instead of a stale
    // number.
    for (const auto& [name, index] : parameterIndex_) oldValues[name] = {types_[index], values_[index]};
    oldLayers = std::move(layers_);
  }

  const std::string owner = Str("Animator on '", gameObject().Name(), "'");
  parameterIndex_.clear();
  values_.clear();
  types_.clear();
  for (size_t p = 0; p < controller_.parameters.size(); ++p) {
    const AnimatorParameter& def = controller_.parameters[p];
    Value value{def.defaultFloat, def.defaultInt, def.defaultBool};
    // A duplicate name fails to enter the index but still gets its slot in values_ and types_
    // below. The slots have to stay aligned with positions in controller_.parameters, which is
    // what the index stores.
    if (!parameterIndex_.emplace(def.name, static_cast<int>(p)).second)
      WarnOnce(Str("build:", owner, "dup ", def.name), Str(owner, ": parameter '", def.name, "' is listed twice; the first counts"));
    auto old = oldValues.find(def.name);
    if (old != oldValues.end() && old->second.first == def.type) value = old->second.second;
    values_.push_back(value);
    types_.push_back(def.type);
  }

  layers_.clear();
  // Must precede the pose_.Channel calls below, because the tracks keep the channels those calls
  // return.
  pose_.Clear();
  for (size_t l = 0; l < controller_.layers.size(); ++l) {
    const AnimatorLayer& def = controller_.layers[l];
    Layer layer;
    layer.name = def.name;
    layer.weight = std::clamp(def.weight, 0.0f, 1.0f);
    for (const AnimatorState& s : def.states) {
      State state;
      state.name = s.name;
      state.clip = s.clip.name;
      // The length ends up positive in both cases, which GetNormalizedTime, ReadyAt, FireEvents
      // and the fmod in ApplyPose need as they divide by it. A clip of 0.0002 seconds runs as
      // 0.001.
      state.length = s.clip.length > 0 ? std::max<double>(s.clip.length, 1e-3) : kEmptyStateLength;
      state.loop = s.clip.loop;
      // A negative speed becomes 0, so the playhead cannot run backwards; StepLayer expects the
      // end of its interval not to lie before the start.
      state.speed = std::max(0.0f, s.speed);
      for (const AnimatorTransition& t : s.transitions) {
        Transition compiled = Compile(t, def);
        if (compiled.target >= 0) state.transitions.push_back(std::move(compiled));
      }
      for (const AnimationEvent& ev : s.clip.events) {
        if (ev.handler.empty()) {
          WarnOnce(Str("build:", owner, s.name, " nameless"), Str(owner, ": an event of state '", s.name, "' has no handler; ignored"));
          continue;
        }
        if (s.clip.length <= 0) {
          WarnOnce(Str("build:", owner, s.name, " noclip"), Str(owner, ": state '", s.name, "' has events but no clip length; ignored"));
          // Stops at the first such event, as the missing length applies equally to the rest of
          // this state's events.
          break;
        }
        // A time outside the clip is pulled to its nearest end: in a clip of 2 seconds an event at
        // 2.5 is sent at 2.
        state.events.push_back({std::clamp<double>(ev.time, 0.0, state.length), ev});
      }
      // FireEvents sends in list order and relies on rising times within a lap. The stable sort
      // keeps events with equal times in their authored order.
      std::stable_sort(state.events.begin(), state.events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
      for (const AnimationTrack& track : s.clip.tracks) {
        if (track.keys.empty()) {
          WarnOnce(Str("build:", owner, s.name, " keyless ", track.path),
                   Str(owner, ": a track of state '", s.name, "' on '", track.path, "' has no keys; ignored"));
          continue;
        }
        state.tracks.emplace_back(pose_.Channel(track.path, track.property), track);
      }
      for (const State& other : layer.states)
        if (other.name == s.name)
          WarnOnce(Str("build:", owner, def.name, "dup ", s.name), Str(owner, ": layer '", def.name, "' has two states named '", s.name, "'"));
      // A state with a duplicate name is kept, or the indices from Compile would shift. Lookups by
      // name find the first one.
      layer.states.push_back(std::move(state));
    }
    for (const AnimatorTransition& t : def.anyState) {
      Transition compiled = Compile(t, def);
      if (compiled.target >= 0) layer.anyState.push_back(std::move(compiled));
    }
    if (!layer.states.empty()) {
      // The first state is the fallback when no default is named or the name is unknown. A layer
      // without states skips this and is passed over by StepLayer and ApplyPose.
      layer.defaultState = 0;
      if (!def.defaultState.empty()) {
        const int found = FindState(layer, def.defaultState);
        if (found >= 0) layer.defaultState = found;
        else
          WarnOnce(Str("build:", owner, def.name, " default"),
                   Str(owner, ": default state '", def.defaultState, "' of layer '", def.name, "' does not exist; starting in '",
                       layer.states.front().name, "'"));
      }
    }
    layer.state = layer.defaultState;
    // A layer is recognised by position and name together, so a reordered layer starts afresh. Its
    // weight is carried over even if the state it was playing is gone.
    if (l < oldLayers.size() && oldLayers[l].name == def.name) {
      const Layer& old = oldLayers[l];
      layer.weight = old.weight;
      const int found = old.state >= 0 ? FindState(layer, old.states[old.state].name) : -1;
      if (found >= 0) {
        layer.state = found;
        // The playhead is carried in seconds, not as a share of the clip, and atEntry goes with it
        // so an event at the starting moment that is still unsent is not lost. A running blend is
        // not carried over.
        layer.time = old.time;
        layer.atEntry = old.atEntry;
      }
    }
    layers_.push_back(std::move(layer));
  }
  // FireEvents compares this after each handler; a change tells it that its layer and state
  // references no longer hold.
  ++controllerEpoch_;
}

int Animator::FindState(const Layer& layer, std::string_view name) {
  for (size_t s = 0; s < layer.states.size(); ++s)
    if (layer.states[s].name == name) return static_cast<int>(s);
  return -1;
}

// --- Parameters ---------------------------------------------------------------------------

int Animator::Lookup(std::string_view name, std::initializer_list<AnimatorParameterType> types, const char* what) const {
  // Returns the parameter's slot, or -1 after a warning when the name is unknown or its type is
  // not among those accepted. The setters then do nothing and the getters return 0 or false.
  auto it = parameterIndex_.find(name);
  if (it == parameterIndex_.end()) {
    // The key holds just the parameter name, so a second object or another call that misses the
    // same name stays silent.
    WarnOnce(Str("param:", name), Str("Animator on '", gameObject().Name(), "': ", what, ": no parameter '", name, "'"));
    return -1;
  }
  const AnimatorParameterType type = types_[it->second];
  if (std::find(types.begin(), types.end(), type) == types.end()) {
    WarnOnce(Str("kind:", name),
             Str("Animator on '", gameObject().Name(), "': ", what, ": parameter '", name, "' is ", ToString(type)));
    return -1;
  }
  return it->second;
}

// Asks without the warning that Lookup would log, for callers that can do without the parameter.
bool Animator::HasParameter(std::string_view name) const { return parameterIndex_.count(name) > 0; }

void Animator::SetFloat(std::string_view name, float value) {
  if (int p = Lookup(name, {AnimatorParameterType::Float}, "SetFloat"); p >= 0) values_[p].f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int p = Lookup(name, {AnimatorParameterType::Int}, "SetInteger"); p >= 0) values_[p].i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int p = Lookup(name, {AnimatorParameterType::Bool}, "SetBool"); p >= 0) values_[p].b = value;
}
// The trigger stays set across frames until Enter takes a transition that tests it, or
// ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
  if (int p = Lookup(name, {AnimatorParameterType::Trigger}, "SetTrigger"); p >= 0) values_[p].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int p = Lookup(name, {AnimatorParameterType::Trigger}, "ResetTrigger"); p >= 0) values_[p].b = false;
}
float Animator::GetFloat(std::string_view name) const {
  const int p = Lookup(name, {AnimatorParameterType::Float}, "GetFloat");
  return p >= 0 ? values_[p].f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
  const int p = Lookup(name, {AnimatorParameterType::Int}, "GetInteger");
  return p >= 0 ? values_[p].i : 0;
}
bool Animator::GetBool(std::string_view name) const {
  // Triggers are readable here as well, since they use the same b slot; true means set and not yet
  // consumed.
  const int p = Lookup(name, {AnimatorParameterType::Bool, AnimatorParameterType::Trigger}, "GetBool");
  return p >= 0 && values_[p].b;
}

// --- Layers and states --------------------------------------------------------------------

const Animator::Layer* Animator::LayerAt(int layer, const char* what) const {
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) return &layers_[layer];
  WarnOnce(Str("layer:", layer, what), Str("Animator on '", gameObject().Name(), "': ", what, ": no layer ", layer));
  return nullptr;
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (size_t l = 0; l < layers_.size(); ++l)
    if (layers_[l].name == name) return static_cast<int>(l);
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  const Layer* l = LayerAt(layer, "GetLayerWeight");
  return l ? l->weight : 0.0f;
}

// LayerAt serves as the range check and warns on a bad index. At weight 0 a layer still advances
// and takes transitions, but it sends no events and adds nothing to the pose.
void Animator::SetLayerWeight(int layer, float weight) {
  if (LayerAt(layer, "SetLayerWeight")) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// Cuts straight to a state, without a blend. A negative layer searches the layers in order and
// uses the first that has the state. A normalizedTime of 0.5 on a clip of 2 seconds starts at 1.0.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  for (size_t l = 0; l < layers_.size(); ++l) {
    if (layer >= 0 && static_cast<int>(l) != layer) continue;
    Layer& target = layers_[l];
    const int index = FindState(target, state);
    if (index < 0) continue;
    // A negative time means "play it unless it is playing": the current state keeps its playhead,
    // while a newly chosen one starts at 0.
    if (normalizedTime < 0 && target.state == index) return;
    target.state = index;
    target.time = std::max(0.0f, normalizedTime) * target.states[index].length;
    target.atEntry = true;
    target.previous = -1;
    target.blendElapsed = target.blendDuration = 0;
    // Lets FireEvents notice that one of its handlers called Play on this layer, so that the rest
    // of the step does not overwrite the new playhead.
    ++target.epoch;
    return;
  }
  WarnOnce(Str("play:", layer, state), Str("Animator on '", gameObject().Name(), "': no state '", state, "'",
                                           layer >= 0 ? Str(" in layer ", layer) : std::string(), " to play"));
}

// The result refers to the layer's own string, or to a shared empty one when there is no layer or
// state. Copy it if it must outlive a rebuild.
const std::string& Animator::GetCurrentStateName(int layer) const {
  static const std::string kNone;
  const Layer* l = LayerAt(layer, "GetCurrentStateName");
  if (!l || l->state < 0) return kNone;
  return l->states[l->state].name;
}

float Animator::GetNormalizedTime(int layer) const {
  const Layer* l = LayerAt(layer, "GetNormalizedTime");
  if (!l || l->state < 0) return 0;
  // The playhead is not wrapped, so the whole part counts finished laps: 2.5 on a looping clip is
  // halfway through the third.
  return static_cast<float>(l->time / l->states[l->state].length);
}

bool Animator::IsInTransition(int layer) const {
  const Layer* l = LayerAt(layer, "IsInTransition");
  // Finishing a blend does not reset previous, so the elapsed time decides. A transition with
  // duration 0 does not count as being in transition at all.
  return l && l->previous >= 0 && l->blendElapsed < l->blendDuration;
}

AnimatorTransitionInfo Animator::GetTransitionInfo(int layer) const {
  // Also vouches for the index: past this line the layer exists and previous names a state.
  if (!IsInTransition(layer)) return {};
  const Layer& l = layers_[layer];
  return {l.states[l.previous].name, static_cast<float>(l.blendElapsed), static_cast<float>(l.blendDuration)};
}

// --- Playback -----------------------------------------------------------------------------

void Animator::LateUpdate() {
  const Clock& clock = world().Time();
  const float frame = unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime();
  // A negative speed counts as 0. Step still runs then, so the pose and IK passes are applied
  // while the clips stand still.
  Step(static_cast<double>(frame) * std::max(0.0f, speed));
}

void Animator::Step(double delta) {
  if (delta > 0) {
    // Lower layers go first and therefore get first use of a trigger: once one of them consumes
    // it, a later layer no longer sees it. On Stop the pose and IK are skipped for this frame,
    // because the animator has died or been rebuilt.
    for (size_t l = 0; l < layers_.size(); ++l)
      if (StepLayer(l, delta) == Flow::Stop) return;
  }
  ApplyPose();
  RunIKPasses();
}

void Animator::ApplyPose() {
  if (pose_.Empty()) return;
  pose_.Begin(transform(), [&](const std::string& path) {
    const std::string owner = Str("Animator on '", gameObject().Name(), "'");
    WarnOnce(Str("pose:", owner, path), Str(owner, ": no transform at '", path, "' for its clips to move"));
  });
  for (const Layer& layer : layers_) {
    if (layer.state < 0 || layer.weight <= 0) continue;
    const State& state = layer.states[static_cast<size_t>(layer.state)];
    if (state.tracks.empty()) continue;
    // Turns the unwrapped playhead into a time within the clip: 2.5 seconds in a looping clip of 1
    // second samples at 0.5, while a clip that does not loop holds its last moment.
    const double at = state.loop ? std::fmod(layer.time, state.length) : std::min(layer.time, state.length);
    for (const auto& [channel, track] : state.tracks) pose_.Blend(channel, track, at, layer.weight);
  }
  pose_.End();
}

// The conditions are joined by "and", so an empty list holds; such a transition waits on its exit
// time alone. Triggers are read here but not cleared, because StepLayer tests many transitions it
// does not take.
bool Animator::ConditionsHold(const Transition& t) const {
  using M = AnimatorConditionMode;
  for (const Condition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    bool holds = false;
    switch (types_[c.parameter]) {
      case AnimatorParameterType::Float:
        holds = c.mode == M::Greater ? v.f > c.threshold : v.f < c.threshold;
        break;
      case AnimatorParameterType::Int:
        switch (c.mode) {
          // The threshold is a float, so equality compares with it rounded: 2.5 matches 3. Greater
          // and Less use it unrounded, and there 2 is less than 2.5.
          case M::Equals: holds = v.i == std::lround(c.threshold); break;
          case M::NotEquals: holds = v.i != std::lround(c.threshold); break;
          case M::Greater: holds = static_cast<float>(v.i) > c.threshold; break;
          case M::Less: holds = static_cast<float>(v.i) < c.threshold; break;
          default: break;
        }
        break;
      case AnimatorParameterType::Bool: holds = c.mode == M::True ? v.b : !v.b; break;
      case AnimatorParameterType::Trigger: holds = v.b; break;
    }
    if (!holds) return false;
  }
  return true;
}

// Consuming triggers here, when the transition is really taken, leaves them set for later if it
// was merely considered.
void Animator::Enter(Layer& layer, const Transition& t) {
  for (const Condition& c : t.conditions)
    if (types_[c.parameter] == AnimatorParameterType::Trigger) values_[c.parameter].b = false;
  layer.previous = layer.state;
  layer.state = t.target;
  // The offset is a share of the target's length: 0.25 into a clip of 2 seconds starts at 0.5.
  layer.time = std::max(0.0f, t.offset) * layer.states[t.target].length;
  // Makes the starting moment itself count, so that an event or exit time lying exactly there is
  // not skipped.
  layer.atEntry = true;
  layer.blendElapsed = 0;
  layer.blendDuration = t.duration;
}

namespace {

// Where in [a, b] of the clip's seconds a transition becomes possible, given its exit time.
std::optional<double> ReadyAt(float exitTime, double length, bool loop, double a, double b, bool atEntry) {
  // No exit time: possible from the start of the interval.
  if (exitTime < 0) return a;
  // Example with length 1, exit time 0.9 and a looping clip: from a = 2.5 the floor of 1.6 plus 1
  // gives k = 2, so p = 2.9. With b = 3.0 that is reached; with b = 2.8 the result is empty.
  const double e = static_cast<double>(exitTime) * length;
  double p;
  if (loop && exitTime < 1) {
    // Recurs at e, e + length, ...: the first such point after a (at a itself only on entry).
    double k = std::max(0.0, atEntry ? std::ceil((a - e) / length) : std::floor((a - e) / length) + 1);
    p = e + k * length;
    // Guards against rounding in the division, which could leave p at or before a and offer the
    // same exit point twice.
    if (atEntry ? p < a : p <= a) p += length;
  } else {
    // A single threshold rather than a recurring one: after it has passed, the transition is
    // possible at once. Looping clips with an exit time of 1 or more come here too, so 2.5 means
    // after two and a half laps.
    p = std::max(e, a);
  }
  if (p > b) return std::nullopt;
  return p;
}

}  // namespace

// Spends the layer's share of the frame in pieces. A round finds the earliest possible transition,
// sends the events up to it, moves the playhead there and enters the target, then goes on with the
// time left. Without a transition the round runs to the end of the frame.
Animator::Flow Animator::StepLayer(size_t index, double delta) {
  if (layers_[index].state < 0) return Flow::Continue;
  double remaining = delta;
  int taken = 0;
  for (;;) {
    Layer& layer = layers_[index];
    const State& state = layer.states[layer.state];
    const double a = layer.time;
    // The interval is in clip seconds while remaining is in the animator's: 0.1 left at state
    // speed 2 covers 0.2 of the clip.
    const double b = a + remaining * state.speed;

    // The earliest transition; ties go to the one listed first (any-state list first).
    const Transition* best = nullptr;
    double bestAt = 0;
    auto consider = [&](const Transition& t, bool anyState) {
      if (anyState && !t.canTransitionToSelf && t.target == layer.state) return;
      if (!ConditionsHold(t)) return;
      const auto at = ReadyAt(t.exitTime, state.length, state.loop, a, b, layer.atEntry);
      // The strict comparison keeps the earlier listed transition on a tie.
      if (at && (!best || *at < bestAt)) {
        best = &t;
        bestAt = *at;
      }
    };
    for (const Transition& t : layer.anyState) consider(t, true);
    for (const Transition& t : state.transitions) consider(t, false);
    // Handlers may rebuild the layers, so remember the choice by position.
    const bool bestIsAny = best && best >= layer.anyState.data() && best < layer.anyState.data() + layer.anyState.size();
    const size_t bestIndex = !best ? 0 : bestIsAny ? best - layer.anyState.data() : best - state.transitions.data();
    const double end = best ? bestAt : b;

    const Flow flow = FireEvents(index, a, end);
    // An interrupted layer gives up the rest of its frame and keeps the playhead Play set, but the
    // layers after it still advance. Stop is passed up and ends the whole step.
    if (flow != Flow::Continue) return flow == Flow::Stop ? Flow::Stop : Flow::Continue;

    Layer& now = layers_[index];
    now.time = end;
    // The starting moment has been dealt with; from here on a point exactly at the playhead counts
    // as past, so its event is not sent twice.
    now.atEntry = false;
    // Converts clip time back to animator time: 0.1 of the clip at speed 2 used 0.05. At speed 0
    // the playhead cannot move, so a transition costs nothing and its absence uses up the
    // remainder.
    const double used = state.speed > 0 ? (end - a) / state.speed : (best ? 0.0 : remaining);
    remaining = std::max(0.0, remaining - used);
    now.blendElapsed += used;
    if (!best) return Flow::Continue;
    const Transition& chosen = bestIsAny ? now.anyState[bestIndex] : now.states[now.state].transitions[bestIndex];
    if (!ConditionsHold(chosen)) continue;  // an event handler changed a parameter: plan again from here
    // Past the limit the transition is not taken and the time left is dropped; the next frame
    // tries again from this playhead.
    if (++taken > kMaxTransitionsPerStep) return Flow::Continue;
    Enter(now, chosen);
  }
}

// Sends the events after a and up to end, including one exactly at a just after entry. Excluding a
// otherwise keeps an event on the border of two frames from being sent in both.
Animator::Flow Animator::FireEvents(size_t index, double a, double end) {
  const Layer& layer = layers_[index];
  const State& state = layer.states[layer.state];
  if (state.events.empty() || layer.weight <= 0 || end < a) return Flow::Continue;
  const bool atEntry = layer.atEntry;
  const bool loop = state.loop;
  const double length = state.length;
  const unsigned controllerEpoch = controllerEpoch_;
  const unsigned layerEpoch = layer.epoch;
  // Copies: a handler may replace the controller they come from.
  const std::vector<Event> events = state.events;
  const std::string clip = state.clip;

  const double firstLoop = loop ? std::floor(a / length) : 0;
  const double lastLoop = loop ? std::floor(end / length) : 0;
  int sent = 0;
  // Goes through the laps the interval touches. With length 1, an event at 0.25, a = 0.9 and end =
  // 2.3, laps 0 to 2 give 0.25, 1.25 and 2.25; the first lies before a, the other two are sent.
  for (double k = firstLoop; k <= lastLoop; ++k) {
    for (const Event& e : events) {
      const double t = loop ? k * length + e.time : e.time;
      if (!(t > a || (atEntry && t == a)) || t > end) continue;
      if (++sent > kMaxEventsPerStep) {
        WarnOnce(Str("flood:", gameObject().Name(), clip),
                 Str("Animator on '", gameObject().Name(), "': clip '", clip, "' sends more than ", kMaxEventsPerStep,
                     " events in one frame; the rest are skipped"));
        // Reports Continue, so StepLayer still moves the playhead to the end and the skipped
        // events are not made up later.
        return Flow::Continue;
      }
      layers_[index].time = t;  // a handler reading the playhead sees the event's moment
      Send(e.event, clip);
      // Must come before layers_ is touched again: the handler may have destroyed this animator or
      // replaced the layers.
      if (!IsAlive() || controllerEpoch_ != controllerEpoch) return Flow::Stop;
      if (layers_[index].epoch != layerEpoch) return Flow::LayerInterrupted;
    }
  }
  return Flow::Continue;
}

bool Animator::Send(const AnimationEvent& event, const std::string& clip) {
  GameObject& go = gameObject();
  bool handled = false;
  switch (event.argument) {
    case AnimationEventArgument::None: handled = go.SendMessage(event.handler); break;
    case AnimationEventArgument::Int: handled = go.SendMessage(event.handler, event.intValue); break;
    case AnimationEventArgument::Float: handled = go.SendMessage(event.handler, event.floatValue); break;
    case AnimationEventArgument::String: handled = go.SendMessage(event.handler, event.stringValue); break;
  }
  // Liveness is tested first because the handler may have destroyed the object, and go is not to
  // be used after that.
  if (!handled && IsAlive() && go.ActiveInHierarchy())
    WarnOnce(Str("receiver:", event.handler),
             Str("Animation event '", event.handler, "' of clip '", clip, "' on '", go.Name(), "' has no receiver"));
  return handled;
}

// --- Humanoid hooks -----------------------------------------------------------------------

Transform* Animator::GetBoneTransform(std::string_view bone) {
  // A cached transform that has since been destroyed reads as empty and falls through to a new
  // search, which then replaces the entry.
  if (auto it = boneCache_.find(bone); it != boneCache_.end() && it->second) return it->second.Get();
  std::string path(bone);
  for (const AnimatorBone& b : bones_)
    if (b.bone == bone) {
      if (!b.path.empty()) path = b.path;
      break;
    }
  // Without an entry in the bone table, the bone name itself is what is searched for. A slash
  // makes it a path from this transform; a plain name is looked for at any depth.
  Transform* found = path.find('/') != std::string::npos ? transform().Find(path) : FindDescendant(transform(), path);
  // Misses are not stored, so a bone added later is found, at the price of a full search on each
  // failed call.
  if (found) boneCache_[std::string(bone)] = found;
  return found;
}

// The returned id is what RemoveIKPass takes. Passes run in the order they were added, and an
// entry whose owner has been destroyed is dropped before the next run.
int Animator::AddIKPass(Component& owner, IKPass pass) {
  const int id = nextIKId_++;
  ikPasses_.push_back({id, Ref<Component>(&owner), std::move(pass)});
  return id;
}

void Animator::RemoveIKPass(int id) {
  std::erase_if(ikPasses_, [id](const IKEntry& e) { return e.id == id; });
}

void Animator::RunIKPasses() {
  std::erase_if(ikPasses_, [](const IKEntry& e) { return !e.owner; });
  // Walks a snapshot of ids and looks each up again, since a pass may add or remove entries and so
  // move the vector's contents. One added during the run waits for the next step; one removed is
  // skipped.
  std::vector<int> ids;
  for (const IKEntry& e : ikPasses_) ids.push_back(e.id);
  for (int id : ids) {
    auto it = std::find_if(ikPasses_.begin(), ikPasses_.end(), [id](const IKEntry& e) { return e.id == id; });
    if (it == ikPasses_.end() || !it->owner || !it->owner->IsActiveAndEnabled()) continue;
    IKPass pass = it->pass;  // the pass may remove itself
    pass(*this);
    // A pass may destroy the animator, and the next lookup would read its members.
    if (!IsAlive()) return;
  }
}

}  // namespace corvel
