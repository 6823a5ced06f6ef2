#pragma once
// Appends values in the wire format: packed (LEB128) integers, little-endian IEEE floats, and
// length-prefixed strings and byte blocks. NetworkReader reads them back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace corvel::net {

class NetworkWriter {
public:
  void WriteByte(uint8_t value) { buffer_.push_back(value); }
  // One byte, 0 or 1.
  void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
  // 7 bits per byte, low bits first; the high bit says another byte follows.
  void WritePackedUInt32(uint32_t value);
  void WritePackedUInt64(uint64_t value);
  // The bit pattern as a packed unsigned value: small negatives cost five (ten) bytes.
  void WriteInt32(int32_t value) { WritePackedUInt32(static_cast<uint32_t>(value)); }
  void WriteInt64(int64_t value) { WritePackedUInt64(static_cast<uint64_t>(value)); }
  void WriteFloat(float value);
  void WriteDouble(double value);
  // Packed byte length, then the UTF-8 bytes as given.
  void WriteString(std::string_view value);
  // Packed length, then the bytes.
  void WriteBytes(std::span<const uint8_t> value);
  void WriteVector2(const Vector2& value);
  void WriteVector3(const Vector3& value);
  void WriteQuaternion(const Quaternion& value);
  void WriteNetId(uint32_t netId) { WritePackedUInt32(netId); }

  // Raw bytes with no length prefix (an already encoded payload).
  void WriteRaw(std::span<const uint8_t> bytes);

  size_t Position() const { return buffer_.size(); }
  const std::vector<uint8_t>& Data() const { return buffer_; }
  std::span<const uint8_t> Span() const { return buffer_; }
  // Empties the buffer but keeps its capacity, so one writer can serve many messages.
  void Reset() { buffer_.clear(); }

private:
  std::vector<uint8_t> buffer_;
};

}  // namespace corvel::net
