#pragma once
// The connection settings screen: address, port, room name, name filter, password, the chosen
// level and the view type. Its input fields are plain texts until the canvas draws them.

#include <string>

#include "engine/core/Component.h"

namespace corvel {

class ConnectionInfo : public Component {
public:
  std::string PortText;
  // Holds a password: never logged.
  std::string PaasswordText;
  std::string ServerIPText;
  std::string ServerNameText;
  std::string ServerNameFillterText;
  std::string MapSelect;
  int ViewSelect = 0;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

  void SetServerIP(const std::string& field);
  void SetServerNameFillter(const std::string& field);
  void SetServerName(const std::string& field);
  void SetPassword(const std::string& field);
  void SetPort(const std::string& field);
  // 0 both views, 1 first person, 2 third person; the drop-down keeps that order.
  void OnViewSelected(int type);
};

}  // namespace corvel
