/*
 * Copies entry extensions into objects that hold the values themselves. CloneFileSystemExtension()
 * picks the snapshot class by the source's type, and that class's constructor reads the values out
 * through the interface's getters. The snapshot of UDF data extents can also be edited, and it
 * switches from in-place storage to a heap list when a second extent arrives.
 */
#include "contracts/file_system/entry_snapshots.h"

#include <stdexcept>

#include "contracts/file_system/rock_ridge_info.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

template <typename Snapshot, typename Interface>
VorxPtr<IVorxFileSystemExtension> Copy(const IVorxFileSystemExtension& source) {
  // The cast is unchecked, so the caller must have matched GetType() to Interface first.
  return MakeVorxPtr<Snapshot>(static_cast<const Interface&>(source));
}

}  // namespace

FSResult GetExtentOf(const std::vector<BlockExtent>& extents, uint32_t index, uint64_t* start,
                     uint64_t* length) {
  // On failure the outputs are left untouched.
  if (index >= extents.size()) return FSResult::OutOfRange;
  *start = extents[index].start;
  *length = extents[index].length;
  return FSResult::Ok;
}

CCloneVorxFSExtCDFS::CCloneVorxFSExtCDFS(const IVorxFSExtCDFS& source)
    : CCloneVorxFSExtCDFS(source.GetFileFlags(), source.GetFileUnitSize(),
                          source.GetInterleaveGap(), source.GetVolumeSequenceNumber()) {}

CCloneVorxFSExtMAC::CCloneVorxFSExtMAC(const IVorxFSExtMAC& source)
    : type_(source.GetFileType()),
      creator_(source.GetCreator()),
      finder_flags_(source.GetFinderFlags()),
      fork_{source.GetResourceForkBlock(), source.GetResourceForkSize()} {}

CCloneVorxFSExtUDF::CCloneVorxFSExtUDF(const IVorxFileSystemExtensionUDF& source)
    : extents_(source.GetExtentCount()),
      characteristics_(source.GetFileCharacteristics()),
      icb_flags_(source.GetIcbFlags()) {
  for (uint32_t i = 0; i < extents_.size(); ++i) {
    source.GetExtent(i, &extents_[i].start, &extents_[i].length);
  }
}

CCloneVorxFSExtUDFFileDataExtents::CCloneVorxFSExtUDFFileDataExtents(
    std::vector<VorxUDFDataExtent> extents, uint64_t file_entry_block)
    : file_entry_block_(file_entry_block) {
  // Must come before the count is stored, because `count_` has only 31 bits.
  if (extents.size() > kMostExtents) throw std::length_error("a file has too many extents");
  count_ = static_cast<uint32_t>(extents.size());
  if (count_ == 1) first_ = extents.front();
  if (count_ > 1) {
    // Assigning the pointer ends the use of `first_`, which shares its storage; from here on the
    // flag must be set, as the accessors and the destructor go by it.
    several_ = new std::vector<VorxUDFDataExtent>(std::move(extents));
    has_several_ = true;
  }
}

CCloneVorxFSExtUDFFileDataExtents::~CCloneVorxFSExtUDFFileDataExtents() {
  if (has_several_) delete several_;
}

CCloneVorxFSExtUDFFileDataExtents::CCloneVorxFSExtUDFFileDataExtents(
    const IVorxFSExtUDFFileDataExtents& source) {
  for (uint32_t i = 0, count = source.GetExtentCount(); i < count; ++i) {
    VorxUDFDataExtent extent{};
    // An extent that the source fails to give is skipped, so later ones move down an index and the
    // count can be smaller than the source's.
    if (source.GetExtent(i, &extent) == FSResult::Ok) AddExtent(&extent);
  }
  source.GetFileEntryBlock(&file_entry_block_);
}

FSResult CCloneVorxFSExtUDFFileDataExtents::GetExtent(uint32_t index,
                                                      VorxUDFDataExtent* extent) const {
  if (index >= count_) return FSResult::ReadFailed;
  *extent = extents()[index];
  return FSResult::Ok;
}

FSResult CCloneVorxFSExtUDFFileDataExtents::SetExtent(uint32_t index,
                                                      const VorxUDFDataExtent* extent) {
  // Replaces existing extents only; an index equal to the count does not append.
  if (index >= count_) return FSResult::WriteFailed;
  extents()[index] = *extent;
  return FSResult::Ok;
}

