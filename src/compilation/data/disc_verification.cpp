/*
 * Compares what a burn should have put on each disc with what the disc's own file system gives
 * back. Run opens one reader for each real recorder, measures the work, then walks the
 * compilation's tree once and checks every file on all opened discs before going to the next.
 * Findings pass up as codes: CompareOnDisc yields one for a file and a disc, Count adds it to the
 * caller's counts, and Report puts it on the error list and marks the whole run as failed. An
 * abort is kept apart from the findings in aborted_, which ends the walk and makes the result
 * false without an error.
 */
#include "compilation/data/disc_verification.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "compilation/data/udf_compilation.h"
#include "compilation/data/verify_error.h"
#include "compilation/items/callback_pfile.h"
#include "compilation/items/item_walk.h"
#include "contracts/drive/drive_driver.h"
#include "contracts/progress.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/files/cd_reader.h"
#include "platform/code_page.h"
#include "platform/format.h"

namespace vorx {
namespace {

using Code = VerifyErrorCode;

constexpr uint32_t kPieceSize = 32 << 10;

// Picks the one volume that is compared. A Bridge disc is checked through UDF alone, and an ISO
// 9660 disc through Joliet where it has that, unless the compilation is ISO 9660:1999.
VorxFSVolumeType VolumeWrittenBy(const CUDFCompilationImpl& compilation) {
  if (compilation.settings().file_system != FileSystemKind::Iso9660) return VorxFSVolumeType::UDF;
  const bool has_joliet = compilation.GetIsoSettings().joliet && !compilation.IsIso1999();
  return has_joliet ? VorxFSVolumeType::Joliet : VorxFSVolumeType::ISO9660;
}

// Nothing for a file that is not usable.
std::optional<uint64_t> SizeOf(PFile* file) {
  uint64_t size = 0;
  if (!file || file->GetError() != kFileOk || file->GetSize(&size) != kFileOk) return std::nullopt;
  return size;
}

class Verification {
 public:
  Verification(CUDFCompilationImpl& compilation, CProgress& progress, VerifyCounts& counts)
      : compilation_(compilation),
        progress_(progress),
        counts_(counts),
        volume_type_(VolumeWrittenBy(compilation)) {}

  // A disc that cannot be opened fails the run, but the others are still compared. With no disc
  // open the tree is not walked, so the counts stay zero. The closing VerificationFailed error
  // follows the single findings on the list.
  bool Run(RecorderDrivers recorders) {
    counts_ = {};
    for (size_t i = 0; i < recorders.size(); ++i) {
      if (!recorders[i]->IsImageRecorder() && OpenDisc(*recorders[i]))
        ShowStage(i, RecorderStage::Verifying);
    }
    // Each file is read once for every disc, so two discs double the total that progress is
    // measured against.
    total_bytes_ = MeasureFiles() * discs_.size();
    if (!discs_.empty()) CompareTree(*compilation_.GetRootItem());
    if (failed_) Report(Code::VerificationFailed);
    for (size_t i = 0; i < recorders.size(); ++i) ShowStage(i, RecorderStage::Idle);
    return !failed_ && !aborted_;
  }

 private:
  bool OpenDisc(CDRDriver& drive) {
    const DriverKind kind =
        volume_type_ == VorxFSVolumeType::UDF ? DriverKind::Udf : DriverKind::Iso9660;
    auto disc = std::make_unique<CVorxFileSystemCDReader>(
        OpenDriveFileSystemByKind(&drive, FindLastDataTrack(drive), kind), &drive);
    if (disc->GetVolumeCount() == 0) {
      Report(Code::CannotOpenDisc, DriveLabel(drive));
      return false;
    }
    discs_.push_back(std::move(disc));
    return true;
  }

  // MeasureFiles and CompareTree both ask this, so that the progress total leaves out the files
  // that are skipped. The session type of a file matters only in a multisession compilation.
  bool IsExcludedFromVerify(const CBaseIsoItemInfo& file) const {
    if (file.TestFlags(ItemFlagsA::ContentEntry)) return true;
    return compilation_.GetMultisessionType() != MultisessionType::None &&
           !IsWrittenBySession(file.GetMsType());
  }

