/*
 * Keeps the content in one vector; the integer, string and bit writers all end in WriteBytes(),
 * which grows the vector and moves the position. The bit functions gather a byte in pending_bits_,
 * of which bit_count_ bits are used, and write it once it is full. Byte reads and writes take no
 * notice of a begun byte, so call FlushBits() before changing from bits to bytes; Seek() does that
 * itself. Positions are 32 bits wide, hence the checks against UINT32_MAX.
 */
#include "foundation/files/mem_pfile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kCopyBlockSize = 0x4000;

// Stops at the first failure; what was written before it stays in the file.
template <typename Write>
bool Repeat(uint32_t times, Write write) {
  for (; times > 0; --times) {
    if (!write()) return false;
  }
  return true;
}

// Bit 0 is the most significant.
uint8_t BitMask(uint32_t index) { return static_cast<uint8_t>(0x80 >> index); }

// Changes one bit and keeps the others: 0x80 with bit 2 set becomes 0xA0.
uint8_t WithBit(uint8_t byte, uint32_t index, bool bit) {
  return static_cast<uint8_t>(bit ? byte | BitMask(index) : byte & ~BitMask(index));
}

}  // namespace

CMemPFile::CMemPFile(const void* bytes, uint32_t count) { SetData(bytes, count); }

CMemPFile::CMemPFile(std::vector<uint8_t> bytes) {
  // Positions could not reach bytes beyond 32 bits; the file stays empty then.
  if (bytes.size() > UINT32_MAX) {
    error_ = kFileFailed;
    return;
  }
  bytes_ = std::move(bytes);
}

CMemPFile::CMemPFile(PFile* source) {
  uint64_t source_position = 0;
  if (!source || source->GetError() || source->GetPosition(&source_position)) {
    error_ = kFileFailed;
    return;
  }
  if (!CopyFrom(*source)) error_ = kFileFailed;
  // Done after a failed copy too, since CopyFrom() has moved the source.
  source->Seek(SeekOrigin::Start, static_cast<int64_t>(source_position));
}

// An error code ends the copy, which then counts as complete only if it is as long as the source.
// A length of -1, for a size that cannot be read, matches no copy.
bool CMemPFile::CopyFrom(PFile& source) {
  if (source.Seek(SeekOrigin::Start, 0)) return false;
  std::vector<uint8_t> block(kCopyBlockSize);
  for (;;) {
    uint32_t read = 0;
    const FileError error = source.Read(block.data(), kCopyBlockSize, &read);
    // Stored before the code is looked at, because the last bytes may arrive together with it. The
    // limit keeps a larger reported count from reaching past the block.
    if (!WriteBytes(block.data(), std::min(read, kCopyBlockSize))) return false;
    // Some classes mark their end with a code.
    if (error) return source.GetLength() == static_cast<int64_t>(bytes_.size());
    if (read == 0) return true;
  }
}

std::unique_ptr<PFile> CMemPFile::Clone() {
  return std::make_unique<CMemPFile>(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
}

FileError CMemPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  const bool succeeded = WriteBytes(data, count);
  if (written) *written = succeeded ? count : 0;
  return succeeded ? kFileOk : kCannotGrow;
}

// Reading 10 bytes at position 6 of 8 delivers 2 bytes and 8 zeros, sets `*read` to 2 and moves to
// 16. The position stops at UINT32_MAX instead of wrapping.
FileError CMemPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer) return kFileFailed;
  const size_t start = std::min<size_t>(position_, bytes_.size());
  const size_t available = std::min<size_t>(count, bytes_.size() - start);
  uint8_t* const rest =
      std::copy_n(bytes_.data() + start, available, static_cast<uint8_t*>(buffer));
  std::fill_n(rest, count - available, uint8_t{0});
  position_ += std::min(count, UINT32_MAX - position_);
  if (read) *read = static_cast<uint32_t>(available);
  return kFileOk;
}

FileError CMemPFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CMemPFile::Seek(SeekOrigin origin, int64_t offset) {
  // Must come before the move, or the begun byte would land at the new position. It can advance
  // the position by one, which a relative move then counts from.
  if (!FlushBits()) return kCannotGrow;
  const auto size = static_cast<int64_t>(bytes_.size());
  int64_t base = 0;
  int64_t last = size;
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: break;
    case SeekOrigin::End: base = size; break;
    case SeekOrigin::Current:
      base = position_;
      // With 10 bytes and position 4, +5 is allowed and +6 fails. Moves backward are bounded only
      // by the start, even from a position past the end.
      last = offset > 0 ? size - 1 : base;
      break;
    default: return kFileFailed;
  }
  // Compares without adding first, so that a huge offset cannot overflow.
  if (offset < -base || offset > last - base) return kFileFailed;
  position_ = static_cast<uint32_t>(base + offset);
  return kFileOk;
}

FileError CMemPFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = bytes_.size();
  return kFileOk;
}

