// Entry extensions that hold their own values. Drivers make them from what they read; an import
// copies them, so that they outlive the driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "vorx/entry_extensions.h"
#include "vorx/helpers.h"

namespace vorx {

// A run of blocks on the medium.
struct BlockExtent {
  // The zero defaults matter to CCloneVorxFSExtUDF, which creates its extents first and fills them
  // afterwards.
  uint64_t start = 0;
  uint64_t length = 0;
};

// OutOfRange past the end.
FSResult GetExtentOf(const std::vector<BlockExtent>& extents, uint32_t index, uint64_t* start,
                     uint64_t* length);

// Has no setters, so the values stay as constructed.
class CCloneVorxFSExtCDFS final : public ExtensionImpl<IVorxFSExtCDFS> {
 public:
  // The first three parameters share a type, so swapping them would compile unnoticed; the copying
  // constructor delegates here in this same order.
  CCloneVorxFSExtCDFS(uint8_t flags, uint8_t unit_size, uint8_t gap, uint16_t volume)
      : flags_(flags), unit_size_(unit_size), gap_(gap), volume_(volume) {}
  explicit CCloneVorxFSExtCDFS(const IVorxFSExtCDFS& source);

  uint8_t GetFileFlags() const override { return flags_; }
  uint8_t GetFileUnitSize() const override { return unit_size_; }
  uint8_t GetInterleaveGap() const override { return gap_; }
  uint16_t GetVolumeSequenceNumber() const override { return volume_; }

 private:
  uint8_t flags_;
  uint8_t unit_size_;
  uint8_t gap_;
  uint16_t volume_;
};

// One body serves both name extensions. ExtensionImpl takes the type from Interface, so the two
// aliases below still answer GetType() differently and a typed look-up can tell them apart.
template <typename Interface>
class NameSnapshot final : public ExtensionImpl<Interface> {
 public:
  explicit NameSnapshot(std::u16string name) : name_(std::move(name)) {}
  // A source without a name becomes an empty string, because a std::u16string cannot be built from
  // null.
  explicit NameSnapshot(const Interface& source)
      : name_(source.GetName() ? source.GetName() : u"") {}

  // Not null, whatever the source gave; the pointer is good for as long as the snapshot lives.
  const char16_t* GetName() const override { return name_.c_str(); }

 private:
  std::u16string name_;
};
using CCloneVorxFSExtISO9660 = NameSnapshot<IVorxFSExtISO9660>;
using CCloneVorxFSExtJoliet = NameSnapshot<IVorxFSExtJoliet>;

class CCloneVorxFSExtMAC final : public ExtensionImpl<IVorxFSExtMAC> {
 public:
  explicit CCloneVorxFSExtMAC(const IVorxFSExtMAC& source);

  uint32_t GetFileType() const override { return type_; }
  uint32_t GetCreator() const override { return creator_; }
  uint16_t GetFinderFlags() const override { return finder_flags_; }
  uint64_t GetResourceForkBlock() const override { return fork_.start; }
  uint64_t GetResourceForkSize() const override { return fork_.length; }

 private:
  uint32_t type_;
  uint32_t creator_;
  uint16_t finder_flags_;
  // `start` holds the resource fork's block and `length` its size, both just as the source reports
  // them.
  BlockExtent fork_;
};

// Keeps a fixed list of extents, with no way to edit it. Past the end it answers OutOfRange,
// whereas CCloneVorxFSExtUDFFileDataExtents answers ReadFailed, so a caller that handles both
// should compare with Ok.
class CCloneVorxFSExtUDF final : public ExtensionImpl<IVorxFileSystemExtensionUDF> {
 public:
  CCloneVorxFSExtUDF(std::vector<BlockExtent> extents, uint8_t characteristics, uint16_t icb_flags)
      : extents_(std::move(extents)), characteristics_(characteristics), icb_flags_(icb_flags) {}
  explicit CCloneVorxFSExtUDF(const IVorxFileSystemExtensionUDF& source);

  uint32_t GetExtentCount() const override { return static_cast<uint32_t>(extents_.size()); }
  FSResult GetExtent(uint32_t index, uint64_t* first_block, uint64_t* length) const override {
    return GetExtentOf(extents_, index, first_block, length);
  }
  uint8_t GetFileCharacteristics() const override { return characteristics_; }
  uint16_t GetIcbFlags() const override { return icb_flags_; }

