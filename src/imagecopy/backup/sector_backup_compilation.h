// A backup of a hard disk, or of one of its partitions, block by block onto as many discs as it
// takes, or into files on another disk. The source is cut into numbered pieces, each a file that
// begins with a header describing the source (formats/backup/piece_header.h); the discs carry
// their pieces in the root folder of an ISO 9660 file system with Joliet names, and the first disc
// also the restore tool, from which it can start the computer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compilation/boot/dos_boot_image.h"
#include "contracts/compilation/data_compilation.h"
#include "core/recorders/burn_settings.h"
#include "formats/backup/piece_header.h"
#include "imagecopy/backup/backup_items.h"
#include "imagecopy/backup/volume_locker.h"

namespace vorx {

// Used on the thread of the burn. The discs are burned as copies: the burn's generator moves the
// compilation from one to the next (SelectCopy()).
class CSectorBySectorBackupCompilation final : public CISO9660Compilation, public IBackupDiscView {
 public:
  // The restore tool and the boot floppy are looked for in `tool_folder`. The pieces read the
  // source in transfers of at most `largest_source_read` bytes.
  explicit CSectorBySectorBackupCompilation(std::u16string tool_folder,
                                            uint32_t largest_source_read = kLargestSourceRead);
  ~CSectorBySectorBackupCompilation() override;

  // Cuts the source into pieces and the pieces into discs. `partition` is -1 for the whole disk,
  // whose access then answers track -1 for it. `largest_disc` caps what a disc takes, in bytes,
  // beside the medium's limits. False, after telling the user or an error entry, when the backup
  // cannot be made.
  bool InitBackup(IVorxFileSystemBlockAccess* source, int32_t partition, backup::PieceMode mode,
                  DISC_MEDIA_TYPE medium, bool to_hard_disk,
                  std::optional<uint64_t> largest_disc = std::nullopt);
  // Locks the source and finds the boot floppy. Sets the copies of the burn to the discs, and its
  // verification. False when the user would not go on.
  bool PrepareBackup(BurnSettings* settings);

  int32_t GetDiscCount() const { return static_cast<int32_t>(discs_.size()); }
  int32_t GetCurrentDisc() const { return current_disc_; }
  // The disc after the current one; beyond the last there is none, and no item.
  void NextDisc();
  const std::vector<std::unique_ptr<CBackupPieceItem>>& pieces() const { return pieces_; }
  const backup::PieceHeader& header() const { return header_; }
  // The items of the current disc, in their order.
  const std::vector<CBackupDiscItem*>& current_items() const { return current_items_; }

  // Into files: the path that the user chose last.
  const std::u16string& hard_disk_target() const { return target_path_; }

  // ---- CCompilation
  std::u16string_view GetName() const override { return u"SECTORBYSECTORBACKUPCOMP"; }
  bool IsBackup() override { return true; }
  void SelectCopy(int32_t copy) override;
  std::optional<CWriteProposal> GetWriteProposal() override;
  bool IsIncrementalWrite() override { return true; }
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;
  bool NeedsRecorderPreparation() override { return true; }
  // Into files, everything is written here, and the burn goes no further.
  bool PrepareRecorders(RecorderDrivers recorders, CProgress* progress) override;
  bool IsWrittenElsewhere() override { return written_to_hard_disk_; }
  DiscCheckMode GetDiscCheckMode() override;
  // Reads the current disc back, which the burn leaves to the transfer engine: every file must
  // match, a piece its header and the disk's blocks.
  bool CheckRecorderDiscs(RecorderDrivers recorders, CProgress* progress) override;
  void PrepareItems(bool written) override;

  // ---- CISO9660Compilation
  CFileSystemItem* GetRootItem() override { return &root_; }
  CFileItem* GetFirstOrderedFile() override { return GetFirstDiscItem(); }
  void FillVolumeDescriptor(VolumeDescriptorInfo& info) override;
  SupplementaryDescriptorInfo GetSupplementaryDescriptorInfo() override;
  // The first disc alone starts the computer, from the boot floppy.
  std::optional<BootEntry> GetBootEntry() override;
  PFile* GetBootImageFile() override;

 private:
  struct DiscRoom;

  // ---- IBackupDiscView
  uint64_t GetDiscItemCount() override { return current_items_.size(); }
  CISO9660Item* GetFirstDiscItem() override;
  CISO9660Item* GetNextDiscItem(const CFileSystemItem* item) override;
  CPortableTime GetCreationTime() override { return created_; }

  void SelectDisc();
  void ListDriveLetters(IVorxBAExtPartitionInfo& partitions, int32_t partition);
  bool BuildBackupHeader(IVorxBAExtPartitionInfo& partitions, const VorxFSBlockTrackInfo& range);
  // Closes the open disc for the next. False, with the reason, when even an empty disc has no
  // room for a piece.
  bool StartNextDisc(DiscRoom& room);
  bool SplitAllBlocks(const VorxFSBlockTrackInfo& range, DiscRoom& room);
  bool SplitUsedBlocks(const VorxFSBlockTrackInfo& range, DiscRoom& room);
  bool AddPiece(uint64_t first, uint64_t end, uint64_t size);
  bool NamePieces();  // once all are made
  void CloseDisc();
  // The restore tool files that there are, and the bytes that they and the boot floppy take.
  uint64_t FindRestoreTools();
  // Onto the first disc; tells the user of those that are missing. False without a tool folder.
  bool AddRestoreTools();
  void PrepareBootImage();
  // Interface text `number`, formatted, to the user; answers the button.
  int32_t Tell(int32_t number, int32_t kind, int32_t default_button,
               std::u16string_view argument = {});

  // Into files on a hard disk.
  bool WriteToHardDisk(CProgress* progress);
  bool ChooseTarget(uint64_t needed, CProgress* progress);
  bool WritePieceFiles(uint64_t total, uint64_t& done, CProgress* progress);
  bool UpdateRestoreSettings();

  const std::u16string tool_folder_;
  const uint32_t largest_source_read_;
  const CPortableTime created_;
  int32_t boot_locale_ = 0;  // the interface text that names the boot floppy's language

  IVorxFileSystemBlockAccess* source_ = nullptr;
  backup::PieceMode mode_ = backup::PieceMode::AllBlocks;
  bool to_hard_disk_ = false;
  bool written_to_hard_disk_ = false;
  uint32_t block_size_ = 0;
  std::vector<int32_t> drive_letters_;
  CVolumeLocker locker_;
  bool disk_locked_ = false;

  backup::PieceHeader header_;
  std::vector<std::unique_ptr<CBackupPieceItem>> pieces_;
  std::vector<std::unique_ptr<CRestoreToolItem>> tools_;
  std::vector<const char*> missing_tools_;  // of the restore tool's names
  std::vector<std::vector<CBackupDiscItem*>> discs_;
  std::vector<CBackupDiscItem*> open_disc_;  // while the source is cut
  int32_t current_disc_ = 0;
  std::vector<CBackupDiscItem*> current_items_;
  CBackupRootFolder root_{*this};

  std::u16string boot_image_path_;
  std::unique_ptr<CDOSBootimagePFile> boot_image_;
  std::u16string target_path_;
};

}  // namespace vorx