FileError CMemPFile::SetData(const void* bytes, uint32_t count) {
  if (!bytes || count == 0) return error_;
  // Fits the size to `count` exactly, so the kept position may lie past the new end.
  if (!Resize(count)) return error_ = kFileFailed;
  std::memmove(bytes_.data(), bytes, count);
  return error_ = kFileOk;
}

// Turns the vector's exceptions into an answer; after a failure the content is unchanged. The
// position is not adjusted when the file shrinks.
bool CMemPFile::Resize(uint32_t size) {
  try {
    bytes_.resize(size);
    return true;
  } catch (const std::exception&) {  // no memory, or more than a vector holds
    return false;
  }
}

void CMemPFile::RemoveAll() {
  bytes_.clear();
  position_ = 0;
  bit_count_ = 0;
}

bool CMemPFile::ReadBit() {
  if (position_ >= bytes_.size()) return false;
  const bool bit = bytes_[position_] & BitMask(bit_count_);
  pending_bits_ = WithBit(pending_bits_, bit_count_, bit);  // so a flush leaves the byte as it is
  if (++bit_count_ == kBitsPerByte) {
    bit_count_ = 0;
    ++position_;
  }
  return bit;
}

// The first bit read ends up highest: 1, 0, 1 gives 5. Beyond 64 bits only the last 64 remain.
uint64_t CMemPFile::ReadBits(uint32_t count) {
  uint64_t value = 0;
  for (; count > 0; --count) value = value << 1 | ReadBit();
  return value;
}

// Unlike Seek() it leaves a begun byte alone, so bit reading goes on at bit_count_ within the new
// byte unless ResetBits() is called.
bool CMemPFile::SetReadPosition(int64_t position) {
  position_ = static_cast<uint32_t>(position);
  return position <= static_cast<int64_t>(bytes_.size());
}

bool CMemPFile::WriteBytes(const void* bytes, uint32_t count) {
  // Keeps `end` from wrapping around.
  if ((!bytes && count > 0) || count > UINT32_MAX - position_) return false;
  const uint32_t end = position_ + count;
  // Grows only when needed, so writing inside the data overwrites it. A gap before a position past
  // the end becomes zeros.
  if (end > bytes_.size() && !Resize(end)) return false;
  std::copy_n(static_cast<const uint8_t*>(bytes), count, bytes_.data() + position_);
  position_ = end;
  return true;
}

// Encodes the value first and writes it in one piece, so it arrives whole or not at all.
template <size_t kBytes>
bool CMemPFile::WriteInteger(uint64_t value, bool big_endian) {
  uint8_t field[kBytes];
  big_endian ? WriteBigEndian<kBytes>(field, value) : WriteLittleEndian<kBytes>(field, value);
  return WriteBytes(field, kBytes);
}

bool CMemPFile::WriteU16(uint16_t value, bool big_endian) {
  return WriteInteger<2>(value, big_endian);
}
bool CMemPFile::WriteU32(uint32_t value, bool big_endian) {
  return WriteInteger<4>(value, big_endian);
}
bool CMemPFile::WriteU64(uint64_t value, bool big_endian) {
  return WriteInteger<8>(value, big_endian);
}

bool CMemPFile::WriteString(std::string_view text) {
  return WriteBytes(text.data(), static_cast<uint32_t>(text.size()));
}

bool CMemPFile::WriteBit(bool bit) {
  // Bits left over from the previous byte do no harm: each of the eight is set before the byte is
  // written.
  pending_bits_ = WithBit(pending_bits_, bit_count_, bit);
  if (++bit_count_ < kBitsPerByte) return true;
  bit_count_ = 0;
  return WriteByte(pending_bits_);
}

bool CMemPFile::WriteBits(uint64_t value, uint32_t count) {
  while (count-- > 0) {
    // Bits above the 64 of `value` are written as 0, since shifting by 64 or more is undefined.
    if (!WriteBit(count < 64 && (value >> count & 1))) return false;
  }
  return true;
}

bool CMemPFile::FlushBits() {
  if (bit_count_ == 0) return true;
  // After the bits 101 over a file byte 0xFF, the low five bits of that byte follow, and 0xBF is
  // written.
  return WriteBits(position_ < bytes_.size() ? bytes_[position_] : 0, kBitsPerByte - bit_count_);
}

bool CMemPFile::WriteByteRepeated(uint8_t value, uint32_t times) {
  return Repeat(times, [&] { return WriteByte(value); });
}

bool CMemPFile::WriteU16Repeated(uint16_t value, uint32_t times, bool big_endian) {
  return Repeat(times, [&] { return WriteU16(value, big_endian); });
}

bool CMemPFile::WriteU32Repeated(uint32_t value, uint32_t times, bool big_endian) {
  return Repeat(times, [&] { return WriteU32(value, big_endian); });
}

bool CMemPFile::WriteU64Repeated(uint64_t value, uint32_t times, bool big_endian) {
  return Repeat(times, [&] { return WriteU64(value, big_endian); });
}

bool CMemPFile::WriteBitsRepeated(uint64_t value, uint32_t count, uint32_t times) {
  return Repeat(times, [&] { return WriteBits(value, count); });
}

}  // namespace vorx