FSResult CCloneVorxFSExtUDFFileDataExtents::AddExtent(const VorxUDFDataExtent* extent) {
  // One more would wrap the 31-bit count to 0.
  if (count_ == kMostExtents) return FSResult::WriteFailed;
  // Once a list exists it stays in use, even when removals have emptied it, so the flag is tested
  // as well as the count.
  if (count_ == 0 && !has_several_) {
    first_ = *extent;
  } else {
    if (!has_several_) {
      // The list is built with a copy of `first_` before the pointer overwrites that storage. It
      // starts with one element, in step with a `count_` of 1.
      several_ = new std::vector<VorxUDFDataExtent>(1, VorxUDFDataExtent(first_));
      has_several_ = true;
    }
    several_->push_back(*extent);
  }
  // Counted only after the extent is stored, so that `count_` still equals the list's size if
  // push_back() throws.
  ++count_;
  return FSResult::Ok;
}

FSResult CCloneVorxFSExtUDFFileDataExtents::RemoveExtent(uint32_t index) {
  if (index >= count_) return FSResult::WriteFailed;
  if (has_several_) {
    // Later extents move down by one: after removing index 0 of three, the old index 1 is index 0.
    several_->erase(several_->begin() + index);
  } else {
    first_ = {};
  }
  --count_;
  return FSResult::Ok;
}

FSResult CCloneVorxFSExtUDFFileDataExtents::GetFileEntryBlock(uint64_t* block) const {
  *block = file_entry_block_;
  return FSResult::Ok;
}

FSResult CCloneVorxFSExtUDFFileDataExtents::SetFileEntryBlock(uint64_t block) {
  file_entry_block_ = block;
  return FSResult::Ok;
}

ExtUDFFileEntryClone::ExtUDFFileEntryClone(const IVorxFSExtUDFFileEntry& source)
    : value_(source.GetEntryValue()) {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // Copies the bytes, since the pointer belongs to the source. A refusal or a null pointer leaves
  // the snapshot without bytes.
  if (source.GetEntryBytes(&bytes, &size) && bytes) bytes_.assign(bytes, bytes + size);
  // The result is ignored; both values start at 0 in case the source sets nothing.
  source.GetEntryPair(&first_, &second_);
}

bool ExtUDFFileEntryClone::GetEntryBytes(const uint8_t** bytes, uint32_t* size) const {
  *bytes = bytes_.empty() ? nullptr : bytes_.data();
  *size = static_cast<uint32_t>(bytes_.size());
  // Succeeds even without bytes, giving null and size 0, so callers have to test the pointer or
  // the size.
  return true;
}

bool ExtUDFFileEntryClone::GetEntryPair(uint32_t* first, uint32_t* second) const {
  *first = first_;
  *second = second_;
  return true;
}

VorxPtr<IVorxFileSystemExtension> CloneFileSystemExtension(const IVorxFileSystemExtension* source) {
  using enum VorxFSExtensionsType;
  if (!source) return nullptr;
  // Each case must pair the type with its own interface, because Copy() casts on the strength of
  // it. A kind without a case gives null, not an error.
  switch (source->GetType()) {
    case CDFS: return Copy<CCloneVorxFSExtCDFS, IVorxFSExtCDFS>(*source);
    case ISO9660: return Copy<CCloneVorxFSExtISO9660, IVorxFSExtISO9660>(*source);
    case Joliet: return Copy<CCloneVorxFSExtJoliet, IVorxFSExtJoliet>(*source);
    case Posix: return Copy<CEditableRockRidgeInfo, IVorxFSExtPosix>(*source);
    case Mac: return Copy<CCloneVorxFSExtMAC, IVorxFSExtMAC>(*source);
    case UDF: return Copy<CCloneVorxFSExtUDF, IVorxFileSystemExtensionUDF>(*source);
    case UDFFileDataExtents:
      return Copy<CCloneVorxFSExtUDFFileDataExtents, IVorxFSExtUDFFileDataExtents>(*source);
    case UDFFileEntry: return Copy<ExtUDFFileEntryClone, IVorxFSExtUDFFileEntry>(*source);
    default: return nullptr;
  }
}

}  // namespace vorx
