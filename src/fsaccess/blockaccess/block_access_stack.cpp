/*
 * Chooses and layers the objects through which a file system reads and writes blocks. A path leads
 * to a volume or an image file, with a patching layer on top for writing to memory; a device or
 * driver leads to a drive writer, with a mapping layer on top if the disc has a table. Most
 * failures show as a null result.
 */
#include "fsaccess/blockaccess/block_access_stack.h"

#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/split_file.h"
#include "foundation/paths/file_system.h"
#include "fsaccess/blockaccess/drive/drive_block_writer.h"
#include "fsaccess/blockaccess/image_block_writer.h"
#include "fsaccess/blockaccess/layers/mapping_block_access.h"
#include "fsaccess/blockaccess/layers/patched_block_access.h"
#include "fsaccess/files/partition_read_file.h"
#include "support/errors/text_error.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

using Access = VorxPtr<IVorxFileSystemBlockAccess>;

Access OpenVolume(char16_t letter, BlockAccessMode mode) {
  // Works as an int, so a character below the letters gives a negative index: E and e both give 4,
  // a digit is refused.
  const int32_t index = letter - (letter >= u'a' ? u'a' : u'A');
  if (index < 0 || index >= kDriveLetterCount) return nullptr;
  // Writing to memory locks the volume as well.
  const auto lock = mode == BlockAccessMode::ReadOnly ? VolumeLock::Never : VolumeLock::WhileOpen;
  return MakeVorxPtr<CImageFileSystemBlockWriter>(CreatePartitionReadFile(index, lock), false);
}

// Null when there is no such file. An image that the image recorder had to split, where the
// volume takes no file as large, goes on in "NAME.001" and the parts after it; it is read whole.
std::unique_ptr<PFile> OpenImageFile(std::u16string_view path, bool writable) {
  if (!writable && PathExists(SplitPartName(path, 1))) {
    auto parts = std::make_unique<CSplittedImageFile>(path, /*write=*/false);
    // Parts that cannot be opened are given up, and the plain file of that name is tried instead.
    if (parts->GetError() == kFileOk) return parts;
  }
  auto file =
      std::make_unique<CPortableFile>(path, writable ? OpenMode::ReadWrite : OpenMode::Read);
  if (!file->Exists()) file.reset();
  return file;
}

Access OpenImage(std::u16string_view path, BlockAccessMode mode) {
  // Writing to memory opens the file for reading only; the patching layer added by the caller
  // takes the writes.
  const bool writable = mode == BlockAccessMode::Write;
  return MakeVorxPtr<CImageFileSystemBlockWriter>(OpenImageFile(path, writable), writable);
}

bool HoldsHdDvd(CDRDriver& driver) {
  // A failed query counts as no HD DVD, so the device is still opened.
  MediumTypes types;
  return driver.GetMediumTypes(types) == DriveError::Ok &&
         HasAny(types.in_drive, DISC_MEDIA_TYPE::HD_DVD_ANY);
}

}  // namespace

Access BuildBlockAccessStack(Access access) {
  // The mapper looks for its table through the access itself, which must not be null.
  auto mapper = std::make_unique<CRSATSectorMapper>(*access);
  if (!mapper->HasTable()) return access;
  return MakeVorxPtr<CMappingBlockAccess>(std::move(mapper), std::move(access));
}

Access CreateDriveBlockAccess(CDRDriver* driver, BlockAccessMode mode) {
  if (!driver) return nullptr;
  return BuildBlockAccessStack(MakeVorxPtr<CDriveFileSystemBlockWriter>(*driver, mode));
}

Access CreateDeviceBlockAccess(CRecorderInfo* device, BlockAccessMode mode) {
  if (!device) return nullptr;
  // Happens before the checks below, so the device stays the active recorder even when the answer
  // is null.
  GetVorxAPI().SetActiveBurnRecorder(device);
  CDRDriver* driver = device->GetDriver();
  if (!driver) return nullptr;
  if (HoldsHdDvd(*driver)) {
    ERRAdd(CTextError(u"Error #3070", u"APIPacketWriting", 103, /*detail_only=*/false, {},
                      /*fatal=*/true));
    return nullptr;
  }
  auto writer = MakeVorxPtr<CDriveFileSystemBlockWriter>(*driver, mode);
  // Asked of the drive writer itself, before a mapping layer may cover it.
  if (mode != BlockAccessMode::ReadOnly && !writer->IsWritable()) return nullptr;
  return BuildBlockAccessStack(std::move(writer));
}

Access CreateBlockAccessFromPath(std::u16string_view path, BlockAccessMode mode) {
  // Exactly two characters, so "E:" is a volume while a longer path such as "E:\a.img" is an image
  // file.
  const bool is_drive = path.size() == 2 && path[1] == u':';
  Access access = is_drive ? OpenVolume(path[0], mode) : OpenImage(path, mode);
  if (!access || mode != BlockAccessMode::WriteToMemory) return access;
  return MakeVorxPtr<CPatchingBlockWriter>(std::move(access));
}

}  // namespace vorx
