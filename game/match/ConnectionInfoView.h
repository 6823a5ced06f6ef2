#pragma once
// Draws the connection settings: an input field for each of the address, port, room name, name
// filter and password (masked), the chosen level's name, and the view drop-down (both, first
// person, third person, in that order). Every edit goes through the settings' own setters; the
// fields show what the settings hold whenever nobody is typing in them.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class ConnectionInfo;
class Dropdown;
class InputField;
class UIText;

class ConnectionInfoView : public Component {
public:
  // The settings this draws; the ones on the same object when not set.
  Ref<ConnectionInfo> info;
  Ref<InputField> serverIP;
  Ref<InputField> port;
  Ref<InputField> serverName;
  Ref<InputField> serverNameFillter;
  Ref<InputField> password;
  Ref<UIText> mapText;
  Ref<Dropdown> viewSelect;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  // The drop-down's entries in this language, in the order of OnViewSelected.
  static std::vector<std::string> ViewOptions(bool chinese);

private:
  void Mirror();
};

}  // namespace corvel
