/*
 * Cuts a disk or one partition into backup pieces, spreads them over as many discs as the medium
 * requires, and hands the burning process one disc at a time. InitBackup() comes first: it fills
 * the shared header, sizes the restore tool, cuts the range and then names the pieces. The header
 * is a template whose piece fields are set anew while cutting, and each piece takes a written
 * copy. The current disc number decides which items, and whether a boot image, are given out.
 * PrepareBackup() takes the locks on the source and PrepareItems() gives them back.
 */
#include "imagecopy/backup/sector_backup_compilation.h"

#include <algorithm>
#include <clocale>
#include <utility>

#include "compilation/boot/dos_languages.h"
#include "contracts/module_names.h"
#include "core/api/vorx_api.h"
#include "core/text/message_file.h"
#include "formats/iso9660/el_torito.h"
#include "foundation/files/portable_file.h"
#include "foundation/paths/path_syntax.h"
#include "imagecopy/backup/backup_size_limits.h"
#include "imagecopy/backup/backup_volume.h"
#include "platform/format.h"
#include "platform/system_info.h"
#include "platform/unicode.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using backup::PieceMode;

// The blocks in which ISO 9660 places files: each piece takes whole ones.
constexpr uint64_t kDiscBlockSize = 2048;
// Room set aside on the first disc for the boot catalog, whether or not a boot image is found.
constexpr uint64_t kBootCatalogBytes = kDiscBlockSize;

constexpr char16_t kBootImageName[] = u"DosBootimage.IMA";
constexpr const char* kRestoreToolNames[] = {
    "VRESTORE.EXE", "VRESTORE.CFG", "VRES_ENG.MSG", "VRES_DAN.MSG", "VRES_DEU.MSG", "VRES_ESP.MSG",
    "VRES_FIN.MSG", "VRES_FRA.MSG", "VRES_HUN.MSG", "VRES_ITA.MSG", "VRES_NLD.MSG", "VRES_NOR.MSG",
    "VRES_PTG.MSG", "VRES_RUS.MSG", "VRES_SVE.MSG", "VRES_TRK.MSG"};

// Interface texts.
namespace text {
constexpr int32_t kRestoreToolMissing = 36;
constexpr int32_t kNoToolFolder = 37;
constexpr int32_t kDiskNotLocked = 38;
constexpr int32_t kUsedBlocksUnreadable = 39;
constexpr int32_t kUsedBlocksUnknown = 40;
constexpr int32_t kUsedBlocksFailed = 41;
constexpr int32_t kNoBootImage = 48;
// The boot languages are the texts from 53 to 72; ChooseBootLocale() accepts no number outside
// them.
constexpr int32_t kFirstBootLanguage = 53;
constexpr int32_t kDefaultBootLanguage = 56;  // English (United States)
constexpr int32_t kLastBootLanguage = 72;
}  // namespace text

constexpr char kTooManyPieces[] =
    "This backup can not be written because the number of backup items exceeds 99.\nSo the "
    "backup files would not be readable by the restore application.";

constexpr char kBootCatalogText[] = "Backup Boot Record";
constexpr uint16_t kBootSectorCount = 1;
constexpr uint8_t kFloppy1440 = 2;  // El Torito's media type

// Rounds up to whole units, which must not be 0: 2048 stays 2048, 2049 becomes 4096.
uint64_t RoundUp(uint64_t bytes, uint64_t unit) { return (bytes + unit - 1) / unit * unit; }

// A block beyond the reach of 16-bit cylinders is given the farthest address there is, as
// partition tables give the blocks that their addresses cannot reach. The geometry has heads and
// sectors.
backup::ChsAddress ChsOf(uint64_t block, const backup::DiskGeometry& geometry) {
  // Heads count from 0 and sectors from 1, so the farthest address has heads - 1 but the full
  // number of sectors.
  return backup::LbaToChs(block, geometry)
      .value_or(backup::ChsAddress{UINT16_MAX, static_cast<uint16_t>(geometry.heads - 1),
                                   static_cast<uint16_t>(geometry.sectors_per_track)});
}

