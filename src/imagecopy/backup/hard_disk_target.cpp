// A sector-by-sector backup into files on a hard disk, and the restore settings file beside them.
#include "imagecopy/backup/hard_disk_target.h"

#include <algorithm>

#include "contracts/burn/burn_phase_code.h"
#include "core/api/vorx_api.h"
#include "core/text/message_file.h"
#include "formats/backup/restore_settings.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/files/whole_file.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/path_syntax.h"
#include "foundation/paths/volumes.h"
#include "imagecopy/backup/sector_backup_compilation.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/unicode.h"
#include "platform/volume.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr int32_t kOverwriteText = 78;
// The least room for the dialog's answer; a longer current path gets its own length plus the
// terminator.
constexpr uint32_t kSmallestAnswer = 1040;  // characters
constexpr uint32_t kCopyUnit = 32768;       // bytes
// Progress is told in these units because it is passed as 32-bit numbers: they reach 8 TiB this
// way, where bytes would stop at 4 GiB.
constexpr uint32_t kProgressUnit = 2048;    // bytes
constexpr uint64_t kLargestRestoreSettings = 16 << 20;
// "D:\Save\disk" and 7 give "D:\Save\disk_007.DAT". Numbers above 999 simply grow a digit.
constexpr char16_t kPieceFileFormat[] = u"%s_%03d.DAT";
constexpr char16_t kTempPrefix[] = u"TempVRIni";

bool IsRestoreToolName(std::string_view name, const auto& tools) {
  return std::ranges::any_of(tools, [&](const auto& tool) { return tool->file_name() == name; });
}

// The path without the extension of its last name.
std::u16string WithoutExtension(std::u16string path) {
  // Only the last name is searched, so a dot in a folder's name cuts nothing off.
  const std::u16string_view extension = ExtensionOf(LeafOf(path));
  path.resize(path.size() - extension.size());
  return path;
}

// `done` runs on over all files of the backup, as `total` covers them all; the caller must not
// reset it between files. A short read or write counts as a failure, and an abort is noticed after
// each unit of kCopyUnit bytes.
bool CopyFileWithProgress(PFile* source, PFile* target, uint64_t total, uint64_t& done,
                          CProgress* progress) {
  if (!source || !target || source->GetError() != kFileOk) return false;
  uint64_t left = 0;
  if (source->GetSize(&left) != kFileOk) return false;
  std::vector<uint8_t> buffer(kCopyUnit);
  while (left > 0) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(left, kCopyUnit));
    uint32_t read = 0, written = 0;
    if (source->Read(buffer.data(), count, &read) != kFileOk || read != count) return false;
    if (target->Write(buffer.data(), count, &written) != kFileOk || written != count) return false;
    left -= count;
    done += count;
    if (!progress) continue;
    if (progress->IsAborted()) {
      progress->SetPhase(BurnPhase::ImageWriteAborted);
      return false;
    }
    progress->SetProgress(static_cast<uint32_t>(done / kProgressUnit),
                          static_cast<uint32_t>(total / kProgressUnit));
  }
  return true;
}

// The file's content, when it is a text of a sensible size.
std::optional<std::string> ReadSmallFile(const std::u16string& path) {
  CPortableFile file(path, OpenMode::Read);
  uint64_t size = 0;
  // A missing file is an empty text, not a failure: the first backup on a drive starts the
  // settings from nothing. Null is kept for a file that is there but cannot be read.
  if (!file.Exists()) return std::string();
  // The limit also keeps the size within the 32 bits that Read() takes.
  if (file.GetSize(&size) != kFileOk || size > kLargestRestoreSettings) return std::nullopt;
  std::string text(size, '\0');
  uint32_t read = 0;
  if (size > 0 &&
      (file.Read(text.data(), static_cast<uint32_t>(size), &read) != kFileOk || read != size)) {
    return std::nullopt;
  }
  return text;
}

