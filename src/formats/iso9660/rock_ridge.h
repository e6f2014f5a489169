// The system use entries of SUSP 1.10 and of Rock Ridge (RRIP 1.09).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/iso9660/fields.h"

namespace vorx::iso9660 {

inline constexpr uint32_t kFileTypeMask = 0170000;
inline constexpr uint32_t kDirectoryType = 0040000;
inline constexpr uint32_t kRegularFileType = 0100000;
inline constexpr uint32_t kSymbolicLinkType = 0120000;

// What the entries of one directory record say.
struct RockRidge {
  struct Attributes {
    uint32_t mode = 0;
    uint32_t links = 1;
    uint32_t user = 0;
    uint32_t group = 0;
  };
  enum Time {
    kCreated,
    kModified,
    kAccessed,
    kChanged,
    kBackedUp,
    kExpires,
    kEffective,
    kTimeCount
  };

  std::optional<Attributes> attributes;
  std::optional<uint32_t> device;
  std::array<std::optional<CPortableTime>, kTimeCount> times;
  std::string name;
  std::string link_target;  // a path with '/'

  // A directory that lay too deep is recorded elsewhere. Its place holds a file with a child link,
  // its own record is marked as relocated, and its ".." has a parent link (RRIP 4.1.5).
  std::optional<uint32_t> child_link;
  std::optional<uint32_t> parent_link;
  bool relocated = false;
};

// The components of a link's target, without the root.
std::vector<std::string_view> SplitLinkTarget(std::string_view target);

// Where the entries go on that did not fit (SUSP 5.1). It lies inside one block.
struct ContinuationArea {
  uint32_t block = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// The first record of the root directory announces the protocol with its first entry and the
// extension with its last one. `skip` bytes of every other system use field are not entries.
std::string MakeProtocolEntry(uint8_t skip);
std::string MakeExtensionEntry();
// The `skip` of the protocol entry that `entries` start with, if they do.
std::optional<uint8_t> ParseProtocolEntry(ByteView entries);

std::string MakeRockRidgeEntries(const RockRidge& values);
// The same, after what `out` holds: a caller that reuses `out` makes them without allocating. The
// entries' sizes do not depend on the times, so a caller that measures them may pass a blank
// writer.
void AppendRockRidgeEntries(std::string& out, const RockRidge& values);
void AppendRockRidgeEntries(std::string& out, const RockRidge& values, ShortTimeWriter& times);
// The size of the entries that those make, for a caller that measures: without making them, but
// for a link's.
size_t RockRidgeEntriesSize(const RockRidge& values);

// Collects the continuation areas of one directory, which are recorded from `first_block` on.
class ContinuationWriter {
 public:
  explicit ContinuationWriter(uint32_t first_block) : first_block_(first_block) {}

  // Answers at most `room` bytes for the record itself and keeps the other entries.
  std::string Fit(std::string_view entries, size_t room);
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

  // The least room that works for any entries.
  static constexpr size_t kLeastRoom = 28;

 private:
  ContinuationArea Store(std::string_view entries);

  uint32_t first_block_;
  std::vector<uint8_t> bytes_;
};

// Reads the entries of one record, area by area.
class RockRidgeParser {
 public:
  // Answers the area in which the entries go on, if any. Stops at the first damaged entry.
  std::optional<ContinuationArea> Parse(ByteView entries);
  RockRidge& values() { return values_; }

 private:
  void ParseEntry(std::string_view tag, ByteView body);
  void ParseTimes(ByteView body);
  void ParseLink(ByteView body);

  RockRidge values_;
  bool link_needs_separator_ = false;
};

}  // namespace vorx::iso9660