uint64_t FileSize(const std::u16string& path) {
  CPortableFile file(path, OpenMode::Read);
  uint64_t size = 0;
  // A file that is missing or cannot be measured counts as 0, so it takes no room on the disc.
  return file.Exists() && file.GetSize(&size) == kFileOk ? size : 0;
}

int32_t ChooseBootLocale() {
  // A null locale only asks for the current one and changes nothing.
  const char* locale = std::setlocale(LC_ALL, nullptr);
  const int32_t of_locale = GetDosLanguageOfLocale(locale ? locale : "").text_number;
  const int32_t chosen = GetVorxAPI().GetInt(u"BootCD", u"BootLocale", of_locale);
  // The setting can hold any number, so it is checked before it is used as a text number: 80 gives
  // 56.
  return chosen >= text::kFirstBootLanguage && chosen <= text::kLastBootLanguage
             ? chosen
             : text::kDefaultBootLanguage;
}

backup::CalendarDate DateOf(CPortableTime time) {
  return {static_cast<uint16_t>(time.GetDay()),    static_cast<uint16_t>(time.GetMonth()),
          static_cast<uint16_t>(time.GetYear()),   static_cast<uint16_t>(time.GetHour()),
          static_cast<uint16_t>(time.GetMinute()), static_cast<uint16_t>(time.GetSecond())};
}

// What the restore tool reads has 32 bits and counts sectors of 512 bytes.
std::optional<uint32_t> ToSectors(uint64_t blocks, uint32_t block_size) {
  // A product that wrapped does not divide back to `blocks`. The block size must be a multiple of
  // the sector unit and not 0, or this divides by zero; BuildBackupHeader() checks that before its
  // first call. 10 blocks of 2048 bytes give 40 sectors.
  const uint64_t sectors = blocks * (block_size / backup::kSectorUnit);
  if (sectors / (block_size / backup::kSectorUnit) != blocks || sectors > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(sectors);
}

}  // namespace

// What is left of the disc that is being filled, in bytes.
struct CSectorBySectorBackupCompilation::DiscRoom {
  // `disc_bytes` is the room of an empty disc and `piece_blocks` the most blocks in one piece;
  // both stay fixed while cutting. `left` shrinks with each piece and is set back for each new
  // disc.
  uint64_t disc_bytes = 0;
  uint64_t piece_blocks = 0;
  uint64_t left = 0;

  // Whole blocks that fit beside `overhead` bytes.
  uint64_t BlocksBeside(uint64_t overhead, uint32_t block_size) const {
    // With 10000 bytes left, 2000 of overhead and blocks of 2048, 3 blocks fit. Overhead that
    // takes all the room gives 0 instead of wrapping.
    return left > overhead ? (left - overhead) / block_size : 0;
  }
};

CSectorBySectorBackupCompilation::CSectorBySectorBackupCompilation(std::u16string tool_folder,
                                                                   uint32_t largest_source_read)
    : tool_folder_(std::move(tool_folder)),
      largest_source_read_(largest_source_read),
      created_(CPortableTime::Now()),
      boot_locale_(ChooseBootLocale()) {
  // Only a starting value; InitBackup() sets the medium that the caller asks for.
  SetMediumType(DISC_MEDIA_TYPE::CD);
}

CSectorBySectorBackupCompilation::~CSectorBySectorBackupCompilation() = default;

int32_t CSectorBySectorBackupCompilation::Tell(int32_t number, int32_t kind, int32_t default_button,
                                               std::u16string_view argument) {
  // Answers the button that the user chose, which PrepareBackup() compares to decide whether to go
  // on.
  const std::u16string message =
      argument.empty() ? LoadApiString(number) : FormatApiString(number, argument);
  return GetVorxAPI().ShowMessage(kind, default_button, message);
}

// ---- Cutting the source

