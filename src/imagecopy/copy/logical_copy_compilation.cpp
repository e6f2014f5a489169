/*
 * Rebuilds the UDF volume of a source disc or image as a new compilation whose files are read from
 * the source's own blocks. Asking for the generator name does the work: it opens the last
 * session's file system, imports the preferred volume, makes new names and then answers the UDF
 * generator. An empty answer means that the source cannot be copied this way. The file items share
 * one block reader, which the compilation owns and which has to outlive them.
 */
#include "imagecopy/copy/logical_copy_compilation.h"

#include <array>
#include <utility>

#include "compilation/names/item_names.h"
#include "contracts/drive/drive_driver.h"
#include "contracts/module_names.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/preferred_volume.h"
#include "imagecopy/image/data_reader.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

using PartitionKind = IVorxFSVolumeExtUDF::PartitionKind;

constexpr std::u16string_view kContentName = u"theFilename";

struct RecordedRevision {
  uint32_t recorded;
  UdfRevision revision;
};
// The upper 16 bits hold the major number and the lower ones the minor, written in hexadecimal
// digits: 0x20050 is 2.50. The lookup wants an exact match, so a value in between finds no
// revision.
constexpr std::array<RecordedRevision, 6> kRecordedRevisions = {{
    {0x10002, UdfRevision::V102},
    {0x10050, UdfRevision::V150},
    {0x20001, UdfRevision::V201},
    {0x20000, UdfRevision::V200},
    {0x20050, UdfRevision::V250},
    {0x20060, UdfRevision::V260},
}};

UdfPartitionType PartitionTypeOf(const IVorxFSVolumeExtUDF& udf) {
  // Stands for the answer when the query fails, too. Partition 0 alone is asked, and a kind that
  // the switch does not name also becomes Physical.
  PartitionKind kind = PartitionKind::Physical;
  uint32_t access = 0;
  if (udf.GetPartitionRecord(0, &kind, &access) != FSResult::Ok) return UdfPartitionType::Physical;
  switch (kind) {
    case PartitionKind::Virtual: return UdfPartitionType::Virtual;
    case PartitionKind::Sparable: return UdfPartitionType::Sparable;
    default: return UdfPartitionType::Physical;
  }
}

// A rewritable source gives a copy that is closed; another leaves room for more sessions.
MultisessionType MultisessionTypeFor(CDRDriver& source) {
  // A failed query counts as no flags, so a source that cannot be asked is treated as not
  // rewritable and gets Start.
  int32_t flags = 0;
  if (source.QueryProperty(DriveProperty::DiscFlags, &flags) != DriveError::Ok) flags = 0;
  return (flags & disc_flag::kRewritable) ? MultisessionType::None : MultisessionType::Start;
}

// The imported items are written anew, under names made for the copy.
class PrepareCopiedItem final : public CBaseIsoItemInfo::UnaryOperation {
 public:
  bool Apply(CBaseIsoItemInfo&, CBaseIsoItemInfo& item) override {
    item.SetMsType(MultisessionState::New);
    item.SetIsoName(u"");
    item.SetJolietName(u"");
    return true;
  }
};

// The session whose file system is copied: the last.
int32_t LastSessionIndex(const std::unique_ptr<CTrackInfo>& disc) {
  // Sessions are indexed from 0, so a disc with three gives 2. Missing disc information gives 0,
  // the first session.
  return disc && disc->GetSessionCount() > 0 ? disc->GetSessionCount() - 1 : 0;
}

}  // namespace

std::optional<UdfRevision> RevisionOfRecorded(uint32_t recorded) {
  for (const auto& [spelling, revision] : kRecordedRevisions) {
    if (spelling == recorded) return revision;
  }
  return std::nullopt;
}

CLogicalCopyFileItem::CLogicalCopyFileItem(IsoItemOwner* owner, IVorxFileSystemEntry& entry,
                                           uint32_t partition_start, IBlockReader& reader)
    : CBaseIsoItemInfo(owner, entry), reader_(reader) {
  SetEntryKind(EntryKind::New);
  uint64_t held = 0;
  if (const auto* extents = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(entry)) {
    for (uint32_t i = 0, count = extents->GetExtentCount(); i < count; ++i) {
      VorxUDFDataExtent extent{};
      // An extent that cannot be read, a hole or data inside the file entry has no blocks to
      // read; the sum below then tells that the file cannot be copied from its extents.
      if (extents->GetExtent(i, &extent) != FSResult::Ok || extent.flags != 0) continue;
      // Extents count from the start of the partition, but the reader counts from the start of the
      // source: block 100 in a partition that starts at 288 is block 388.
      fragments_.push_back(
          {static_cast<uint32_t>(extent.first_block + partition_start), extent.length});
      held += extent.length;
    }
  }
  // Lengths are in bytes. A file of 5000 bytes with 4096 in a readable extent and the rest in a
  // hole holds 4096, so it is incomplete. Without the extents extension the sum is 0, and then an
  // empty file alone is complete.
  complete_ = held == entry.GetSize();
  // RemoveExtension takes one extension at a time, hence the loop. The extents tell where the file
  // lies on the source, which does not hold for the copy.
  while (RemoveExtension(FindExtension(VorxFSExtensionsType::UDFFileDataExtents))) {
  }
}