// Of a file's attributes, those that can be given to it again.
uint32_t SettableAttributes(uint32_t attributes) {
  // Other bits that a query may return are dropped. When none of the four is left the answer is
  // kFileAttributeNormal, so a file that was only hidden, with that bit masked off by the caller,
  // becomes a normal one.
  constexpr uint32_t kSettable =
      kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive;
  const uint32_t settable = attributes & kSettable;
  return settable != 0 ? settable : kFileAttributeNormal;
}

}  // namespace

bool ReplaceRestoreSettingsFile(const std::u16string& path, const std::u16string& folder,
                                std::string_view text) {
  // The new text is complete in a file of its own before the old one is touched.
  // UpdateRestoreSettings() passes the root that also holds the settings, so both names are on one
  // volume.
  ScopedTempFile aside(MakeTempName(folder, kTempPrefix));
  if (aside.path().empty() || !WriteWholeFile(aside.path(), text)) return false;
  platform::FileFacts old;
  const bool existed = platform::QueryFile(path, &old) == platform::kSuccess;
  // A hidden file may not be replaced.
  if (existed)
    platform::SetAttributes(path, SettableAttributes(old.attributes & ~kFileAttributeHidden));
  if (platform::SupersedeFile(path, aside.path()) != platform::kSuccess) {
    // The old file is still in place, so it gets back the attributes changed above, hidden
    // included.
    if (existed) platform::SetAttributes(path, SettableAttributes(old.attributes));
    return false;
  }
  aside.Keep();
  // Hidden whatever the old file was, and also when there was none.
  platform::SetAttributes(path, kFileAttributeHidden);
  return true;
}

// The order matters: ChooseTarget() settles target_path_, which both later steps build their names
// from, and the settings are updated only once every piece is written, so they never gain a line
// for a backup that broke off.
bool CSectorBySectorBackupCompilation::WriteToHardDisk(CProgress* progress) {
  uint64_t total = 0;
  for (const std::vector<CBackupDiscItem*>& disc : discs_) {
    for (CBackupDiscItem* item : disc) total += item->GetDataLength();
  }
  const auto phase = [&](BurnPhase value) {
    if (progress) progress->SetPhase(value);
  };
  if (!ChooseTarget(total, progress)) {
    phase(BurnPhase::ImageWriteAborted);
    return false;
  }
  phase(BurnPhase::ImageWriteStarted);
  uint64_t done = 0;
  const bool written = WritePieceFiles(total, done, progress) && UpdateRestoreSettings();
  phase(written ? BurnPhase::ImageWriteDone : BurnPhase::ImageWriteFailed);
  return written;
}

// Asks until the chosen volume has room for `needed` bytes. `free` starts at 0, so the dialog
// comes up at least once for a backup with any data; when it comes again, it shows the space found
// on the last choice.
bool CSectorBySectorBackupCompilation::ChooseTarget(uint64_t needed, CProgress*) {
  CVorxAPI& api = GetVorxAPI();
  uint64_t free = 0;
  while (free < needed) {
    std::u16string answer(std::max<size_t>(target_path_.size() + 1, kSmallestAnswer), u'\0');
    VORX_BACKUP_TARGET request{.current_path = target_path_.c_str(),
                               .free_bytes = static_cast<int64_t>(free),
                               .needed_bytes = static_cast<int64_t>(needed),
                               .answer = answer.data(),
                               .answer_size = static_cast<uint32_t>(answer.size())};
    if (api.UserDialog(VORX_DIALOG_BACKUP_TARGET, &request) == 0) return false;
    // An answer that fills the buffer without a terminator is taken whole, as find() then returns
    // npos.
    answer.resize(std::min(answer.find(u'\0'), answer.size()));
    if (answer.empty()) return false;

    target_path_ = WithoutExtension(answer);
    // Piece 1 stands for the whole set: if it exists, an earlier backup has used this name.
    if (CPortableFile(FormatStringW(kPieceFileFormat, target_path_, 1), OpenMode::Read).Exists()) {
      const int32_t choice = api.ShowMessage(VORX_MESSAGE_OVERWRITE, VORX_BUTTON_GO_ON,
                                             FormatApiString(kOverwriteText, target_path_));
      if (choice == VORX_BUTTON_CHOOSE_AGAIN) {
        // An empty path makes `free` 0 below, which brings the dialog up again.
        target_path_.clear();
      } else if (choice != VORX_BUTTON_GO_ON) {
        return false;
      }
    }
    free = target_path_.empty() ? 0 : GetFreeDiskSpace(platform::QueryVolumeRoot(target_path_));
  }
  return true;
}