bool CSectorBySectorBackupCompilation::InitBackup(IVorxFileSystemBlockAccess* source,
                                                  int32_t partition, PieceMode mode,
                                                  DISC_MEDIA_TYPE medium, bool to_hard_disk,
                                                  std::optional<uint64_t> largest_disc) {
  to_hard_disk_ = to_hard_disk;
  SetMediumType(medium);
  using enum DISC_MEDIA_TYPE;
  // The size limits below are looked up by the mask, so for these media it is set to exactly what
  // was asked for.
  if (medium == DVD_M_R9 || medium == DVD_P_R9 || medium == (DVD_M_R9 | DVD_P_R9)) {
    SetMediumTypeMask(medium);
  }
  source_ = source;
  mode_ = mode;
  auto* partitions = source ? FindExtensionOf<IVorxBAExtPartitionInfo>(*source) : nullptr;
  const VorxFSBlockTrackInfo* range =
      source && partition >= -1 ? source->GetTrackInfo(partition) : nullptr;
  if (!partitions || !range) {
    AddVisibleError(u"The disk cannot be backed up: its access tells nothing of its partitions.");
    return false;
  }
  ListDriveLetters(*partitions, partition);
  // Has to come before the sizes are worked out: it sets and checks `block_size_`, by which they
  // are divided, and fills the header, whose size each piece has to allow for.
  if (!BuildBackupHeader(*partitions, *range)) return false;

  const BackupSizeLimits limits = GetBackupSizeLimits(GetMediumTypeMask());
  if (limits.disc_mib <= 0 || limits.piece_mib <= 0) {
    AddVisibleError(u"The backup cannot be made for this medium, whose capacity is not known.");
    return false;
  }
  DiscRoom room{.disc_bytes = static_cast<uint64_t>(limits.disc_mib) * kMebibyte,
                .piece_blocks = static_cast<uint64_t>(limits.piece_mib) * kMebibyte / block_size_};
  constexpr uint64_t kMargin = kFileSystemMarginMib * kMebibyte;
  // The caller's limit covers the whole disc, so the margin for the file system comes off it. A
  // limit within the margin becomes 0 and is refused just below.
  if (largest_disc) {
    room.disc_bytes =
        std::min(room.disc_bytes, *largest_disc > kMargin ? *largest_disc - kMargin : 0);
  }
  if (room.disc_bytes < block_size_) {
    AddVisibleError(u"The disc is too small for a backup.");
    return false;
  }
  // A piece lies on one disc, so it can be no larger than an empty one.
  room.piece_blocks = std::min(room.piece_blocks, room.disc_bytes / block_size_);
  // The first disc carries the restore tool and the boot floppy beside its pieces.
  const uint64_t extras = FindRestoreTools();
  room.left = room.disc_bytes > extras ? room.disc_bytes - extras : 0;

  const bool split = mode == PieceMode::AllBlocks    ? SplitAllBlocks(*range, room)
                     : mode == PieceMode::UsedBlocks ? SplitUsedBlocks(*range, room)
                                                     : false;
  // Goes back to the first disc whether or not the cutting succeeded.
  current_disc_ = 0;
  SelectDisc();
  if (!split) return false;
  if (pieces_.empty() || pieces_.size() > backup::kMostPieces) {
    if (pieces_.size() > backup::kMostPieces) {
      GetVorxAPI().ShowMessage(VORX_MESSAGE_REPORT, VORX_BUTTON_OK, FromUtf8(kTooManyPieces));
      AddVisibleError(FromUtf8(kTooManyPieces));
    }
    return false;
  }
  if (!NamePieces() || !AddRestoreTools()) return false;
  // The current items are a copy of the disc's list, taken before the restore tool was added to
  // it, so they are fetched again.
  SelectDisc();
  return true;
}

void CSectorBySectorBackupCompilation::ListDriveLetters(IVorxBAExtPartitionInfo& partitions,
                                                        int32_t partition) {
  drive_letters_.clear();
  const int32_t count = partitions.GetPartitionCount(partitions.kAsTracks);
  // A negative partition stands for all of them; otherwise the loop runs once, for the one asked
  // for.
  for (int32_t i = partition < 0 ? 0 : partition; i < (partition < 0 ? count : partition + 1);
       ++i) {
    IVorxHDPartition* one = partitions.GetPartition(i, partitions.kAsTracks);
    const VORX_WCHAR* name = one ? one->GetName(-1) : nullptr;
    // Letters are kept as numbers from 0, so C is 2. Partitions without a name are passed over.
    if (name && name[0]) drive_letters_.push_back(static_cast<int32_t>(name[0]) - u'A');
  }
}

