#pragma once
// Sends commands to the host application through the world's host bridge. Every command first
// writes a debug log line, then leaves its callback with the receiver (ClientIdeMessage), then goes
// out. `test` sends the command with the prefix "Test". Only video commands keep a yes/no result
// callback; a newer video request replaces an older one that has not been answered.

#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "game/platform/ChannelObj.h"

namespace corvel {

class ClientIdeSystem {
public:
  using ResultCallback = std::function<void(bool)>;
  using ChannelCallback = std::function<void(const ChannelObj&)>;
  using TextCallback = std::function<void(const std::string&)>;
  using PathsCallback = std::function<void(const std::vector<std::string>&)>;

  static void Control(const std::string& name);
  static void Control(const std::string& name, int index);
  static void Control(const std::string& name, const std::string& parameter);
  static void Control(const std::string& name, const char* parameter) { Control(name, std::string(parameter)); }
  // Only a real bool selects the test flag: a literal or a lambda must not convert into one.
  template <std::same_as<bool> B>
  static void Control(const std::string& name, B test) {
    ControlTest(name, "", test);
  }
  template <std::same_as<bool> B>
  static void Control(const std::string& name, const std::string& parameter, B test) {
    ControlTest(name, parameter, test);
  }
  static void Control(const std::string& name, const std::string& parameter, ResultCallback callback);
  template <std::same_as<bool> B>
  static void Control(const std::string& name, const std::string& parameter, B test, ResultCallback callback) {
    Control(test ? "Test" + name : name, parameter, std::move(callback));
  }
  static void Control(const std::string& name, ChannelCallback callback);
  static void Control(const std::string& name, const std::string& parameter, ChannelCallback callback);
  static void Control(const std::string& name, TextCallback callback);
  static void Control(const std::string& name, PathsCallback callback);

  // The debug line written before a command.
  static std::string CellLine(const std::string& name, const std::string& parameter, const char* color);
  static constexpr const char* kCommandColor = "#005aff";
  static constexpr const char* kRequestColor = "#fbff00";

private:
  static void ControlTest(const std::string& name, const std::string& parameter, bool test);
  static void Call(const std::string& name, const std::string& parameter);
};

}  // namespace corvel