  uint64_t MeasureFiles() const {
    uint64_t bytes = 0;
    for (CBaseIsoItemInfo& item : Descendants(*compilation_.GetRootItem())) {
      if (!IsExcludedFromVerify(item)) bytes += item.GetDataLength();
    }
    return bytes;
  }

  // As the driver shows it, which drops the dot before an ISO 9660 name's empty extension.
  std::u16string_view NameOnDisc(CBaseIsoItemInfo& item) const {
    if (compilation_.HasLongNames()) return item.GetOrMakeName(NameKind::Long);
    std::u16string_view name = item.GetOrMakeName(compilation_.GetIsoSettings().level);
    // "README." becomes "README", while a name that is a lone dot is kept.
    if (name.size() > 1 && name.back() == u'.') name.remove_suffix(1);
    return name;
  }

  // Walks in pre-order without recursion. `folders` holds the chain of open folders, each with the
  // length of its path including the backslash; the root stays at the bottom with length 0, so
  // popping back to an item's parent always ends.
  void CompareTree(const CBaseIsoItemInfo& root) {
    struct Folder {
      const CBaseIsoItemInfo* item;
      size_t path_length;
    };
    std::vector<Folder> folders = {{&root, 0}};
    std::u16string path;
    for (CBaseIsoItemInfo* item = root.GetFirstChildItem(); item;) {
      CBaseIsoItemInfo& current = *item;
      // The successor is taken before the item is handled, so that each `continue` below has
      // already moved on.
      item = NextInPreOrder(&current, &root);
      if (!current.IsDirectory()) {
        ++counts_.checked;
        if (IsExcludedFromVerify(current)) {
          ++counts_.skipped;
          continue;
        }
      }
      const std::u16string_view name = NameOnDisc(current);
      if (name.empty() && current.IsDirectory() && compilation_.HasLongNames()) {
        // Without its long name the folder has no path on the disc to compare what it holds by.
        item = NextOutside(&current, &root);
        continue;
      }
      // Here an empty name ends the whole comparison, not just this item.
      if (name.empty()) return Report(Code::BadArguments, current.GetFullPath());
      while (folders.back().item != current.GetParent()) folders.pop_back();
      // Cuts the path back to the parent's part and adds the name. After folder "A" the path is
      // "A\" with length 2; file "X" gives "A\X", the next file "Y" gives "A\Y", and a later file
      // "Z" in the root replaces everything from 0.
      path.replace(folders.back().path_length, path.npos, name);
      if (current.IsDirectory()) {
        path += u'\\';
        folders.push_back({&current, path.size()});
      } else if (!CompareFile(current, path)) {
        return;
      }
    }
  }

  // False when the user aborts.
  bool CompareFile(CBaseIsoItemInfo& file, const std::u16string& path) {
    progress_.ReportObject(&file);
    for (const auto& disc : discs_) {
      if (CheckAbort(progress_.IsAborted())) break;
      // The source is opened again for each disc, so every comparison starts at its first byte.
      // aborted_ must be tested before Count, because an aborted comparison also comes back as
      // None and would pass for an equal file.
      const Code finding = CompareOnDisc(file, *disc, path);
      if (aborted_) break;
      Count(finding);
      if (finding != Code::None) Report(finding, path);
    }
    return !aborted_;
  }

  Code CompareOnDisc(CBaseIsoItemInfo& file, CVorxFileSystemCDReader& disc,
                     const std::u16string& path) {
    const std::unique_ptr<PFile> source = file.OpenContentFile();
    std::optional<uint64_t> size = SizeOf(source.get());
    if (!size) return Code::CannotOpenSource;
    // A source that cannot tell its size in advance is held to the length recorded in the item.
    if (size == CCallbackPFile::kUnknownSize) size = file.GetDataLength();
    const int32_t volume = FindVolume(disc);
    if (volume == CVorxFileSystemCDReader::kNoVolume) return Code::NoSuchVolume;
    const std::unique_ptr<PFile> written = disc.OpenVolumeFile(volume, path);
    const std::optional<uint64_t> written_size = SizeOf(written.get());
    if (!written_size) return Code::CannotOpenDiscFile;
    // Sizes are compared first, so files of different length are never read. Two empty files are
    // equal without a read.
    return written_size == size ? CompareBytes(*source, *written, *size) : Code::FileDiffers;
  }

