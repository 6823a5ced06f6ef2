#pragma once
// Reads component fields from JSON: scene and template files, and the snapshots Instantiate
// copies through. A field the JSON lacks keeps its value; a field of the wrong shape is left
// as it is with a warning naming the origin.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldVisitor.h"

namespace corvel {

class JsonFieldReader final : public FieldVisitor {
public:
  using Resolver = std::function<Object*(const nlohmann::json& value)>;

  JsonFieldReader(const nlohmann::json& fields, Resolver resolver, std::string origin);

  // Warns about keys of the top-level object that no field asked for (a misspelt name in a
  // scene or template file). Records report theirs when they end.
  void ReportUnknownFields();

  bool IsReading() const override { return true; }
  void Bool(std::string_view name, bool& value) override;
  void Int(std::string_view name, int64_t& value) override;
  void Float(std::string_view name, double& value) override;
  void String(std::string_view name, std::string& value) override;
  void Floats(std::string_view name, float* values, int count) override;
  void Reference(std::string_view name, RefAccess& ref) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginArray(std::string_view name, size_t& size) override;
  void EndArray() override;

private:
  struct Frame {
    const nlohmann::json* node;
    size_t nextIndex = 0;                // for arrays
    std::vector<std::string_view> seen;  // for objects
  };
  void ReportUnknown(const Frame& frame);
  const nlohmann::json* Next(std::string_view name);
  void Mismatch(std::string_view name, const char* expected);

  std::vector<Frame> stack_;
  Resolver resolver_;
  std::string origin_;
};

}  // namespace corvel
