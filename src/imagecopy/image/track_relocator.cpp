/*
 * Finds the block addresses inside an ISO 9660 volume and shifts them when its track is to begin
 * at another block. Relocate walks from the volume descriptors to path tables, directories, system
 * use areas and the boot catalog, and notes in patches_ the file position and byte order of the
 * address fields it meets; the image itself is not written to. ReadPatched then reads from the
 * reader's current position and adds delta_ to the noted fields within the buffer, so Relocate has
 * to run first. Broken structures end the walk with a RelocationFailure.
 */
#include "imagecopy/image/track_relocator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "contracts/progress.h"
#include "formats/cd/sector_codec.h"
#include "formats/iso9660/address_fields.h"
#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

namespace descriptor = iso9660::fields::descriptor;
namespace record = iso9660::fields::record;
namespace path_entry = iso9660::fields::path_entry;
namespace susp = iso9660::fields::susp;
namespace boot_entry = iso9660::fields::boot_entry;
using iso9660::fields::kBigEndianHalf;

constexpr int64_t kUserBytes = 2048;
constexpr int64_t kFirstDescriptorBlock = 16;
// One 32-bit address in one byte order. A field stored in both orders is noted as two of these.
constexpr size_t kFieldSize = 4;
// A record shorter than this cannot hold the directory itself with an "SP" entry behind it.
constexpr int64_t kLeastSpDirectory = 283;
constexpr size_t kXaRecordSize = 14;
// "CE" entries carry three both-byte-order fields behind their header.
constexpr size_t kContinuationEntrySize = 28;
// A "CL" or "PL" entry is a header of 4 bytes and one block address of 8, stored in both byte
// orders.
constexpr size_t kLinkEntrySize = 12;
// Of a 2336-byte block: bit 5 of the subheader's submode byte marks form 2.
constexpr size_t kSubmodeByte = 2;
constexpr uint8_t kForm2Bit = 0x20;

// The sector types whose user data a walk can find.
bool IsSupported(TRACKMODE mode) {
  switch (mode) {
    case TRM_DATA_MODE1:
    case TRM_DATA_MODE2_FORM1_SUB:
    case TRM_DATA_MODE2_FORM1_NOSUB:
    case TRM_DATA_MODE2_2336:
    case TRM_DATA_RAW_MODE1:
    case TRM_DATA_RAW_MODE2:
    case TRM_DATA_ULTRARAW_MODE1:
    case TRM_DATA_ULTRARAW_MODE2:
    case TRM_DATA_ULTRARAW_MODE2_FORM1:
    case TRM_DATA_MODE2_2332: return true;
    default: return false;
  }
}

[[noreturn]] void Fail(RelocationError code) { throw RelocationFailure{code}; }

uint32_t Le32(const uint8_t* field) { return ReadLittleEndian<uint32_t>(field); }
uint32_t Be32(const uint8_t* field) { return ReadBigEndian32(field); }

bool HasText(const uint8_t* bytes, std::string_view text) {
  return std::memcmp(bytes, text.data(), text.size()) == 0;
}

// Compares the identifier's text and requires a zero byte behind it, so a longer name that merely
// begins the same way does not match.
bool IsElToritoRecord(const uint8_t* bytes, int64_t size) {
  if (!bytes || size <= 0) Fail(RelocationError::NoReader);
  if (size < static_cast<int64_t>(descriptor::kBootSystemId + descriptor::kBootSystemIdSize))
    return false;
  return bytes[descriptor::kType] == descriptor::kBootRecordType &&
         HasText(bytes + descriptor::kStandardId, descriptor::kStandardIdText) &&
         bytes[descriptor::kVersion] == 1 &&
         HasText(bytes + descriptor::kBootSystemId, descriptor::kElToritoId) &&
         bytes[descriptor::kBootSystemId + descriptor::kElToritoId.size()] == 0;
}