  Code CompareBytes(PFile& source, PFile& written, uint64_t size) {
    while (size > 0) {
      // A file of 70,000 bytes is read as 32,768, 32,768 and 4,464 bytes. Only `piece` bytes may
      // be compared, as the buffers still hold older data behind them.
      const auto piece = static_cast<uint32_t>(std::min<uint64_t>(size, kPieceSize));
      if (!source.ReadExactly(expected_.data(), piece)) return Code::CannotReadSource;
      if (!written.ReadExactly(found_.data(), piece)) return Code::CannotReadDiscFile;
      if (!std::equal(expected_.begin(), expected_.begin() + piece, found_.begin()))
        return Code::FileDiffers;
      size -= piece;
      done_bytes_ += piece;
      if (CheckAbort(progress_.SetProgress(ToBlocks(done_bytes_), ToBlocks(total_bytes_)))) break;
    }
    return Code::None;
  }

  int32_t FindVolume(const CVorxFileSystemCDReader& disc) const {
    for (int32_t i = 0; i < disc.GetVolumeCount(); ++i) {
      if (disc.GetVolumeId(i) == ToNumber(volume_type_)) return i;
    }
    return CVorxFileSystemCDReader::kNoVolume;
  }

  // Whole blocks, rounded down, keep the progress figures within 32 bits up to 8 TiB.
  static uint32_t ToBlocks(uint64_t bytes) { return static_cast<uint32_t>(bytes / kDataBlockSize); }

  // Returns what it was given, but remembers a request in aborted_, which is not reset during the
  // run.
  bool CheckAbort(bool requested) {
    if (requested) {
      aborted_ = true;
      progress_.SetPhase(BurnPhase::VerifyAborted);
    }
    return requested;
  }

  // A missing volume is reported and fails the run, yet enters none of the counts. Every other
  // failure to open or read, of the source as well as of the disc, counts as unreadable.
  void Count(Code finding) {
    switch (finding) {
      case Code::None: ++counts_.equal; break;
      case Code::FileDiffers: ++counts_.different; break;
      case Code::NoSuchVolume: break;
      default: ++counts_.unreadable;
    }
  }

  void Report(Code code, std::u16string_view subject = {}) {
    failed_ = true;
    ERRAdd(CVerifyError(u"UDFCompilationImpl", __LINE__, code, subject));
  }

  // Goes to the compilation's own progress object, which may be null, and not to progress_. The
  // index is the recorder's place in the caller's list.
  void ShowStage(size_t recorder, RecorderStage stage) const {
    if (CProgress* const hook = compilation_.GetProgress())
      hook->SetStage(static_cast<int32_t>(recorder), stage);
  }

  CUDFCompilationImpl& compilation_;
  CProgress& progress_;
  VerifyCounts& counts_;
  const VorxFSVolumeType volume_type_;
  // Holds only the discs that were opened, so an index here need not match the recorder's.
  std::vector<std::unique_ptr<CVorxFileSystemCDReader>> discs_;
  std::vector<uint8_t> expected_ = std::vector<uint8_t>(kPieceSize);
  std::vector<uint8_t> found_ = std::vector<uint8_t>(kPieceSize);
  uint64_t total_bytes_ = 0;
  uint64_t done_bytes_ = 0;
  bool failed_ = false;
  bool aborted_ = false;
};

}  // namespace

std::u16string DriveLabel(CDRDriver& drive) {
  const std::u16string name = ConvertToWide(drive.GetText(DriveProperty::DisplayName).value_or(""));
  return FormatStringW(u"\"%s\" (H:%d, T:%d)", name.c_str(), drive.GetProperty(DriveProperty::Host),
                       drive.GetProperty(DriveProperty::Target));
}

int32_t FindLastDataTrack(CDRDriver& drive) {
  const std::unique_ptr<CTrackInfo> disc = drive.GetDiscInfo(/*reread=*/true);
  // Without disc information the count starts at -1, which also keeps the loop from touching the
  // null pointer.
  int32_t track = disc ? disc->GetTrackCount() - 1 : -1;
  while (track >= 0 && !disc->IsDataTrack(track)) --track;
  return track;
}

bool VerifyDiscs(CUDFCompilationImpl& compilation, RecorderDrivers recorders, CProgress& progress,
                 VerifyCounts& counts) {
  return Verification(compilation, progress, counts).Run(recorders);
}

}  // namespace vorx
