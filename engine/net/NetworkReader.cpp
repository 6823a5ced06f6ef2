/*
 * Decodes values from a received byte span behind one cursor, which moves only once a value has
 * been accepted. Fixed-width values pass through Require and ReadLittleEndian, variable-length
 * integers through ReadPacked, and strings and byte arrays read a packed length before their
 * contents. Every rejection ends in FailAt, whose flag turns the reads that follow into no-ops, so
 * the order of reads must match the order of writes but needs no check between them.
 */
#include "engine/net/NetworkReader.h"

#include <bit>

#include "engine/core/Log.h"

namespace corvel::net {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences.
bool IsValidUtf8(std::span<const uint8_t> s) {
  // The index rests on a lead byte at each turn, and the lead decides the length and the range of
  // the second byte. E0 80 80, an overlong form, falls to the second-byte check because E0 raises
  // the lower bound to A0.
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t lead = s[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) lo = 0xA0;  // overlong
      if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) lo = 0x90;  // overlong
      if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 upward
      // would pass U+10FFFF.
      return false;
    }
    // Must come before the look at the second byte, which may lie past the end.
    if (s.size() - i < length) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// The position moves only backwards, and before the text is built, so the reason names the value's
// first byte. A string at byte 10 with a one-byte length fails as "at byte 10", not 11.
void NetworkReader::FailAt(size_t start, std::string_view reason) {
  if (failed_) return;
  failed_ = true;
  if (start < position_) position_ = start;
  error_ = Str(reason, " at byte ", position_);
}

bool NetworkReader::Require(size_t count, std::string_view what) {
  if (failed_) return false;
  // Subtracting from the size, rather than adding to the position, keeps a huge count from
  // wrapping round.
  if (data_.size() - position_ < count) {
    Fail(Str(what, ": needs ", count, " bytes, ", data_.size() - position_, " left"));
    return false;
  }
  return true;
}

// Seven bits a byte, lowest group first, the high bit saying that more follow: AC 02 gives 44 + (2
// << 7) = 300. The cursor stays put until the last byte is accepted.
uint64_t NetworkReader::ReadPacked(int maxBytes, int valueBits, std::string_view what) {
  if (failed_) return 0;
  uint64_t value = 0;
  for (int i = 0; i < maxBytes; ++i) {
    if (position_ + static_cast<size_t>(i) >= data_.size()) {
      Fail(Str(what, ": truncated"));
      return 0;
    }
    const uint8_t byte = data_[position_ + static_cast<size_t>(i)];
    const int shift = 7 * i;
    // For 32 bits the fifth byte has shift 28 and room for 4 bits, so a group above 0x0F is
    // refused; for 64 bits the tenth has room for one.
    const uint64_t bits = byte & 0x7F;
    // Only the last byte can carry bits past the top of the type.
    if (valueBits - shift < 7 && (bits >> (valueBits - shift)) != 0) {
      Fail(Str(what, ": overflows ", valueBits, " bits"));
      return 0;
    }
    value |= bits << shift;
    if ((byte & 0x80) == 0) {
      position_ += static_cast<size_t>(i) + 1;
      return value;
    }
  }
  Fail(Str(what, ": longer than ", maxBytes, " bytes"));
  return 0;
}

template <class U>
U NetworkReader::ReadLittleEndian(std::string_view what) {
  if (!Require(sizeof(U), what)) return 0;
  U bits = 0;
  // Assembled by shifts, so the result does not depend on the host's byte order.
  for (size_t i = 0; i < sizeof(U); ++i) bits |= static_cast<U>(data_[position_ + i]) << (8 * i);
  position_ += sizeof(U);
  return bits;
}

uint8_t NetworkReader::ReadByte() {
  if (!Require(1, "byte")) return 0;
  return data_[position_++];
}

bool NetworkReader::ReadBool() {
  if (!Require(1, "bool")) return false;
  const uint8_t byte = data_[position_];
  if (byte > 1) {
    Fail(Str("bool: byte ", static_cast<int>(byte), " is neither 0 nor 1"));
    return false;
  }
  ++position_;
  return byte == 1;
}

uint32_t NetworkReader::ReadPackedUInt32() {
  return static_cast<uint32_t>(ReadPacked(5, 32, "packed uint32"));
}

uint64_t NetworkReader::ReadPackedUInt64() { return ReadPacked(10, 64, "packed uint64"); }

float NetworkReader::ReadFloat() {
  return std::bit_cast<float>(ReadLittleEndian<uint32_t>("float"));
}

double NetworkReader::ReadDouble() {
  return std::bit_cast<double>(ReadLittleEndian<uint64_t>("double"));
}

std::string NetworkReader::ReadString() {
  // Taken before the length prefix, so a failure rewinds over the prefix too.
  const size_t start = position_;
  const uint32_t length = ReadPackedUInt32();
  if (failed_) return {};
  if (length > maxStringLength_) {
    FailAt(start, Str("string: length ", length, " over the cap of ", maxStringLength_));
    return {};
  }
  if (data_.size() - position_ < length) {
    FailAt(start, Str("string: length ", length, " but ", data_.size() - position_, " bytes left"));
    return {};
  }
  const std::span<const uint8_t> bytes = data_.subspan(position_, length);
  if (!IsValidUtf8(bytes)) {
    FailAt(start, "string: invalid UTF-8");
    return {};
  }
  position_ += length;
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> NetworkReader::ReadBytes() {
  const size_t start = position_;
  const uint32_t length = ReadPackedUInt32();
  if (failed_) return {};
  // There is no separate cap here: the bytes left bound the allocation.
  if (data_.size() - position_ < length) {
    FailAt(start, Str("bytes: length ", length, " but ", data_.size() - position_, " bytes left"));
    return {};
  }
  const std::span<const uint8_t> bytes = data_.subspan(position_, length);
  position_ += length;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Checked up front so a failed read consumes nothing.
Vector2 NetworkReader::ReadVector2() {
  if (!Require(8, "Vector2")) return {};
  Vector2 v;
  v.x = ReadFloat();
  v.y = ReadFloat();
  return v;
}

Vector3 NetworkReader::ReadVector3() {
  // With 9 bytes left, reading field by field would use up x and y before z failed.
  if (!Require(12, "Vector3")) return {};
  Vector3 v;
  v.x = ReadFloat();
  v.y = ReadFloat();
  v.z = ReadFloat();
  return v;
}

Quaternion NetworkReader::ReadQuaternion() {
  if (!Require(16, "Quaternion")) return {};
  Quaternion q;
  q.x = ReadFloat();
  q.y = ReadFloat();
  q.z = ReadFloat();
  q.w = ReadFloat();
  return q;
}

}  // namespace corvel::net
