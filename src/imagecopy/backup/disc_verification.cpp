// The backup's own check of written discs: every file of the disc being burned is read back through
// the ISO 9660 driver and compared with what was written, the pieces with their headers and with
// the blocks of the source disk.
#include <algorithm>

#include "compilation/data/disc_verification.h"
#include "compilation/data/verify_error.h"
#include "contracts/drive/drive_driver.h"
#include "contracts/progress.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/files/cd_reader.h"
#include "imagecopy/backup/sector_backup_compilation.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/unicode.h"

namespace vorx {
namespace {

using Code = VerifyErrorCode;

constexpr char16_t kSource[] = u"SectorBySectorBackupCmplt";
constexpr uint32_t kCompareUnit = 32768;  // bytes
constexpr uint32_t kProgressUnit = 2048;
// Whichever file it was, the disc's or a restore tool file's source; the text names it.
constexpr Code kCannotReadFile = Code::CannotReadDiscFile;

void Report(Code code, std::u16string_view first = {}, std::u16string_view second = {}) {
  ERRAdd(CVerifyError(kSource, __LINE__, code, first, second));
}

class BackupDiscCheck {
 public:
  BackupDiscCheck(const std::vector<CBackupDiscItem*>& items, CProgress& progress)
      : items_(items), progress_(progress) {}

  bool Run(RecorderDrivers recorders) {
    for (size_t i = 0; i < recorders.size(); ++i) {
      if (recorders[i]->IsImageRecorder()) continue;
      auto disc = std::make_unique<CVorxFileSystemCDReader>(
          OpenDriveFileSystemByKind(recorders[i], FindLastDataTrack(*recorders[i]),
                                    DriverKind::Iso9660),
          recorders[i]);
      if (disc->GetVolumeCount() == 0) {
        Report(Code::CannotOpenDisc, DriveLabel(*recorders[i]));
        matched_ = false;
        continue;
      }
      progress_.SetStage(static_cast<int32_t>(i), RecorderStage::Verifying);
      discs_.push_back(std::move(disc));
    }
    for (CBackupDiscItem* item : items_) total_ += item->GetDataLength() * discs_.size();
    progress_.ShowPhaseText(BurnPhase::VerifyStarted);
    for (const auto& disc : discs_) {
      for (CBackupDiscItem* item : items_) {
        if (aborted_) break;
        CheckItem(*disc, *item);
      }
    }
    for (size_t i = 0; i < recorders.size(); ++i) {
      progress_.SetStage(static_cast<int32_t>(i), RecorderStage::Idle);
    }
    return matched_ && !aborted_;
  }

 private:
  // A file that cannot be opened on the disc is still reported, and the user may abort there.
  void CheckItem(CVorxFileSystemCDReader& disc, CBackupDiscItem& item) {
    const std::u16string name = FromUtf8(item.file_name());
    const std::unique_ptr<PFile> written = disc.OpenVolumeFile(0, name);
    uint64_t size = 0;
    if (!written || written->GetError() != kFileOk || written->GetSize(&size) != kFileOk) {
      Report(Code::CannotOpenDiscFile, name);
      matched_ = false;
    }
    progress_.ReportObject(&item);
    if (progress_.IsAborted()) return Abort();
    if (!matched_) return;  // the remaining files are only opened
    auto* piece = dynamic_cast<CBackupPieceItem*>(&item);
    const std::unique_ptr<PFile> expected = item.OpenContentFile();
    uint64_t expected_size = 0;
    if (!expected || expected->GetError() != kFileOk ||
        expected->GetSize(&expected_size) != kFileOk) {
      // A piece is made by the compilation; a restore tool file is read from this computer.
      if (piece) {
        Report(Code::BadArguments);
      } else {
        Report(Code::CannotOpenSource, item.GetName());
      }
      matched_ = false;
      return;
    }
    // A restore tool file of another size differs without further words.
    if (expected_size != size) {
      if (piece) Report(Code::PieceHeaderDiffers, name);
      matched_ = false;
      return;
    }
    matched_ = Compare(*expected, *written, size, item, name);
  }

  // The source is the file as the compilation makes it: a piece's header and the disk's blocks.
  bool Compare(PFile& expected, PFile& written, uint64_t size, CBackupDiscItem& item,
               const std::u16string& name) {
    auto* piece = dynamic_cast<CBackupPieceItem*>(&item);
    for (uint64_t at = 0; at < size;) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(size - at, kCompareUnit));
      if (!expected.ReadExactly(expected_.data(), count)) {
        ReportUnreadSource(expected, piece, item);
        return false;
      }
      if (!written.ReadExactly(found_.data(), count)) {
        Report(kCannotReadFile, name);
        return false;
      }
      const auto differ = std::ranges::mismatch(expected_.begin(), expected_.begin() + count,
                                                found_.begin(), found_.begin() + count);
      if (differ.in1 != expected_.begin() + count) {
        ReportDifference(piece, item, name, at + (differ.in1 - expected_.begin()));
        return false;
      }
      at += count;
      done_ += count;
      progress_.SetProgress(static_cast<uint32_t>(done_ / kProgressUnit),
                            static_cast<uint32_t>(total_ / kProgressUnit));
      if (progress_.IsAborted()) {
        Abort();
        return false;
      }
    }
    return true;
  }

  // Of a piece, the block of the disk that could not be read; of a restore tool file, its path.
  static void ReportUnreadSource(PFile& expected, CBackupPieceItem* piece, CBackupDiscItem& item) {
    if (!piece) return Report(kCannotReadFile, item.GetName());
    // A piece opens a copy of its own file.
    const auto& file = static_cast<const CBackupPieceFile&>(expected);
    Report(Code::CannotReadSourceBlocks,
           FormatStringW(u"%d", static_cast<int64_t>(file.failed_block())));
  }

  static void ReportDifference(CBackupPieceItem* piece, CBackupDiscItem& item,
                               const std::u16string& name, uint64_t offset) {
    if (!piece) return Report(Code::FileDiffers, item.GetName(), name);
    const CBackupPieceFile& file = piece->file();
    if (offset < file.header_size()) return Report(Code::PieceHeaderDiffers, name);
    uint64_t first = 0, end = 0;
    file.GetRange(&first, &end);
    // Of every block, the block is known; of runs, the piece's range.
    const bool every_block = dynamic_cast<const CUsedBlocksPieceFile*>(&file) == nullptr;
    const uint64_t block =
        every_block ? first + (offset - file.header_size()) / file.block_size() : first;
    Report(Code::BlocksDiffer, FormatStringW(u"Sector %d", static_cast<int64_t>(block)), name);
  }

  void Abort() {
    aborted_ = true;
    progress_.SetPhase(BurnPhase::VerifyAborted);
  }

  const std::vector<CBackupDiscItem*>& items_;
  CProgress& progress_;
  std::vector<std::unique_ptr<CVorxFileSystemCDReader>> discs_;
  std::vector<uint8_t> expected_ = std::vector<uint8_t>(kCompareUnit);
  std::vector<uint8_t> found_ = std::vector<uint8_t>(kCompareUnit);
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  bool matched_ = true;
  bool aborted_ = false;
};

}  // namespace

bool CSectorBySectorBackupCompilation::CheckRecorderDiscs(RecorderDrivers recorders,
                                                          CProgress* progress) {
  if (recorders.empty() || !progress) return false;
  return BackupDiscCheck(current_items_, *progress).Run(recorders);
}

}  // namespace vorx