// Starts at current_disc_ and lets NextDisc() change current_items_ for the inner loop. The pieces
// are numbered through all discs: two on the first disc and one on the second become _001, _002
// and _003. Restore tools go to the root of the volume under their own names and use up no number.
bool CSectorBySectorBackupCompilation::WritePieceFiles(uint64_t total, uint64_t& done,
                                                       CProgress* progress) {
  const std::u16string root = platform::QueryVolumeRoot(target_path_);
  if (root.empty()) {
    AddVisibleError(u"The drive of the backup's files cannot be found: " + target_path_);
    return false;
  }
  uint32_t counter = 1;
  for (; current_disc_ < GetDiscCount(); NextDisc()) {
    for (CBackupDiscItem* item : current_items_) {
      const std::string& name = item->file_name();
      const std::u16string target = IsRestoreToolName(name, tools_)
                                        ? root + FromUtf8(name)
                                        : FormatStringW(kPieceFileFormat, target_path_, counter++);
      CPortableFile file(target, OpenMode::Write);
      const std::unique_ptr<PFile> source = item->OpenContentFile();
      // Close() is checked too, because data still buffered may fail to reach the disk only then.
      if (!CopyFileWithProgress(source.get(), &file, total, done, progress) ||
          file.Close() != kFileOk) {
        // A user who aborted needs no error message.
        if (!progress || !progress->IsAborted()) {
          AddVisibleError(u"The backup could not write " + target);
        }
        return false;
      }
    }
  }
  return true;
}

bool CSectorBySectorBackupCompilation::UpdateRestoreSettings() {
  const std::u16string root = platform::QueryVolumeRoot(target_path_);
  const std::u16string settings = root + FromUtf8(backup::kRestoreSettingsName);
  // The root comes in the system's own form ("Z:\..." under a compatibility layer), so the path
  // is cut in that form too.
  const std::u16string absolute = platform::AbsolutePath(target_path_);
  // The root "C:\" cut from "C:\Save\disk" leaves "Save\disk", and the line gets "\Save\disk",
  // which holds no drive letter. The min() keeps substr() from throwing if the root is the longer
  // of the two.
  std::u16string relative = absolute.substr(std::min(root.size(), absolute.size()));
  std::ranges::replace(relative, u'/', u'\\');
  backup::RestoreSettingsLine line{.path = "\\" + ConvertToNarrow(relative),
                                   .pieces = static_cast<uint32_t>(pieces_.size())};
  // Sums bytes first and divides once, so that the pieces' remainders are not lost one by one:
  // three pieces of 1500 bytes give 4 KiB, not 3.
  for (const auto& piece : pieces_) line.kib += piece->GetDataLength();
  line.kib /= 1024;

  const std::optional<std::string> old = ReadSmallFile(settings);
  // Going on without the old text would write a file that has lost the lines of other backups.
  if (!old) {
    AddVisibleError(u"The restore settings cannot be read: " + settings);
    return false;
  }
  // Written beside it first, so that a failure keeps the lines of other backups.
  if (!ReplaceRestoreSettingsFile(settings, root, backup::ReplaceRestoreSettingsLine(*old, line))) {
    AddVisibleError(u"The restore settings cannot be written: " + settings);
    return false;
  }
  return true;
}

}  // namespace vorx
