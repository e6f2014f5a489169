// A backup of the files of one volume of a hard disk onto as many discs as they need. Every disc
// holds the volume's whole folder tree and those files, or pieces of files, that lie on it; a file
// too large for one disc is cut over several. Every disc is an ISO 9660 file system that can also
// start an EFI computer: its boot image is a FAT volume of the same tree, and the ISO 9660 files
// are the FAT volume's own clusters, so the data is on the disc once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compilation/data/generator_pfile.h"
#include "contracts/compilation/data_compilation.h"
#include "core/recorders/burn_settings.h"
#include "imagecopy/backup/backup_items.h"
#include "imagecopy/backup/fat_names.h"
#include "imagecopy/backup/file_distributor.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// A file or a folder of the source volume, as the disc being written shows it.
class CFileBackupItem final : public CISO9660Item {
 public:
  CFileBackupItem(VorxPtr<IVorxFileSystemEntry> entry, const CSequentialFileDistributor& discs,
                  std::unique_ptr<FileDistribution> distribution);

  void SetName(std::string name);
  const std::string& file_name() const { return names_.name(); }
  bool is_folder() const { return is_folder_; }
  IVorxFileSystemEntry& entry() { return *entry_; }
  void AddChild(std::unique_ptr<CFileBackupItem> child);
  // Gives the children their unique short names, in the order they were added.
  void NameChildren();

  std::u16string_view GetName() const override { return wide_name_; }
  CFileItem* AsFile() override { return is_folder_ ? nullptr : this; }
  // Over the children that the current disc holds.
  uint64_t GetChildCount() override;
  CFileSystemItem* GetFirstChild() override;
  CFileSystemItem* GetNextChild(CFileSystemItem* child) override;
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) override {
    return names_.Get(kind);
  }
  CPortableTime GetRecordTime() override { return time_; }
  uint32_t GetStartBlock() const override { return start_block_; }
  void SetStartBlock(uint32_t block) override { start_block_ = block; }
  uint16_t GetAttributeBits() const override { return 0; }
  CFileItem* GetNextListed() override { return nullptr; }
  EntryKind GetEntryKind() const override { return EntryKind::New; }
  // This disc's piece of the file.
  uint64_t GetDataLength() override;
  std::unique_ptr<PFile> OpenContentFile() override;

 private:
  bool IsOnCurrentDisc() const;
  CFileSystemItem* ShownFrom(size_t index);

  VorxPtr<IVorxFileSystemEntry> entry_;
  const CSequentialFileDistributor& discs_;
  const std::unique_ptr<FileDistribution> distribution_;  // null for a folder
  const bool is_folder_;
  const CPortableTime time_;
  BackupNames names_{""};
  std::u16string wide_name_;
  std::vector<std::unique_ptr<CFileBackupItem>> children_;
  size_t cursor_ = 0;  // the child that GetNextChild() was handed last
  fat_names::UniqueNames child_names_;
  uint32_t start_block_ = 0;
};

// Used on the thread of the burn. The root folder of every disc is that of the volume. The discs
// are burned as copies: the burn's generator moves the compilation from one to the next
// (SelectCopy()). It is a UDF compilation that chooses no UDF: its discs hold ISO 9660 and
// Joliet, and what a UDF volume would be made of stays unset.
class CFileByFileBackupCompilation final : public CUDFCompilation {
 public:
  CFileByFileBackupCompilation();
  ~CFileByFileBackupCompilation() override;

  // Reads the tree of the volume on `track` of `source` with the FAT driver and lays its files on
  // discs of `medium`, or of `largest_disc` bytes when that is less. False, after an error entry,
  // when a file or a folder cannot be read or the tree is not one that a disc can hold.
  bool ImportVolume(IVorxFileSystemBlockAccess* source, int32_t track, DISC_MEDIA_TYPE medium,
                    std::optional<uint64_t> largest_disc = std::nullopt);
  // Sets the copies of the burn to the discs.
  void PrepareBackup(BurnSettings* settings);

  int32_t GetDiscCount() const { return disc_count_; }
  int32_t GetCurrentDisc() const { return discs_.GetCurrentDisc(); }
  const CSequentialFileDistributor& distributor() const { return discs_; }

  // ---- CCompilation
  std::u16string_view GetName() const override { return u"FBFBACKROOT"; }
  bool IsBackup() override { return true; }
  void SelectCopy(int32_t copy) override;
  std::optional<CWriteProposal> GetWriteProposal() override;
  bool IsIncrementalWrite() override { return true; }
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;

  // ---- CISO9660Compilation
  CFileSystemItem* GetRootItem() override { return source_root_.get(); }
  CFileItem* GetFirstOrderedFile() override { return nullptr; }
  bool UsesSharedFatBootImage() override { return true; }
  void FillVolumeDescriptor(VolumeDescriptorInfo& info) override;
  SupplementaryDescriptorInfo GetSupplementaryDescriptorInfo() override;
  std::optional<BootEntry> GetBootEntry() override;
  PFile* GetBootImageFile() override { return boot_image_.get(); }

  // ---- CUDFCompilation
  std::u16string GetUDFVolumeName() override { return {}; }
  bool IsBridge() override { return false; }
  UdfMode GetUDFMode() override { return kNoUdfMode; }
  UdfRevision GetUDFRevision() override { return UdfRevision::NotChosen; }
  UdfPartitionType GetUDFPartitionType() override { return UdfPartitionType::NotChosen; }

 private:
  // A mode beside those that a UDF generator knows.
  static constexpr UdfMode kNoUdfMode = static_cast<UdfMode>(4);

  bool BuildTree(IVorxFileSystemEntry& root_entry);
  // Adds the folder's children, and those of its folders, and lists the folders.
  bool AddChildren(CFileBackupItem& folder, std::vector<uint64_t>& ancestors,
                   std::vector<CFileBackupItem*>& folders);
  // The item of an entry that is the item's own.
  std::unique_ptr<CFileBackupItem> MakeItem(VorxPtr<IVorxFileSystemEntry> entry);

  const CPortableTime created_;
  CSequentialFileDistributor discs_{/*keep_whole=*/true};
  int32_t disc_count_ = 0;
  VorxPtr<IVorxMediumDriver> driver_;
  VorxPtr<IVorxFileSystemVolume> volume_;
  std::unique_ptr<CFileBackupItem> source_root_;
  std::unique_ptr<CGeneratorPFile> boot_image_;
  // A catalog of the backup, which stays empty: nothing reads one yet. It goes with the backup.
  std::u16string catalog_path_;
};

}  // namespace vorx
