// The tag that starts every UDF descriptor (ECMA-167 3/7.2), and the anchor (3/10.2).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx {

inline constexpr size_t kUdfTagSize = 16;
inline constexpr size_t kUdfAnchorSize = 512;
inline constexpr uint16_t kUdfAnchorIdentifier = 2;
// Where every UDF volume has an anchor, counted from the start of its session.
inline constexpr uint32_t kUdfAnchorBlock = 256;

// CRC-CCITT: polynomial 0x1021, initial value 0 (ECMA-167 1/7.2.6).
uint16_t UdfCrc(ByteView bytes);

// The sum of the first 16 bytes except the checksum's own.
uint8_t UdfTagChecksum(ByteView descriptor);

// Whether `descriptor` starts with a tag whose checksum is right and whose CRC matches the bytes
// that it claims to cover. A CRC length of 0 passes; one that leaves `descriptor` does not.
bool IsIntactUdfDescriptor(ByteView descriptor);

// The fields of a tag that its writer chooses.
struct UdfTagFields {
  uint16_t identifier = 0;
  uint16_t version = 0;
  uint16_t serial_number = 0;
  uint32_t location = 0;
};

// Zeros where `descriptor` is too short.
UdfTagFields ReadUdfTag(ByteView descriptor);

// Fills the first 16 bytes of a finished descriptor. The CRC covers all the bytes after them, of
// which there are at most 65535.
void WriteUdfTag(std::span<uint8_t> descriptor, const UdfTagFields& fields);

// A tag kept exactly as it is on the disc.
class CUDF_DescriptorTag {
 public:
  // Copies the first 16 bytes; missing ones are 0.
  explicit CUDF_DescriptorTag(ByteView bytes);
  virtual ~CUDF_DescriptorTag() = default;

  // Whether the checksum is right.
  virtual bool IsValid() const;
  // Computes the checksum, stores it and answers it.
  virtual uint8_t Finalize();
  virtual size_t GetSize() const { return kUdfTagSize; }
  // Copies GetSize() bytes and answers the address after them.
  virtual uint8_t* WriteTo(uint8_t* destination) const;

  std::vector<uint8_t> Serialize() const;
  std::vector<uint8_t> FinalizeAndSerialize();
  UdfTagFields GetFields() const { return ReadUdfTag(tag_); }

 protected:
  std::array<uint8_t, kUdfTagSize> tag_{};
};

// An anchor volume descriptor pointer. Its body is kept as it is, not interpreted.
class CUDF_AnchorVolumeDescriptor : public CUDF_DescriptorTag {
 public:
  // Copies the first 512 bytes; missing ones are 0.
  explicit CUDF_AnchorVolumeDescriptor(ByteView sector);

  // Whether checksum, identifier and CRC are right.
  bool IsValid() const override;
  // Computes the CRC over the whole body, then the checksum.
  uint8_t Finalize() override;
  size_t GetSize() const override { return kUdfAnchorSize; }
  uint8_t* WriteTo(uint8_t* destination) const override;

 private:
  std::array<uint8_t, kUdfAnchorSize - kUdfTagSize> body_{};
};

}  // namespace vorx