bool CSectorBySectorBackupCompilation::BuildBackupHeader(IVorxBAExtPartitionInfo& partitions,
                                                         const VorxFSBlockTrackInfo& range) {
  const auto refuse = [](std::u16string_view why) {
    AddVisibleError(u"The disk cannot be backed up: " + std::u16string(why));
    return false;
  };
  block_size_ = range.block_size;
  // The header holds the block size in 16 bits and counts in sectors of 512 bytes: 4096 is
  // accepted, 520 and 65536 are refused.
  if (block_size_ == 0 || block_size_ % backup::kSectorUnit != 0 || block_size_ > UINT16_MAX) {
    return refuse(u"its blocks are not of a size that a backup can describe.");
  }
  if (range.block_count == 0) return refuse(u"it has no blocks.");
  const std::optional<uint32_t> range_size = ToSectors(range.block_count, block_size_);
  // The end of the range must fit as well as its length, and their sum must not wrap. The cutting
  // relies on this when it takes sector numbers without testing them.
  if (!range_size || range.first_block + range.block_count < range.first_block ||
      !ToSectors(range.first_block + range.block_count, block_size_)) {
    return refuse(u"a backup describes at most 2 TiB, from the start of the disk.");
  }

  // Replaces the whole header, so no partitions or piece fields of an earlier one remain.
  header_ = {.mode = mode_, .range_size = *range_size, .block_size = uint16_t(block_size_)};
  const int32_t count = partitions.GetPartitionCount(partitions.kInTables);
  for (int32_t i = 0; i < count; ++i) {
    // Added before the partition is read, so that one without a track still keeps its place as an
    // empty entry and those behind it do not move up. Only the last in the table must be readable.
    backup::PartitionEntry& entry = header_.partitions.emplace_back();
    IVorxHDPartition* partition = partitions.GetPartition(i, partitions.kInTables);
    const VorxFSBlockTrackInfo* track = partition ? partition->GetTrackInfo() : nullptr;
    if (!track) {
      if (i == count - 1) return refuse(u"its last partition cannot be read.");
      continue;
    }
    if (track->first_block > UINT32_MAX || track->block_count > UINT32_MAX) {
      return refuse(u"a partition lies beyond what a backup can describe.");
    }
    const VORX_WCHAR* name = partition->GetName(-1);
    const uint32_t flags = partition->GetFlags();
    // The drive number counts from 1 here, so C is 3 and 0 means no letter, unlike the list of
    // letters to lock, which counts from 0.
    entry = {.first_block = static_cast<uint32_t>(track->first_block),
             .block_count = static_cast<uint32_t>(track->block_count),
             .value = partition->GetValue(),
             .drive_number = static_cast<uint8_t>(name && name[0] ? name[0] - u'@' : 0),
             .type = partition->GetType(),
             .flag0 = (flags & IVorxHDPartition::kFlag0) != 0,
             .flag1 = (flags & IVorxHDPartition::kFlag1) != 0,
             .byte_value = partition->GetByteValue()};
  }

  backup::DiskGeometry geometry;
  // Zero heads or sectors would break the division below and the farthest address in ChsOf();
  // larger values than 16 bits do not fit the header.
  if (!partitions.GetGeometry(&geometry.cylinders, &geometry.heads, &geometry.sectors_per_track) ||
      geometry.heads == 0 || geometry.sectors_per_track == 0 || geometry.heads > UINT16_MAX ||
      geometry.sectors_per_track > UINT16_MAX) {
    return refuse(u"its geometry is not known.");
  }
  constexpr uint64_t kLargestBiosCylinder = 1023;
  // A cylinder count of exactly 1023 may be the BIOS's limit and not the disk's size, so it is
  // worked out from the total. With 255 heads and 63 sectors, 160650000 blocks give 10000
  // cylinders.
  if (!partitions.IsGeometryExact()) {
    const uint64_t total = partitions.GetTotalBlocks();
    if (total == 0) return refuse(u"its size is not known.");
    const uint64_t cylinders = total / (geometry.heads * geometry.sectors_per_track);
    // A count that does not fit stays at the BIOS's cap.
    if (geometry.cylinders == kLargestBiosCylinder && cylinders > geometry.cylinders &&
        cylinders <= UINT16_MAX) {
      geometry.cylinders = cylinders;
    }
  }
  header_.geometry_valid = true;
  // Cylinders alone may still be too many for 16 bits here, and are capped at 65535.
  header_.cylinders = static_cast<uint16_t>(std::min<uint64_t>(geometry.cylinders, UINT16_MAX));
  header_.heads = static_cast<uint16_t>(geometry.heads);
  header_.sectors_per_track = static_cast<uint16_t>(geometry.sectors_per_track);

  // An index of UINT32_MAX marks a range that is no single partition. For one that is, the header
  // also names its first and last block, the last included: block 63 and 100 blocks end at 162.
  if (range.index != UINT32_MAX) {
    header_.single_partition = true;
    header_.range_first = ChsOf(range.first_block, geometry);
    header_.range_last = ChsOf(range.first_block + range.block_count - 1, geometry);
    if (IVorxHDPartition* partition =
            partitions.GetPartition(static_cast<int32_t>(range.index), partitions.kAsTracks)) {
      header_.partition_type = partition->GetType();
    }
  }
  header_.created = DateOf(created_);
  return true;
}