bool IsValidationEntry(const uint8_t* entry) {
  if (entry[boot_entry::kIndicator] != boot_entry::kValidationHeader ||
      entry[boot_entry::kKey55] != 0x55 || entry[boot_entry::kKeyAA] != 0xAA) {
    return false;
  }
  // The 16-bit words of the entry, its checksum among them, must add up to 0 modulo 65536. If the
  // other words add up to 0x1234, the checksum has to be 0xEDCC.
  uint16_t sum = 0;
  for (size_t i = 0; i < boot_entry::kSize; i += 2) {
    sum = static_cast<uint16_t>(sum + ReadLittleEndian<uint16_t>(entry + i));
  }
  return sum == 0;
}

}  // namespace

CTrackRelocator::CTrackRelocator(PFile* reader, TRACKMODE mode, uint32_t old_first_block,
                                 uint32_t old_last_block, bool must_relocate)
    : reader_(reader),
      mode_(mode),
      old_first_(old_first_block),
      old_last_(old_last_block),
      must_relocate_(must_relocate) {
  const int32_t size = GetTrackModeBlockSize(mode);
  const int32_t offset = GetTrackModeUserDataOffset(mode);
  // For any other mode block_size_ keeps the value 0, which the methods below test before they
  // divide by it or read a block.
  if (IsSupported(mode) && size > 0 && offset >= 0) {
    block_size_ = static_cast<uint32_t>(size);
    user_data_offset_ = static_cast<uint32_t>(offset);
  }
}

// The end block is exclusive here: a track from 1000 to 1500 has 500 blocks, numbered 0 to 499. A
// range that runs backwards counts as empty.
int64_t CTrackRelocator::TrackBlocks() const {
  return std::max<int64_t>(int64_t{old_last_} - int64_t{old_first_}, 0);
}

// `block` counts from the start of the track, not of the disc, so stored addresses need old_first_
// subtracted first. With blocks of 2336 bytes and user data at offset 8, block 16 gives 37384.
int64_t CTrackRelocator::BlockPosition(int64_t block) const {
  return block * block_size_ + user_data_offset_;
}

// Moves a file position by n bytes of user data, stepping over the headers and trailers in
// between; `position` has to lie in the user data of a block. With blocks of 2336 bytes and user
// data at offset 8, 2050 bytes on from 37384 is 37384 + 2 + 2336 = 39722, the third user byte of
// the next block.
int64_t CTrackRelocator::AdvanceUserBytes(int64_t position, int64_t n) const {
  if (block_size_ == 0) return position + n;
  const int64_t w = (position - user_data_offset_) % block_size_;
  return position - w + (n + w) % kUserBytes + (n + w) / kUserBytes * block_size_;
}

void CTrackRelocator::Relocate(int64_t new_start, CAbstractUnspecProgress* progress) {
  if (!reader_) Fail(RelocationError::NoReader);
  delta_ = new_start - int64_t{old_first_};
  patches_.clear();
  bool walk = new_start != int64_t{old_first_};
  // Without must_relocate_, an unsupported mode goes on to HasIsoVolume, which answers false, and
  // the track is later read without changes.
  if (walk && block_size_ == 0 && must_relocate_) Fail(RelocationError::UnsupportedMode);
  walk = walk && HasIsoVolume();
  if (walk) {
    // These sets hold what an earlier call visited. Left filled, they would make this walk pass
    // over structures whose patches were just cleared.
    directories_.clear();
    type_l_tables_.clear();
    type_m_tables_.clear();
    try {
      WalkDescriptors(progress);
    } catch (const RelocationFailure&) {
      throw;
    } catch (const std::exception&) {
      Fail(RelocationError::Internal);
    }
  }
  // The search and the walk moved the reader. ReadPatched goes on from wherever the reader stands,
  // so it is put back to the start.
  SeekTo(0);
}