 private:
  std::vector<BlockExtent> extents_;
  uint8_t characteristics_;
  uint16_t icb_flags_;
};

// A generator gives every file that it writes one of these, so most hold a single extent, which is
// kept in place.
class CCloneVorxFSExtUDFFileDataExtents : public ExtensionImpl<IVorxFSExtUDFFileDataExtents> {
 public:
  // Also serves as the default constructor, giving no extents and block 0. The list is taken by
  // value so that two or more extents can be moved in without copying them. Throws
  // std::length_error above kMostExtents.
  explicit CCloneVorxFSExtUDFFileDataExtents(std::vector<VorxUDFDataExtent> extents = {},
                                             uint64_t file_entry_block = 0);
  explicit CCloneVorxFSExtUDFFileDataExtents(const IVorxFSExtUDFFileDataExtents& source);
  // A memberwise copy would share `several_`, and both objects would delete it. The cast selects
  // the constructor above, which adds the extents one by one; without it this constructor would
  // delegate to itself. A list that has shrunk to one extent is held in place again in the copy.
  CCloneVorxFSExtUDFFileDataExtents(const CCloneVorxFSExtUDFFileDataExtents& source)
      : CCloneVorxFSExtUDFFileDataExtents(
            static_cast<const IVorxFSExtUDFFileDataExtents&>(source)) {}
  // A memberwise assignment would lose the old list and share the new one.
  CCloneVorxFSExtUDFFileDataExtents& operator=(const CCloneVorxFSExtUDFFileDataExtents&) = delete;
  ~CCloneVorxFSExtUDFFileDataExtents() override;

  uint32_t GetExtentCount() const override { return count_; }
  FSResult GetExtent(uint32_t index, VorxUDFDataExtent* extent) const override;
  FSResult SetExtent(uint32_t index, const VorxUDFDataExtent* extent) override;
  FSResult AddExtent(const VorxUDFDataExtent* extent) override;
  FSResult RemoveExtent(uint32_t index) override;
  FSResult GetFileEntryBlock(uint64_t* block) const override;
  FSResult SetFileEntryBlock(uint64_t block) override;

 private:
  // The largest value that the 31 bits of `count_` can hold.
  static constexpr uint32_t kMostExtents = 0x7FFFFFFF;

  // The flag alone says which union member is live. The result may be indexed only below `count_`,
  // so callers check the index first.
  VorxUDFDataExtent* extents() { return has_several_ ? several_->data() : &first_; }
  const VorxUDFDataExtent* extents() const { return has_several_ ? several_->data() : &first_; }

  // Most files have one extent, which lies here itself; a file with more keeps them all in a list
  // of their own, in the same place, once the second is added.
  union {
    // The live member at the start, so a new object is a valid empty one before any constructor
    // body runs.
    VorxUDFDataExtent first_{};
    std::vector<VorxUDFDataExtent>* several_;  // owned while `has_several_`
  };
  uint64_t file_entry_block_ = 0;
  // Equals the list's size while there is a list; otherwise it is 0 or 1 and says whether `first_`
  // is in use. Together with the flag it takes 32 bits.
  uint32_t count_ : 31 = 0;
  uint32_t has_several_ : 1 = 0;
};

// Owns a copy of the entry's bytes beside three plain numbers. GetEntryBytes() hands out a pointer
// into that copy, which must not be used after the snapshot is gone.
class ExtUDFFileEntryClone final : public ExtensionImpl<IVorxFSExtUDFFileEntry> {
 public:
  ExtUDFFileEntryClone(std::vector<uint8_t> bytes, uint32_t value, uint32_t first, uint32_t second)
      : bytes_(std::move(bytes)), value_(value), first_(first), second_(second) {}
  explicit ExtUDFFileEntryClone(const IVorxFSExtUDFFileEntry& source);

  bool GetEntryBytes(const uint8_t** bytes, uint32_t* size) const override;
  uint32_t GetEntryValue() const override { return value_; }
  bool GetEntryPair(uint32_t* first, uint32_t* second) const override;

 private:
  std::vector<uint8_t> bytes_;
  uint32_t value_;
  // The copying constructor fills these two in its body, through GetEntryPair(), so they need a
  // value beforehand; `value_` is set in both initialiser lists.
  uint32_t first_ = 0;
  uint32_t second_ = 0;
};

// Null for null, and for a kind that has no snapshot.
VorxPtr<IVorxFileSystemExtension> CloneFileSystemExtension(const IVorxFileSystemExtension* source);

}  // namespace vorx
