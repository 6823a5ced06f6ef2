#pragma once
// Reads what NetworkWriter wrote, from bytes a peer sent. Every read is bounds-checked: the
// first malformed or out-of-bounds read marks the reader failed, keeps its reason, and from then
// on every read returns the default value (0, false, "", zero vector) and consumes nothing.
// Callers read a whole message and check Failed() once at the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace corvel::net {

class NetworkReader {
public:
  // Longest string, in bytes, a reader accepts unless told otherwise.
  static constexpr size_t kDefaultMaxStringLength = 64 * 1024;

  explicit NetworkReader(std::span<const uint8_t> data,
                         size_t maxStringLength = kDefaultMaxStringLength)
      : data_(data), maxStringLength_(maxStringLength) {}

  uint8_t ReadByte();
  // Fails for any byte other than 0 or 1.
  bool ReadBool();
  // Fails for more than 5 (10) bytes or a value past the type's range.
  uint32_t ReadPackedUInt32();
  uint64_t ReadPackedUInt64();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadPackedUInt32()); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadPackedUInt64()); }
  float ReadFloat();
  double ReadDouble();
  // Fails for a length over the string cap or the bytes left, or for bytes that are not UTF-8.
  std::string ReadString();
  std::vector<uint8_t> ReadBytes();
  Vector2 ReadVector2();
  Vector3 ReadVector3();
  // A failed read gives the identity, which is Quaternion's default.
  Quaternion ReadQuaternion();
  uint32_t ReadNetId() { return ReadPackedUInt32(); }

  // Marks the reader failed; the first reason is kept. For callers that find a value they read
  // well-formed but unacceptable (an out-of-range enum, an unknown id).
  void Fail(std::string_view reason) { FailAt(position_, reason); }
  // The same, for a value that began at `start` (at most Position()): the reader goes back
  // there, so the failed read consumed nothing and the reason points at the value.
  void FailAt(size_t start, std::string_view reason);
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

  // A failed reader has nothing left, so a loop that reads until AtEnd() still ends.
  size_t Remaining() const { return failed_ ? 0 : data_.size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  size_t Position() const { return position_; }
  size_t MaxStringLength() const { return maxStringLength_; }
  void SetMaxStringLength(size_t bytes) { maxStringLength_ = bytes; }

private:
  // False (and the reader failed) unless `count` more bytes are there.
  bool Require(size_t count, std::string_view what);
  uint64_t ReadPacked(int maxBytes, int valueBits, std::string_view what);
  template <class U>
  U ReadLittleEndian(std::string_view what);

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  size_t maxStringLength_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace corvel::net