// An empty file has no source: a file over no fragment reports an error from the start, as it
// lies at its end.
std::unique_ptr<PFile> CLogicalCopyFileItem::OpenContentFile() {
  if (fragments_.empty()) return nullptr;
  return std::make_unique<CFragmentedReadOnlyPFile>(reader_, std::u16string(kContentName),
                                                    fragments_);
}

CLogicalCopyCompilation::CLogicalCopyCompilation(CDRDriver& source)
    : reader_(std::make_unique<CDriveBlockReader>(source)), source_(&source) {
  SetMultisessionType(MultisessionTypeFor(source));
}

CLogicalCopyCompilation::CLogicalCopyCompilation(IDataReader& source, bool closed)
    : reader_(std::make_unique<CDataBlockReader>(source)), data_source_(&source) {
  SetMultisessionType(closed ? MultisessionType::None : MultisessionType::Start);
}

// The items read through the block reader, so they go first.
CLogicalCopyCompilation::~CLogicalCopyCompilation() { InstallFirstTree(); }

// The partition start has to be known by now, since the file item adds it to its extents. An
// incomplete file is still returned; it sets the flag by which ImportVolume refuses the whole
// volume at the end.
std::unique_ptr<CBaseIsoItemInfo> CLogicalCopyCompilation::MakeItemFromEntry(
    IVorxFileSystemEntry& entry) {
  if (entry.IsDirectory()) return std::make_unique<CBaseIsoItemInfo>(this, entry);
  auto file = std::make_unique<CLogicalCopyFileItem>(this, entry, partition_start_, *reader_);
  if (!file->IsComplete()) incomplete_file_ = true;
  return file;
}

void CLogicalCopyCompilation::TakeUdfSettings(IVorxFileSystemVolume& volume) {
  settings().file_system = FileSystemKind::Udf;
  settings().udf_mode = UdfMode::Manual;
  if (const auto* udf2 = FindExtensionOf<IVorxFSVolumeExtUDF2>(volume)) {
    // The 0 stays when the revision cannot be read and matches no entry of the table, so the
    // revision setting is then left as it was.
    uint32_t recorded = 0;
    udf2->GetRevision(&recorded);
    if (const auto revision = RevisionOfRecorded(recorded)) settings().udf_revision = *revision;
  }
}

bool CLogicalCopyCompilation::ImportVolume(IVorxFileSystemVolume& volume) {
  const auto* udf = FindExtensionOf<IVorxFSVolumeExtUDF>(volume);
  if (!udf) return false;  // only a UDF volume is copied by its files
  if (const char16_t* name = volume.GetName(); name && *name) {
    SetIsoVolumeName(name);
    SetJolietVolumeName(name);
    SetUDFVolumeName(name);
  }
  // Has to come before the entries are added, because MakeItemFromEntry uses the start. A failure
  // from here on returns false but does not undo the names set above.
  uint64_t start = 0;
  if (udf->GetPartitionStart(&start) != FSResult::Ok) return false;
  partition_start_ = static_cast<uint32_t>(start);
  SetUDFPartitionType(PartitionTypeOf(*udf));
  TakeUdfSettings(volume);

  const VorxPtr<IVorxFileSystemEntry> root(volume.GetRootEntry());
  // Cleared for each import, so that an incomplete file in an earlier volume does not refuse this
  // one.
  incomplete_file_ = false;
  const bool imported = root && GetRootItem()->AddEntriesFromFileSystemDirectory(*root);
  PrepareCopiedItem prepare;
  GetRootItem()->ForEachDescendant(prepare);
  return imported && !incomplete_file_;
}

VorxPtr<IVorxMediumDriver> CLogicalCopyCompilation::OpenSourceFileSystem() {
  // The two constructors set either the drive or the image reader, and the one that is set decides
  // how the file system is opened.
  if (source_) {
    return OpenDriveFileSystemPreferUdf(source_, LastSessionIndex(source_->GetDiscInfo(false)));
  }
  if (!data_source_) return nullptr;
  const int32_t index = LastSessionIndex(data_source_->GetSessionInfo(false));
  return OpenFileSystemPreferUdf(
      VorxPtr<IVorxFileSystemBlockAccess>(new CDataReaderBlockAccess(*data_source_)), index);
}

std::u16string CLogicalCopyCompilation::GetGeneratorLibraryName(const CTransferSettings*,
                                                                CProgress* progress) {
  const VorxPtr<IVorxMediumDriver> file_system = OpenSourceFileSystem();
  if (!file_system) return {};
  const VorxPtr<IVorxFileSystemVolume> volume = SelectPreferredVolume(*file_system);
  if (!volume || !ImportVolume(*volume)) return {};
  HarvestFileItems();
  // The names are made after the import, which has emptied those taken from the source. If either
  // walk returns false, the answer is empty, as for a source that cannot be copied.
  CMakeIsoNames iso_names(progress);
  CMakeJolietNames long_names(progress);
  if (!GetRootItem()->ForEachDescendant(iso_names) ||
      !GetRootItem()->ForEachDescendant(long_names)) {
    return {};
  }
  return std::u16string(kUdfGeneratorModule);
}

}  // namespace vorx
