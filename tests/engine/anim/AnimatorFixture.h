#pragma once
// Test support for the animator: objects built from template JSON, with a component that
// records the animation events it receives.

#include <functional>
#include <string>
#include <vector>

#include "support/WorldFixture.h"

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"

namespace corvel::test {

class EventRecorder : public Component {
public:
  static void Messages(MessageTable& t) {
    t.On("Mark", &EventRecorder::Mark);
    t.On("Step", &EventRecorder::Step);
    t.On("Weigh", &EventRecorder::Weigh);
    t.On("Say", &EventRecorder::Say);
  }
  void Mark() { Record("Mark"); }
  void Step(int n) { Record(Str("Step ", n)); }
  void Weigh(float x) { Record(Str("Weigh ", x)); }
  void Say(std::string text) { Record(Str("Say ", text)); }

  std::vector<std::string> lines;
  // Runs after each recorded line, with it; lets a test act from inside a handler.
  std::function<void(const std::string&)> then;

private:
  void Record(std::string line) {
    lines.push_back(line);
    if (then) then(line);
  }
};

class AnimatorFixture : public WorldFixture {
protected:
  AnimatorFixture() {
    RegisterAnimComponents(world.Registry());
    world.Registry().Register<EventRecorder>();
    // Frame times are the tests' own; long ones must not be cut to the usual cap.
    world.Time().SetMaximumDeltaTime(10);
  }

  // A live copy of a template holding an EventRecorder and an Animator with these fields
  // (JSON members, without the braces).
  Animator* Spawn(std::string_view animatorFields) {
    const std::string path = Str("templates/rig", ++templates_, ".json");
    assets[path] = Str(R"({"name": "rig", "components": [{"type": "EventRecorder"}, {"type": "Animator", )",
                       animatorFields, "}]}");
    GameObject* prototype = world.LoadTemplate(path);
    if (!prototype) return nullptr;
    GameObject* copy = world.Instantiate(*prototype);
    return copy ? copy->GetComponent<Animator>() : nullptr;
  }

  static std::vector<std::string>& Events(Animator* a) { return a->GetComponent<EventRecorder>()->lines; }

private:
  int templates_ = 0;
};

}  // namespace corvel::test