// `end` is the block behind the piece in AllBlocks mode, but its last block in UsedBlocks mode.
// The header is written out here, so the caller must have set its piece fields before.
bool CSectorBySectorBackupCompilation::AddPiece(uint64_t first, uint64_t end, uint64_t size) {
  std::unique_ptr<CBackupPieceFile> file;
  if (mode_ == PieceMode::AllBlocks) {
    file = std::make_unique<CBackupPieceFile>(source_, header_.Write(), first, end, size,
                                              largest_source_read_);
  } else {
    file = std::make_unique<CUsedBlocksPieceFile>(source_, header_.Write(), first, end, size,
                                                  largest_source_read_);
  }
  if (file->GetError() != kFileOk) {
    AddVisibleError(u"A piece of the backup cannot be made.");
    return false;
  }
  // `pieces_` owns the item and the disc lists only point to it. Each item has its own allocation,
  // so the pointers hold when the vector grows. The name stays empty until NamePieces().
  auto& piece =
      pieces_.emplace_back(std::make_unique<CBackupPieceItem>(*this, "", std::move(file)));
  open_disc_.push_back(piece.get());
  return true;
}

void CSectorBySectorBackupCompilation::CloseDisc() {
  // Leaves the open list empty for the next disc. A disc without pieces is not kept.
  if (!open_disc_.empty()) discs_.push_back(std::exchange(open_disc_, {}));
}

bool CSectorBySectorBackupCompilation::StartNextDisc(DiscRoom& room) {
  // If even an empty disc with all its room cannot take a piece, another one will not help, and
  // the cutting loops would ask for discs without end.
  if (open_disc_.empty() && room.left == room.disc_bytes) {
    AddVisibleError(u"A disc of this medium has no room for a piece of the backup.");
    return false;
  }
  CloseDisc();
  room.left = room.disc_bytes;
  return true;
}

bool CSectorBySectorBackupCompilation::SplitAllBlocks(const VorxFSBlockTrackInfo& range,
                                                      DiscRoom& room) {
  const uint64_t header_bytes = header_.Size();
  const uint64_t end = range.first_block + range.block_count;
  for (uint64_t first = range.first_block; first < end;) {
    // With 10240 bytes left, a header of 100 and blocks of 512, 19 blocks fit. The piece is then
    // 9828 bytes and takes 10240 on the disc, so the next pass finds no room and starts a new
    // disc.
    uint64_t chunk =
        std::min({end - first, room.piece_blocks, room.BlocksBeside(header_bytes, block_size_)});
    if (chunk == 0) {
      if (!StartNextDisc(room)) return false;
      continue;
    }
    // Set before AddPiece(), which writes them into the piece. The results need no test, since
    // BuildBackupHeader() made sure that the end of the range fits.
    header_.piece_start = *ToSectors(first, block_size_);
    header_.piece_length = *ToSectors(chunk, block_size_);
    const uint64_t size = header_bytes + chunk * block_size_;
    if (!AddPiece(first, first + chunk, size)) return false;
    // Rounding up to disc blocks can exceed what is left, so no more than that is taken off.
    room.left -= std::min(room.left, RoundUp(size, kDiscBlockSize));
    first += chunk;
  }
  // The last disc is still open here; without this its pieces would be on no disc.
  CloseDisc();
  return true;
}

