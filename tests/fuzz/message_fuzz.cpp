// Parses the input as a message, then reads its payload as fields the input itself picks: each
// field is preceded by a selector byte. Beyond not crashing, it checks the reader's contract:
// every value it accepts re-encodes to bytes it reads back the same, strings it accepts are
// within the cap, and once failed it consumes nothing and returns only defaults.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/net/Message.h"
#include "engine/net/NetCodec.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace {

using namespace corvel;
using namespace corvel::net;

[[noreturn]] void Violation(const char* what, int line) {
  std::fprintf(stderr, "message_fuzz: contract broken at line %d: %s\n", line, what);
  std::abort();
}

#define FUZZ_CHECK(cond)                      \
  do {                                        \
    if (!(cond)) Violation(#cond, __LINE__); \
  } while (0)

enum class Field : uint8_t {
  Byte, Bool, PackedU32, PackedU64, Int32, Int64, Float, Double, String, Bytes, Vector2, Vector3,
  Quaternion, NetId, CodecU8, CodecI8, CodecU16, CodecI16, CodecEnum, Count
};

enum class Kind : uint8_t { A, B, C };

// Bitwise, so NaNs compare equal to themselves.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool Same(const corvel::Vector2& a, const corvel::Vector2& b) {
  return Same(a.x, b.x) && Same(a.y, b.y);
}
bool Same(const corvel::Vector3& a, const corvel::Vector3& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}
bool Same(const corvel::Quaternion& a, const corvel::Quaternion& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
}
template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}

// A value the reader accepted, written again and read again, comes back identical and uses no
// more bytes than it did (the input may use a longer packed form than the writer does).
template <class T>
void CheckReencodes(const T& value, size_t consumed, size_t maxStringLength) {
  NetworkWriter writer;
  NetCodec<T>::Write(writer, value);
  FUZZ_CHECK(writer.Position() <= consumed);
  NetworkReader again(writer.Data(), maxStringLength);
  const T back = NetCodec<T>::Read(again);
  FUZZ_CHECK(!again.Failed());
  FUZZ_CHECK(again.AtEnd());
  FUZZ_CHECK(Same(back, value));
}

template <class T>
void ReadTyped(NetworkReader& reader) {
  const size_t before = reader.Position();
  const T value = NetCodec<T>::Read(reader);
  if (reader.Failed()) {
    FUZZ_CHECK(!reader.Error().empty());
    FUZZ_CHECK(reader.Position() == before);
    FUZZ_CHECK(Same(value, T{}));
    return;
  }
  CheckReencodes(value, reader.Position() - before, reader.MaxStringLength());
}

void ReadField(NetworkReader& reader, Field field) {
  switch (field) {
    case Field::Byte: {
      const size_t before = reader.Position();
      reader.ReadByte();
      FUZZ_CHECK(reader.Failed() || reader.Position() == before + 1);
      break;
    }
    case Field::Bool: ReadTyped<bool>(reader); break;
    case Field::PackedU32: ReadTyped<uint32_t>(reader); break;
    case Field::PackedU64: ReadTyped<uint64_t>(reader); break;
    case Field::Int32: ReadTyped<int32_t>(reader); break;
    case Field::Int64: ReadTyped<int64_t>(reader); break;
    case Field::Float: ReadTyped<float>(reader); break;
    case Field::Double: ReadTyped<double>(reader); break;
    case Field::String: {
      const size_t before = reader.Position();
      const std::string text = reader.ReadString();
      FUZZ_CHECK(text.size() <= reader.MaxStringLength());
      FUZZ_CHECK(reader.Failed() || reader.Position() - before > text.size());
      if (!reader.Failed()) {
        CheckReencodes(text, reader.Position() - before, reader.MaxStringLength());
      }
      break;
    }
    case Field::Bytes: {
      const size_t before = reader.Position();
      const std::vector<uint8_t> bytes = reader.ReadBytes();
      if (reader.Failed()) {
        FUZZ_CHECK(bytes.empty());
        FUZZ_CHECK(reader.Position() == before);
      } else {
        NetworkWriter writer;
        writer.WriteBytes(bytes);
        FUZZ_CHECK(writer.Position() <= reader.Position() - before);
      }
      break;
    }
    case Field::Vector2: ReadTyped<corvel::Vector2>(reader); break;
    case Field::Vector3: ReadTyped<corvel::Vector3>(reader); break;
    case Field::Quaternion: ReadTyped<corvel::Quaternion>(reader); break;
    case Field::NetId: {
      const size_t before = reader.Position();
      const uint32_t id = reader.ReadNetId();
      FUZZ_CHECK(!reader.Failed() || (id == 0 && reader.Position() == before));
      break;
    }
    case Field::CodecU8: ReadTyped<uint8_t>(reader); break;
    case Field::CodecI8: ReadTyped<int8_t>(reader); break;
    case Field::CodecU16: ReadTyped<uint16_t>(reader); break;
    case Field::CodecI16: ReadTyped<int16_t>(reader); break;
    case Field::CodecEnum: ReadTyped<Kind>(reader); break;
    case Field::Count: break;
  }
}

// A failed reader gives defaults from every read and stays where it stopped.
void CheckStickyFailure(NetworkReader& reader) {
  const size_t at = reader.Position();
  const std::string error = reader.Error();
  FUZZ_CHECK(!error.empty());
  FUZZ_CHECK(reader.Remaining() == 0 && reader.AtEnd());
  FUZZ_CHECK(reader.ReadByte() == 0);
  FUZZ_CHECK(!reader.ReadBool());
  FUZZ_CHECK(reader.ReadPackedUInt32() == 0);
  FUZZ_CHECK(reader.ReadPackedUInt64() == 0);
  FUZZ_CHECK(reader.ReadInt32() == 0);
  FUZZ_CHECK(Same(reader.ReadFloat(), 0.0f));
  FUZZ_CHECK(Same(reader.ReadDouble(), 0.0));
  FUZZ_CHECK(reader.ReadString().empty());
  FUZZ_CHECK(reader.ReadBytes().empty());
  FUZZ_CHECK(Same(reader.ReadVector3(), corvel::Vector3()));
  FUZZ_CHECK(Same(reader.ReadQuaternion(), corvel::Quaternion()));
  FUZZ_CHECK(reader.Position() == at);
  FUZZ_CHECK(reader.Error() == error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> packet(data, size);
  MessageView view;
  std::string error;
  if (!ParseMessage(packet, view, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(view.payload.size() < packet.size());
  FUZZ_CHECK(view.payload.data() + view.payload.size() == packet.data() + packet.size());

  // Framing the payload again gives a packet that parses to the same message.
  const std::vector<uint8_t> reframed = MakeMessage(view.type, view.payload);
  MessageView again;
  FUZZ_CHECK(ParseMessage(reframed, again, error));
  FUZZ_CHECK(again.type == view.type);
  FUZZ_CHECK(again.payload.size() == view.payload.size());

  // The message type also picks the string cap, so the cap's edge gets reached with tiny inputs.
  static constexpr size_t kCaps[] = {NetworkReader::kDefaultMaxStringLength, 16, 0};
  NetworkReader reader(view.payload, kCaps[view.type % 3]);
  while (!reader.AtEnd()) {
    const size_t before = reader.Position();
    const uint8_t selector = reader.ReadByte();
    ReadField(reader, static_cast<Field>(selector % static_cast<uint8_t>(Field::Count)));
    FUZZ_CHECK(reader.Position() > before);
    FUZZ_CHECK(reader.Position() <= view.payload.size());
  }
  if (reader.Failed()) CheckStickyFailure(reader);
  return 0;
}