void CTrackRelocator::WalkDescriptors(CAbstractUnspecProgress* progress) {
  std::array<uint8_t, kUserBytes> bytes;
  for (int64_t block = kFirstDescriptorBlock;; ++block) {
    // A set of descriptors that runs out of the track has no terminator.
    if (block >= TrackBlocks()) Fail(RelocationError::Inconsistent);
    ReadBlockUserData(block, bytes.data(), kUserBytes);
    if (!HasText(&bytes[descriptor::kStandardId], descriptor::kStandardIdText))
      Fail(RelocationError::Inconsistent);
    const uint8_t type = bytes[descriptor::kType];
    if (type == descriptor::kTerminatorType) break;
    // Supplementary volumes have path tables and a root record of their own, so their addresses
    // need the same treatment as those of the primary one. Types not handled here are passed over.
    if (type == descriptor::kPrimaryType || type == descriptor::kSupplementaryType) {
      WalkVolume(bytes.data(), BlockPosition(block), progress);
    } else if (IsElToritoRecord(bytes.data(), kUserBytes)) {
      // El Torito fixes the block of its boot record, so one found elsewhere means a broken
      // descriptor set.
      if (block != descriptor::kBootRecordBlock) Fail(RelocationError::Inconsistent);
      // The catalog's address is stored in little-endian order only, hence one record and not a
      // pair.
      Record(AdvanceUserBytes(BlockPosition(block), descriptor::kBootCatalogBlock),
             FieldByteOrder::LittleEndian);
      ProcessBootCatalog(int64_t{Le32(&bytes[descriptor::kBootCatalogBlock])} - old_first_);
    }
  }
}

void CTrackRelocator::WalkVolume(const uint8_t* bytes, int64_t position,
                                 CAbstractUnspecProgress* progress) {
  sp_skip_ = -1;  // each volume finds its own "SP"
  const auto at = [&](size_t k) { return AdvanceUserBytes(position, static_cast<int64_t>(k)); };
  Record(at(descriptor::kTypeLPathTable), FieldByteOrder::LittleEndian);
  Record(at(descriptor::kTypeMPathTable), FieldByteOrder::BigEndian);
  // An address of 0 means that there is no optional table. The field must stay 0, as a shifted
  // value would announce a table that does not exist.
  if (Le32(bytes + descriptor::kOptionalTypeLPathTable) != 0)
    Record(at(descriptor::kOptionalTypeLPathTable), FieldByteOrder::LittleEndian);
  if (Be32(bytes + descriptor::kOptionalTypeMPathTable) != 0)
    Record(at(descriptor::kOptionalTypeMPathTable), FieldByteOrder::BigEndian);
  const uint8_t* root = bytes + descriptor::kRootRecord;
  RecordBoth(at(descriptor::kRootRecord + record::kExtent));

  const int64_t root_block = int64_t{Le32(root + record::kExtent)} - old_first_;
  // Volumes may share one root directory. A second walk would note the same fields again, which
  // Record takes for an inconsistency.
  if (!directories_.contains(root_block)) {
    WalkDirectory(root_block, Le32(root + record::kDataLength), progress, /*check_sp=*/true, 0);
    directories_.insert(root_block);
  }
  WalkPathTables(bytes, progress);
}

void CTrackRelocator::WalkPathTables(const uint8_t* bytes, CAbstractUnspecProgress* progress) {
  const int64_t size = Le32(bytes + descriptor::kPathTableSize);
  const auto relative = [&](uint32_t stored) {
    return stored == 0 ? 0 : int64_t{stored} - old_first_;
  };
  const auto walk = [&](int64_t block, FieldByteOrder order, Visited& visited) {
    // The type L and type M tables have separate sets, and a table named by two volumes is walked
    // once, for the same reason as a shared root.
    if (visited.contains(block)) return;
    WalkPathTable(block, size, order, progress);
    visited.insert(block);
  };
  walk(relative(Le32(bytes + descriptor::kTypeLPathTable)), FieldByteOrder::LittleEndian,
       type_l_tables_);
  walk(relative(Be32(bytes + descriptor::kTypeMPathTable)), FieldByteOrder::BigEndian,
       type_m_tables_);
  const uint32_t optional_l = Le32(bytes + descriptor::kOptionalTypeLPathTable);
  if (optional_l != 0 && relative(optional_l) != 0)
    walk(relative(optional_l), FieldByteOrder::LittleEndian, type_l_tables_);
  const uint32_t optional_m = Be32(bytes + descriptor::kOptionalTypeMPathTable);
  if (optional_m != 0 && relative(optional_m) != 0)
    walk(relative(optional_m), FieldByteOrder::BigEndian, type_m_tables_);
}