bool CSectorBySectorBackupCompilation::SplitUsedBlocks(const VorxFSBlockTrackInfo& range,
                                                       DiscRoom& room) {
  auto* map = FindExtensionOf<IVorxBAExtUsedBlockMap>(*source_);
  if (!map) {
    AddVisibleError(u"The disk cannot tell which of its blocks are used.");
    return false;
  }
  const uint64_t fixed_bytes = header_.Size() + 2 * kRunRecordSize;  // and one run at least
  const uint64_t last = range.first_block + range.block_count - 1;
  // Set once for all pieces: in this mode the run records tell where a piece's blocks lie.
  header_.piece_start = *ToSectors(range.first_block, block_size_);
  for (uint64_t first = range.first_block; first <= last;) {
    uint64_t limit = std::min(room.piece_blocks, room.BlocksBeside(fixed_bytes, block_size_));
    if (limit == 0) {
      if (!StartNextDisc(room)) return false;
      continue;
    }
    uint64_t used = 0, runs = 0, walked = 0, size = 0;
    // The run records count too: with many runs, fewer blocks fit.
    for (;;) {
      // Walks from `first` until `limit` used blocks are found or the range ends, and answers the
      // last block walked. How many runs these make is known only afterwards, so the limit may
      // have to be lowered and the walk repeated.
      const FSResult result = map->CountUsed(first, last, limit, &used, &runs, &walked);
      if (result != FSResult::Ok) {
        Tell(result == FSResult::NoDevice       ? text::kUsedBlocksUnreadable
             : result == FSResult::NotSupported ? text::kUsedBlocksUnknown
                                                : text::kUsedBlocksFailed,
             VORX_MESSAGE_REPORT, VORX_BUTTON_OK);
        AddVisibleError(u"The used blocks of the disk cannot be found.");
        return false;
      }
      // Everything below builds on these bounds: `walked` within the range makes the outer loop
      // advance and end, and `used` cannot exceed the blocks walked.
      if (walked < first || walked > last || used > limit || used > walked - first + 1) {
        AddVisibleError(u"The disk answers used blocks that are not in the range asked for.");
        return false;
      }
      // One record for each run and one for the end.
      size = header_.Size() + kRunRecordSize * (runs + 1) + used * block_size_;
      const uint64_t taken = RoundUp(size, kDiscBlockSize);
      // A limit of 1 is accepted as it is, since `fixed_bytes` already allowed for its run and the
      // end record.
      if (taken <= room.left || limit == 1) break;
      // Lowers the limit by the excess in whole blocks, but not below 1: 4096 bytes too many with
      // blocks of 512 means 8 blocks fewer. The excess is above 0, so each pass asks for less and
      // the loop ends.
      limit -= std::min(limit - 1, (taken - room.left + block_size_ - 1) / block_size_);
    }
    const std::optional<uint32_t> length = ToSectors(used, block_size_);
    header_.piece_length = length.value_or(0);
    if (!AddPiece(first, walked, size)) return false;
    room.left -= std::min(room.left, RoundUp(size, kDiscBlockSize));
    // Free blocks that were walked are passed over too, so the next piece begins right behind
    // them.
    first = walked + 1;
  }
  CloseDisc();
  return true;
}

bool CSectorBySectorBackupCompilation::NamePieces() {
  const auto count = static_cast<uint32_t>(pieces_.size());
  // The names need the total, so they wait until all pieces are cut. Numbers start at 1.
  for (uint32_t i = 0; i < count; ++i) pieces_[i]->SetPieceName(i + 1, count);
  return true;
}

