// A data compilation, as the file-system generators read it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "contracts/compilation/compilation.h"
#include "contracts/compilation/file_item.h"

namespace vorx {

template <typename Text>
struct VolumeTexts {
  Text volume;
  Text system;
  Text volume_set;
  Text publisher;
  Text data_preparer;
  Text application;
  Text copyright_file;
  Text abstract_file;
  Text bibliographic_file;
};

// For the primary volume descriptor (ECMA-119 8.4). The texts are valid and fit their fields.
struct VolumeDescriptorInfo {
  VolumeTexts<std::string> texts;
  std::optional<CPortableTime> creation;
  std::optional<CPortableTime> modification;
  std::optional<CPortableTime> expiration;
  std::optional<CPortableTime> effective;
};

struct SupplementaryDescriptorInfo {
  bool joliet = false;
  bool enhanced = false;              // ISO 9660:1999, in Joliet's place
  VolumeTexts<std::u16string> texts;  // for UDF too; the generator cuts them to its fields
};

// El Torito's validation entry and default entry. The generator fills in the load address.
using BootEntry = std::array<uint8_t, 64>;

// A boot loader that must be told where it lies on the disc.
class IBootInfoTable {
 public:
  virtual bool PatchBootInfoTable(uint32_t primary_descriptor_block, uint32_t file_block) = 0;

 protected:
  ~IBootInfoTable() = default;
};

// What these operations answer belongs to the compilation, and is valid once
// GetGeneratorLibraryName() has succeeded.
class CISO9660Compilation : public CCompilation {
 public:
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::Iso9660Compilation; }
  std::u16string_view GetName() const override { return u"ISO9660COMPILATION"; }
  CISO9660Compilation* GetIsoCompilation() override { return this; }

  virtual CFileSystemItem* GetRootItem() = 0;
  // Chains (GetNextListed) of the New files in their order, and of the Fixed ones by address.
  virtual CFileItem* GetFirstOrderedFile() = 0;
  virtual CFileItem* GetFirstFixedFile() { return nullptr; }
  // The record of the earlier virtual sessions: the last of the ordered files, in no folder.
  virtual CFileItem* GetChunkItem() { return nullptr; }

  // The tree of a generated FAT boot image. When it is shared, the image holds the first tree.
  virtual CFileSystemItem* GetSecondRootItem() { return nullptr; }
  virtual bool HasSecondTree() { return false; }
  virtual bool UsesSharedFatBootImage() { return false; }

  virtual void FillVolumeDescriptor(VolumeDescriptorInfo& info) = 0;
  virtual SupplementaryDescriptorInfo GetSupplementaryDescriptorInfo() = 0;
  virtual bool IsMode2() { return false; }
  virtual bool IsRockRidge() { return false; }
  virtual bool OmitsIsoVersionExtension() { return true; }
  virtual bool IsDeeperThan8() { return true; }  // folders may nest deeper than ECMA-119 allows
  virtual bool IsMoreThan255Chars() { return true; }  // and paths may be longer
  // The caller's VORX_OPTION_GENERATOR_VALUE at the time of asking.
  virtual int32_t GetGeneratorValue() { return 0; }

  virtual std::optional<BootEntry> GetBootEntry() { return std::nullopt; }  // none: not bootable
  virtual PFile* GetBootImageFile() { return nullptr; }
  // The boot image file again, when it is a loader that wants patching before it is read.
  virtual IBootInfoTable* GetIsolinuxBootFile() { return nullptr; }
};

// The codes of 2.01 and 2.00 are out of order.
enum class UdfRevision : int32_t {
  V102 = 0,
  V150 = 1,
  V201 = 2,
  V200 = 3,
  V250 = 4,
  V260 = 5,
  NotChosen = 6
};
enum class UdfPartitionType : int32_t { Physical = 0, Virtual = 1, Sparable = 2, NotChosen = 3 };
enum class UdfMode : int32_t { Automatic = 0, Manual = 1, DvdVideo = 3 };

enum class ContentType : int32_t {
  Data = 0,
  DvdVideo = 1,
  DvdPlusVr = 2,
  DvdMinusVr = 3,
  OtherVideo = 4,
  AppendableVideo = 6,
  BluRayVideo = 7,
  SingleSessionVideo = 8,
};

class CUDFCompilation : public CISO9660Compilation {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::UdfCompilation || CISO9660Compilation::IsKindOf(kind);
  }
  std::u16string_view GetName() const override { return u"UDFCOMPILATION"; }

  virtual std::u16string GetUDFVolumeName() = 0;
  virtual bool IsBridge() = 0;  // with ISO 9660 beside it
  virtual UdfMode GetUDFMode() = 0;
  virtual UdfRevision GetUDFRevision() = 0;
  virtual UdfPartitionType GetUDFPartitionType() = 0;
  // Where the partition of the continued session begins.
  virtual std::optional<uint32_t> GetImportedUDFStartBlock() { return std::nullopt; }
  virtual ContentType GetContentType() { return ContentType::Data; }
};

}  // namespace vorx