// Notes the extents of the records in one directory and goes down into its subdirectories. `block`
// is relative to the track; `depth` bounds the recursion, so a tree whose directories lead back to
// each other cannot exhaust the stack.
void CTrackRelocator::WalkDirectory(int64_t block, int64_t length,
                                    CAbstractUnspecProgress* progress, bool check_sp, int depth) {
  if (length < 0 || depth > kMostDepth) Fail(RelocationError::Inconsistent);
  if (block < 0 || block >= TrackBlocks()) Fail(RelocationError::OutsideTrack);
  // Tested before the buffer is allocated, so a broken length cannot ask for more memory than the
  // rest of the track would fill.
  if (length > (TrackBlocks() - block) * kUserBytes) Fail(RelocationError::Inconsistent);
  if (progress) {
    progress->Idle();
    // An abort raises no error: the levels above go on to their next record, and each further
    // directory returns here at once. Whoever started the walk learns of the abort from the
    // progress object alone.
    if (progress->IsAborted()) return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  ReadBlockUserData(block, bytes.data(), length);
  const int64_t base = BlockPosition(block);
  // Only the root directory is searched, since its first record is where the "SP" entry belongs.
  // Without one sp_skip_ stays -1, and the system use areas of the whole volume are ignored.
  if (check_sp && length >= kLeastSpDirectory && sp_skip_ == -1)
    FindSpEntry(bytes.data(), bytes.size());

  for (int64_t o = 0, remaining = length; remaining > 0;) {
    const uint8_t* entry = &bytes[static_cast<size_t>(o)];
    const int64_t size = entry[record::kLength];
    if (size == 0) {
      // Records do not cross blocks, so a length of 0 means that the rest of the block is padding.
      // In a directory of 4096 bytes, at o = 1900, 2196 bytes remain; k is 148 and o becomes 2048.
      // Where k is 0, a block would start with no record at all, and the loop could not advance.
      const int64_t k = remaining % kUserBytes;
      if (k == 0) Fail(RelocationError::Inconsistent);
      o += k;
      remaining -= k;
      continue;
    }
    if (size > remaining || size < static_cast<int64_t>(record::kFixedSize))
      Fail(RelocationError::Inconsistent);
    const size_t id_length = entry[record::kIdentifierLength];
    if (size < static_cast<int64_t>(record::kIdentifier + id_length))
      Fail(RelocationError::Inconsistent);

    bool symbolic_link = false;
    if (sp_skip_ >= 0) {
      // The system use area starts at an even offset behind the identifier; lengths of 4 and 5
      // both give 4 here, as the shorter one is followed by a padding byte. sp_skip_ then passes
      // over what other systems have put in front of the entries.
      const int64_t area =
          static_cast<int64_t>(record::kFixedSize + (id_length & ~size_t{1})) + sp_skip_;
      if (size - area >= static_cast<int64_t>(susp::kHeaderSize)) {
        symbolic_link =
            WalkSystemUseArea(entry + area, size - area, AdvanceUserBytes(base, o + area), depth);
      }
    }
    const uint32_t data_length = Le32(entry + record::kDataLength);
    // A file without data occupies no blocks, so its address is neither shifted nor checked
    // against the track.
    if (data_length != 0) {
      RecordBoth(AdvanceUserBytes(base, o + static_cast<int64_t>(record::kExtent)));
      const uint32_t extent = Le32(entry + record::kExtent);
      const bool directory = (entry[record::kFlags] & record::kDirectoryFlag) != 0;
      // A symbolic link is handled as a file even if its directory flag is set: its extent is
      // checked but not walked.
      if (directory && !symbolic_link) {
        // The directory itself (0) and its parent (1).
        const bool self_or_parent = id_length == 1 && entry[record::kIdentifier] < 2;
        // The addresses of these two were noted above like any other, but following them would
        // lead back into directories already being walked.
        if (!self_or_parent) {
          const int64_t child = int64_t{extent} - old_first_;
          // Relative block 0 is the start of the track, ahead of the descriptors, and cannot hold
          // a directory.
          if (child <= 0) Fail(RelocationError::OutsideTrack);
          WalkDirectory(child, data_length, progress, /*check_sp=*/false, depth + 1);
        }
      } else {
        CheckExtent(extent);
      }
    }
    o += size;
    remaining -= size;
  }
}

// Looks for the "SP" entry in the directory's first record: first right behind the identifier,
// then behind a CD-ROM XA record of 14 bytes. The byte read from it tells how many bytes to skip
// at the start of the system use areas of the other records.
void CTrackRelocator::FindSpEntry(const uint8_t* entry, size_t room) {
  const size_t size = entry[record::kLength];
  const size_t id_length = entry[record::kIdentifierLength];
  const auto sp_at = [&](size_t at) {
    return at + susp::kSpEntry.size() <= room && HasText(entry + at, susp::kSpEntry);
  };
  size_t at = record::kIdentifier + id_length;
  if (!sp_at(at)) {
    at = record::kFixedSize + kXaRecordSize + (id_length & ~size_t{1});
    if (size < at - kXaRecordSize + susp::kSpEntry.size() + 1 || !sp_at(at)) return;
  }
  sp_skip_ = entry[at + susp::kSpSkip];
}

// Follows one area in two ways: `bytes` is the user data in memory, without gaps, and `position`
// is its place in the file, where headers may lie between blocks. Returns whether the area holds
// an "SL" entry. Fewer bytes at the end than an entry header takes are padding.
bool CTrackRelocator::WalkSystemUseArea(const uint8_t* bytes, int64_t length, int64_t position,
                                        int depth) {
  bool symbolic_link = false;
  for (int64_t o = 0; length - o >= static_cast<int64_t>(susp::kHeaderSize);) {
    const uint8_t* entry = bytes + o;
    const int64_t size = entry[susp::kLength];
    // An entry of no length would hold the walk; one longer than its area is broken.
    if (size < static_cast<int64_t>(susp::kHeaderSize) || size > length - o)
      Fail(RelocationError::Inconsistent);
    const int64_t at = AdvanceUserBytes(position, o);
    // Entries of another version are stepped over by their length, without a look at their
    // contents.
    if (entry[susp::kVersion] == susp::kVersionOne) {
      const std::string_view signature(reinterpret_cast<const char*>(entry), 2);
      if (signature == "CE") {
        if (size < static_cast<int64_t>(kContinuationEntrySize))
          Fail(RelocationError::Inconsistent);
        // Of the three fields only the block is an absolute address. Offset and length are
        // relative to it and stay as they are.
        RecordBoth(AdvanceUserBytes(at, susp::kContinuationBlock));
        WalkContinuation(entry, depth);
      } else if (signature == "CL" || signature == "PL") {
        if (size < static_cast<int64_t>(kLinkEntrySize)) Fail(RelocationError::Inconsistent);
        // These links name a directory by its block. The address is noted, but the directory is
        // not walked from here.
        RecordBoth(AdvanceUserBytes(at, susp::kLinkBlock));
      } else if (signature == "SL") {
        symbolic_link = true;
      }
    }
    o += size;
  }
  return symbolic_link;
}

void CTrackRelocator::WalkContinuation(const uint8_t* entry, int depth) {
  if (depth > kMostDepth) Fail(RelocationError::Inconsistent);
  const int64_t block = int64_t{Le32(entry + susp::kContinuationBlock)} - old_first_;
  const int64_t offset = Le32(entry + susp::kContinuationOffset);
  const int64_t length = Le32(entry + susp::kContinuationLength);
  if (block < 0 || block >= TrackBlocks()) Fail(RelocationError::OutsideTrack);
  // Both values come from 32-bit fields and are added in 64 bits, so the sum cannot overflow
  // before it is compared.
  if (offset + length > (TrackBlocks() - block) * kUserBytes) Fail(RelocationError::Inconsistent);
  // The area is read from the start of its block, and the bytes ahead of `offset` are read but not
  // examined.
  std::vector<uint8_t> area(static_cast<size_t>(offset + length));
  ReadBlockUserData(block, area.data(), offset + length);
  WalkSystemUseArea(area.data() + offset, length, AdvanceUserBytes(BlockPosition(block), offset),
                    depth + 1);
}

// Notes one address per entry, in the single byte order of this table: type L is little-endian,
// type M big-endian. Directory records hold both.
void CTrackRelocator::WalkPathTable(int64_t block, int64_t size, FieldByteOrder order,
                                    CAbstractUnspecProgress* progress) {
  if (block < 0 || size < 0) Fail(RelocationError::Inconsistent);
  if (block >= TrackBlocks() || size > (TrackBlocks() - block) * kUserBytes)
    Fail(RelocationError::Inconsistent);
  if (progress) progress->Idle();
  std::vector<uint8_t> table(static_cast<size_t>(size));
  ReadBlockUserData(block, table.data(), size);
  const int64_t base = BlockPosition(block);
  for (int64_t o = 0; size - o >= 1;) {
    const uint32_t id_length = table[static_cast<size_t>(o) + path_entry::kIdentifierLength];
    uint32_t entry = id_length + path_entry::kFixedSize;
    // Entries are padded to an even length: an identifier of 3 bytes behind the 8 fixed ones makes
    // 11, rounded up to 12. A result of 0 ends the walk, because o would no longer move.
    entry = static_cast<uint8_t>(entry + (entry & 1));  // the field holds 8 bits
    if (entry == 0) break;
    if (entry > size - o) Fail(RelocationError::Inconsistent);
    Record(AdvanceUserBytes(base, o + static_cast<int64_t>(path_entry::kExtent)), order);
    o += entry;
  }
}

// Notes the load addresses of the boot entries. The catalog does not store its own length, so it
// is read with one block more each time, and parsed anew from its start, until its last section
// lies wholly in the buffer.
void CTrackRelocator::ProcessBootCatalog(int64_t block) {
  if (block < 0 || block >= TrackBlocks()) Fail(RelocationError::OutsideTrack);
  std::vector<uint8_t> bytes;
  int64_t length = 0;
  for (int64_t n = 1;; ++n) {
    // A catalog whose sections never end would be read to the end of the track.
    if (block + n > TrackBlocks()) Fail(RelocationError::Inconsistent);
    const int64_t total = n * kUserBytes;
    bytes.resize(static_cast<size_t>(total));
    ReadBlockUserData(block, bytes.data(), total);
    if (!IsValidationEntry(bytes.data())) Fail(RelocationError::Inconsistent);
    length = 2 * boot_entry::kSize;  // the validation and initial entries
    bool complete = false;
    for (;;) {
      if (length + static_cast<int64_t>(boot_entry::kSize) > total) break;
      const uint8_t header = bytes[static_cast<size_t>(length)];
      // A byte that is no section header ends the catalog, as in one that holds just the
      // validation and initial entries.
      if (header != boot_entry::kMoreHeaders && header != boot_entry::kFinalHeader) {
        complete = true;
        break;
      }
      const int64_t count = ReadLittleEndian<uint16_t>(
          &bytes[static_cast<size_t>(length) + boot_entry::kSectionEntryCount]);
      // The header counts as an entry of its own: a section of 2 entries takes 3 * 32 = 96 bytes.
      // If they do not fit, the inner loop stops with `complete` unset, and another block is read.
      const int64_t section = (count + 1) * static_cast<int64_t>(boot_entry::kSize);
      if (length + section > total) break;
      length += section;
      if (header == boot_entry::kFinalHeader) {
        complete = true;
        break;
      }
    }
    if (complete) break;
  }
  const int64_t base = BlockPosition(block);
  for (int64_t i = 0; i < length / static_cast<int64_t>(boot_entry::kSize); ++i) {
    const uint8_t* entry = &bytes[static_cast<size_t>(i) * boot_entry::kSize];
    const uint8_t indicator = entry[boot_entry::kIndicator];
    // Goes over all entries in order and picks those that hold a load address by their first byte.
    // The validation entry and the section headers have other values there and are skipped.
    if (indicator != boot_entry::kNotBootable && indicator != boot_entry::kBootable) continue;
    const uint32_t load = Le32(entry + boot_entry::kLoadBlock);
    if (load < old_first_ || load > old_last_) Fail(RelocationError::OutsideTrack);
    Record(AdvanceUserBytes(base, i * static_cast<int64_t>(boot_entry::kSize) +
                                      static_cast<int64_t>(boot_entry::kLoadBlock)),
           FieldByteOrder::LittleEndian);
  }
}

// With allow_before_ set, files may lie in front of the track, as in a volume that refers to data
// of an earlier session. The upper bound holds in either case.
void CTrackRelocator::CheckExtent(uint32_t extent) const {
  if (extent < old_first_ && !allow_before_) Fail(RelocationError::OutsideTrack);
  if (extent > old_last_) Fail(RelocationError::OutsideTrack);
}

void CTrackRelocator::Record(int64_t position, FieldByteOrder order) {
  // A field reached twice means a loop, or a structure that two others claim.
  if (!patches_.insert({position, order}).second) Fail(RelocationError::Inconsistent);
}

// Both copies have to be noted, or the shifted volume would give two different addresses for one
// extent.
void CTrackRelocator::RecordBoth(int64_t little_endian_position) {
  Record(little_endian_position, FieldByteOrder::LittleEndian);
  Record(AdvanceUserBytes(little_endian_position, kBigEndianHalf), FieldByteOrder::BigEndian);
}

void CTrackRelocator::SeekTo(int64_t position) {
  if (reader_->Seek(SeekOrigin::Start, position) != kFileOk) Fail(RelocationError::ReadFailed);
}

void CTrackRelocator::ReadBlockUserData(int64_t block, uint8_t* buffer, int64_t count) {
  if (block_size_ == 0) Fail(RelocationError::NoReader);
  SeekTo(BlockPosition(block));
  ReadUserData(buffer, count);
}

// Reads on from the reader's position and leaves out what is not user data. With blocks of 2336
// bytes and user data at offset 8, a read of 3000 bytes from 37384 takes 2048, finds w = 2048,
// skips 288 bytes to 39720 and takes the other 952. A short read counts as a failure, so the
// buffer is either full or not used.
void CTrackRelocator::ReadUserData(uint8_t* buffer, int64_t count) {
  if (block_size_ == 0) Fail(RelocationError::NoReader);
  while (count > 0) {
    uint64_t position = 0;
    if (reader_->GetPosition(&position) != kFileOk) Fail(RelocationError::ReadFailed);
    const int64_t w = static_cast<int64_t>(position % block_size_) - user_data_offset_;
    if (w < 0 || w >= kUserBytes) {
      const int64_t skip = w < 0 ? -w : block_size_ - w;
      if (reader_->Seek(SeekOrigin::Current, skip) != kFileOk) Fail(RelocationError::ReadFailed);
      continue;
    }
    const auto n = static_cast<uint32_t>(std::min(kUserBytes - w, count));
    uint32_t read = 0;
    if (reader_->Read(buffer, n, &read) != kFileOk || read != n) Fail(RelocationError::ReadFailed);
    buffer += n;
    count -= n;
  }
}

// Searches from block 16 until the type is found, the terminator comes or a block lacks the
// standard identifier. Read failures count as "not found", so the question can be put to any
// track, even an audio or empty one. The reader is left at another position.
bool CTrackRelocator::FindVolumeDescriptor(uint8_t type) {
  if (block_size_ == 0 || !reader_) return false;
  try {
    std::array<uint8_t, kUserBytes> bytes;
    for (int64_t block = kFirstDescriptorBlock; block < TrackBlocks(); ++block) {
      ReadBlockUserData(block, bytes.data(), kUserBytes);
      if (!HasText(&bytes[descriptor::kStandardId], descriptor::kStandardIdText)) return false;
      if (bytes[descriptor::kType] == type) return true;
      if (bytes[descriptor::kType] == descriptor::kTerminatorType) return false;
    }
  } catch (const RelocationFailure&) {
  }
  return false;
}

bool CTrackRelocator::HasIsoVolume() { return FindVolumeDescriptor(descriptor::kPrimaryType); }

bool CTrackRelocator::HasJolietVolume() {
  return FindVolumeDescriptor(descriptor::kSupplementaryType);
}

bool CTrackRelocator::HasBootRecord() {
  if (block_size_ == 0 || !reader_) return false;
  try {
    std::array<uint8_t, kUserBytes> bytes;
    ReadBlockUserData(descriptor::kBootRecordBlock, bytes.data(), kUserBytes);
    return IsElToritoRecord(bytes.data(), kUserBytes);
  } catch (const RelocationFailure&) {
    return false;
  }
}

// Splits each position into a block of the track and an offset within the whole block, header
// included: 39722 with blocks of 2336 bytes becomes block 17, offset 10.
void CTrackRelocator::ExportPatches(std::vector<CPatchEntry>& patches) const {
  patches.clear();
  if (block_size_ == 0) return;
  for (const PatchPosition& field : patches_) {
    patches.push_back({.block = static_cast<uint32_t>(field.position / block_size_),
                       .offset = static_cast<uint32_t>(field.position % block_size_),
                       .order = field.order,
                       .old_first_block = old_first_});
  }
}

FileError CTrackRelocator::ReadPatched(void* buffer, uint32_t count, uint32_t* read) {
  *read = 0;
  if (!reader_) return kFileFailed;
  uint64_t position = 0;
  // The position has to be taken before the read moves it, since the noted fields are found by
  // their place in the file.
  if (const FileError error = reader_->GetPosition(&position); error != kFileOk) return error;
  const FileError error = reader_->Read(buffer, count, read);
  if (error == kFileOk) ApplyPatches(static_cast<uint8_t*>(buffer), *read, int64_t(position));
  return error;
}

bool CTrackRelocator::ApplyPatches(uint8_t* bytes, uint32_t count, int64_t position) const {
  if (count == 0 || patches_.empty()) return true;
  // For other block sizes the answer is false and the bytes stay as they were read.
  if (block_size_ != kUserBytes && block_size_ != cd::kMode2SectorSize) return false;
  const int64_t end = position + count;
  std::set<int64_t> touched;
  // Starts with the first field at or behind the read's beginning. A field that begins earlier is
  // not touched, even if its last bytes are in the buffer.
  for (auto field = patches_.lower_bound({position}); field != patches_.end(); ++field) {
    if (field->position >= end) break;
    // A field cut by the end of the read is left as read.
    if (field->position + static_cast<int64_t>(kFieldSize) > end) continue;
    uint8_t* at = bytes + (field->position - position);
    const bool little = field->order == FieldByteOrder::LittleEndian;
    const uint32_t value = little ? Le32(at) : Be32(at);
    // A move to a lower block works through unsigned wrap-around: with delta_ = -500, the address
    // 1200 becomes 700.
    const auto moved = static_cast<uint32_t>(value + static_cast<uint32_t>(delta_));
    little ? WriteLittleEndian<4>(at, moved) : WriteBigEndian<4>(at, moved);
    touched.insert((field->position - position) / block_size_);
  }
  if (mode_ != TRM_DATA_MODE2_2336) return true;
  // Form 1 blocks carry check codes over their data, which no longer match once an address has
  // changed, so each touched block is encoded again. Blocks are counted from the start of the
  // buffer, so in this mode a read has to begin on a block boundary.
  for (const int64_t block : touched) {
    // A block that is only partly in the buffer cannot be encoded again, as the codes cover all of
    // its data.
    if ((block + 1) * block_size_ > count) continue;
    uint8_t* sector = bytes + block * block_size_;
    if (sector[kSubmodeByte] & kForm2Bit) continue;
    // The encoder writes into the same memory that its input comes from, so data and subheader are
    // copied out first.
    std::array<uint8_t, kUserBytes> data_copy;
    std::array<uint8_t, 8> subheader;
    std::memcpy(subheader.data(), sector, subheader.size());
    std::memcpy(data_copy.data(), sector + subheader.size(), kUserBytes);
    cd::Convert2kToMode2Form1With2336(
        std::span<const uint8_t, kUserBytes>(data_copy.data(), kUserBytes), subheader,
        std::span<uint8_t, cd::kMode2SectorSize>(sector, cd::kMode2SectorSize));
  }
  return true;
}

}  // namespace vorx