// Sizes what the first disc carries beside its pieces; the user hears of what is missing once the
// pieces are made.
uint64_t CSectorBySectorBackupCompilation::FindRestoreTools() {
  tools_.clear();
  missing_tools_.clear();
  // Not reported here; AddRestoreTools() refuses the backup later.
  if (tool_folder_.empty()) return 0;
  uint64_t bytes = 0;
  for (const char* name : kRestoreToolNames) {
    const std::u16string path = JoinPath(tool_folder_, FromUtf8(name));
    if (!CPortableFile(path, OpenMode::Read).Exists()) {
      missing_tools_.push_back(name);
      continue;
    }
    auto& tool = tools_.emplace_back(std::make_unique<CRestoreToolItem>(*this, name, path));
    // Each file takes whole disc blocks, so they are rounded up one by one and not as a sum.
    bytes += RoundUp(tool->GetDataLength(), kDiscBlockSize);
  }
  // Kept even if there is no such file, since PrepareBackup() names it when it asks the user
  // whether to go on.
  boot_image_path_ = JoinPath(tool_folder_, kBootImageName);
  return bytes + RoundUp(FileSize(boot_image_path_), kDiscBlockSize) + kBootCatalogBytes;
}

bool CSectorBySectorBackupCompilation::AddRestoreTools() {
  if (tool_folder_.empty()) {
    Tell(text::kNoToolFolder, VORX_MESSAGE_REPORT, VORX_BUTTON_OK);
    AddVisibleError(u"The backup finds no folder of the library, where its restore tool lies.");
    return false;
  }
  if (!discs_.empty()) {
    // Only the first disc gets the tool, behind its pieces. `tools_` keeps the ownership.
    for (const auto& tool : tools_) discs_.front().push_back(tool.get());
  }
  // A missing file is only reported, and the backup is made without it.
  for (const char* name : missing_tools_) {
    Tell(text::kRestoreToolMissing, VORX_MESSAGE_REPORT, VORX_BUTTON_OK, FromUtf8(name));
  }
  return true;
}

// ---- Discs

void CSectorBySectorBackupCompilation::SelectDisc() {
  // For a number without a disc the current items stay as they are, which is why NextDisc() and
  // SelectCopy() clear them first: past the last disc there are then none.
  if (static_cast<size_t>(current_disc_) < discs_.size()) current_items_ = discs_[current_disc_];
}

void CSectorBySectorBackupCompilation::NextDisc() {
  current_items_.clear();
  ++current_disc_;
  SelectDisc();
}

// The copies of the burning process are the discs of the backup, as PrepareBackup() sets the copy
// count to their number.
void CSectorBySectorBackupCompilation::SelectCopy(int32_t copy) {
  current_disc_ = copy;
  current_items_.clear();
  SelectDisc();
}

CISO9660Item* CSectorBySectorBackupCompilation::GetFirstDiscItem() {
  return current_items_.empty() ? nullptr : current_items_.front();
}

CISO9660Item* CSectorBySectorBackupCompilation::GetNextDiscItem(const CFileSystemItem* item) {
  const auto found = std::ranges::find(current_items_, item);
  // Null ends the walk that GetFirstDiscItem() began, and also answers an item that is not on the
  // current disc.
  if (found == current_items_.end() || std::next(found) == current_items_.end()) return nullptr;
  return *std::next(found);
}

// ---- Preparing the burn

bool CSectorBySectorBackupCompilation::PrepareBackup(BurnSettings* settings) {
  if (settings) settings->copy_count = GetDiscCount();
  for (const int32_t letter : drive_letters_) locker_.Lock(letter);  // what cannot be locked stays
  PrepareBootImage();
  // Without a boot image the discs can still be written, but only if the user agrees.
  if (!boot_image_ && Tell(text::kNoBootImage, VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON,
                           boot_image_path_) != VORX_BUTTON_GO_ON) {
    return false;
  }
  if (auto* lock = FindExtensionOf<IVorxBAExtDiskLock>(*source_)) {
    disk_locked_ = lock->Lock(1);
    // The user is asked about a failed lock on Windows NT only; elsewhere the backup goes on
    // without it.
    if (!disk_locked_ && IsWindowsNT() &&
        Tell(text::kDiskNotLocked, VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON) != VORX_BUTTON_GO_ON) {
      return false;
    }
  }
  if (settings) settings->verify = !to_hard_disk_;
  return true;
}

