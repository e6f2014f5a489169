// A file in memory, with a writer of integers and bit fields and a bit reader.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx {

// Holds less than 4 GiB. The writers answer false when the file cannot grow. Bits go most
// significant first; reader and writer share the position.
class CMemPFile : public PFile {
 public:
  // What Write() and Seek() answer when the file cannot grow.
  static constexpr FileError kCannotGrow = 1;

  CMemPFile() = default;
  // Copies the bytes. GetError() tells whether that worked.
  CMemPFile(const void* bytes, uint32_t count);
  // Copies all of `source`, whose position stays, and stands at the end of the copy. GetError()
  // tells whether that worked.
  explicit CMemPFile(PFile* source);
  // Takes the bytes, without copying them. GetError() tells whether they were few enough.
  explicit CMemPFile(std::vector<uint8_t> bytes);

  // The copy stands at position 0.
  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  // Zero-fills what it cannot deliver, and advances by `count` even past the end.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return error_; }
  FileError GetPosition(uint64_t* position) override;
  // Stays within the data; a move forward from the current position cannot reach the very end.
  // From the end, the offset is added.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return u"MemPFile"; }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

  std::span<const uint8_t> bytes() const { return bytes_; }
  std::span<uint8_t> bytes() { return bytes_; }

  // Replaces the content and keeps the position. Does nothing without bytes.
  FileError SetData(const void* bytes, uint32_t count);
  // New bytes are zeros.
  bool Resize(uint32_t size);
  void RemoveAll();

  // Bits past the end read as 0.
  bool ReadBit();
  uint64_t ReadBits(uint32_t count);
  uint64_t GetReadPosition() const { return position_; }
  // Moves in any case, and answers whether the position lies within the data or at their end.
  bool SetReadPosition(int64_t position);

  bool WriteBytes(const void* bytes, uint32_t count);
  bool WriteByte(uint8_t value) { return WriteBytes(&value, 1); }
  bool WriteU16(uint16_t value, bool big_endian);
  bool WriteU32(uint32_t value, bool big_endian);
  bool WriteU64(uint64_t value, bool big_endian);
  // Without a terminator.
  bool WriteString(std::string_view text);
  // The low `count` bits of `value`.
  bool WriteBits(uint64_t value, uint32_t count);
  // Completes a begun byte with the bits that the file holds there, or with zeros.
  bool FlushBits();
  // Forgets a begun byte.
  void ResetBits() { bit_count_ = 0; }

  bool WriteByteRepeated(uint8_t value, uint32_t times);
  bool WriteU16Repeated(uint16_t value, uint32_t times, bool big_endian);
  bool WriteU32Repeated(uint32_t value, uint32_t times, bool big_endian);
  bool WriteU64Repeated(uint64_t value, uint32_t times, bool big_endian);
  bool WriteBitsRepeated(uint64_t value, uint32_t count, uint32_t times);

 private:
  bool CopyFrom(PFile& source);
  template <size_t kBytes>
  bool WriteInteger(uint64_t value, bool big_endian);
  bool WriteBit(bool bit);

  std::vector<uint8_t> bytes_;
  FileError error_ = kFileOk;
  uint32_t position_ = 0;
  uint8_t pending_bits_ = 0;
  uint32_t bit_count_ = 0;  // used bits of the byte at the position
};

}  // namespace vorx