void CSectorBySectorBackupCompilation::PrepareBootImage() {
  // An image already loaded is kept, so that its changes are not made twice.
  if (boot_image_ || boot_image_path_.empty()) return;
  if (!CPortableFile(boot_image_path_, OpenMode::Read).Exists()) return;
  boot_image_ = std::make_unique<CDOSBootimagePFile>(boot_image_path_);
  if (boot_image_->GetError() != kFileOk) {
    // An image that cannot be used is dropped, so a pointer that is set means one that can be
    // booted from; PrepareBackup() and GetBootEntry() test just that.
    boot_image_.reset();
    return;
  }
  boot_image_->EnableStartProgram();
  // The text of the chosen language number is what goes into the image's settings.
  boot_image_->PatchConfigSysLanguage(LoadApiString(boot_locale_), /*from_locale=*/false);
}

std::u16string CSectorBySectorBackupCompilation::GetGeneratorLibraryName(const CTransferSettings*,
                                                                         CProgress*) {
  return kIsoGeneratorModule;
}

std::optional<CWriteProposal> CSectorBySectorBackupCompilation::GetWriteProposal() {
  // One session with a single data track, for whatever media the mask allows.
  return CWriteProposal{.media = GetMediumTypeMask(),
                        .incremental = IsIncrementalWrite(),
                        .sessions = {{.track_modes = {TRM_DATA_MODE1}}}};
}

bool CSectorBySectorBackupCompilation::PrepareRecorders(RecorderDrivers, CProgress* progress) {
  if (!to_hard_disk_) return true;
  // The whole backup is written here. False follows even when that went well, as no recorder is
  // needed; the outcome is in `written_to_hard_disk_`.
  written_to_hard_disk_ = WriteToHardDisk(progress);
  return false;
}

DiscCheckMode CSectorBySectorBackupCompilation::GetDiscCheckMode() {
  return to_hard_disk_ ? DiscCheckMode::None : DiscCheckMode::ByTransferRaw;
}

void CSectorBySectorBackupCompilation::PrepareItems(bool) {
  // Undoes the locks of PrepareBackup(), for the letters and then for the disk.
  for (const int32_t letter : drive_letters_) locker_.Unlock(letter);
  if (auto* lock = FindExtensionOf<IVorxBAExtDiskLock>(*source_); lock && disk_locked_) {
    // Counts as locked still if the unlocking fails.
    disk_locked_ = !lock->Lock(0);
  }
}

// ---- The file system

void CSectorBySectorBackupCompilation::FillVolumeDescriptor(VolumeDescriptorInfo& info) {
  // Fills the whole structure, so the dates have to be set after it. The creation date is the one
  // in the header of each piece; the modification date is the time of this call.
  info = backup_volume::PrimaryDescriptor();
  info.creation = created_;
  info.modification = CPortableTime::Now();
}

SupplementaryDescriptorInfo CSectorBySectorBackupCompilation::GetSupplementaryDescriptorInfo() {
  return backup_volume::JolietDescriptor();
}

std::optional<BootEntry> CSectorBySectorBackupCompilation::GetBootEntry() {
  // Without an image, or on any disc but the first, there is no boot catalog.
  if (!GetBootImageFile()) return std::nullopt;
  const iso9660::BootCatalog catalog{.validation = {.platform = 0, .id_text = kBootCatalogText},
                                     .initial = {.bootable = true,
                                                 .media_type = kFloppy1440,
                                                 .load_segment = backup_volume::kBootLoadSegment,
                                                 .sector_count = kBootSectorCount}};
  return catalog.Write();
}

PFile* CSectorBySectorBackupCompilation::GetBootImageFile() {
  // The image stays owned by this object; the caller gets only a pointer to it.
  return current_disc_ == 0 ? boot_image_.get() : nullptr;
}

}  // namespace vorx
