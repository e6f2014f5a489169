/*
 * Computes a gapless layout for a DVD-Video file set and patches the IFO and BUP address fields
 * that differ from it. DVDRealloc() runs one Reallocation, which builds the file table, places the
 * video manager and then the title sets in order, and matches the title search table against the
 * resulting starts. Differences are only queued on the way; copies are made and written after the
 * layout checks have passed. A failure is thrown as Failure and turned into the shared result,
 * which tracks the domain being worked on. Finish() then hands the copies over or drops them.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dvdvideo/files/video_ts_names.h"
#include "dvdvideo/realloc/domain_record.h"
#include "dvdvideo/realloc/dvd_patch.h"
#include "dvdvideo/realloc/realloc_log.h"
#include "formats/dvd/ifo_tables.h"
#include "foundation/bytes/endian.h"
#include "foundation/files/buffered_file.h"
#include "platform/system_error.h"
#include "platform/unicode.h"

namespace vorx::dvd_patch {
namespace {

using dvd::CellAddressTable;
using dvd::IfoKind;
using dvd::kSectorSize;
using dvd::TitleSearchTable;
using dvd::VmgiMat;
using dvd::VtsiMat;

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 19;
// With this bound a byte count fits in 32 bits, which the casts in Read() and PatchedCopy() rely
// on.
constexpr uint64_t kMaxFileBytes = 0x3FFFF800;  // 1 GiB less one sector
constexpr size_t kMaxResultName = 259;
constexpr char16_t kBadTitleSetNumber[] = u"Invalid VTSN in VMGI::TT_SRPT";
constexpr std::string_view kVideoRecordingProvider = "DVD-VR01";
constexpr uint32_t kCopyPiece = 1 << 16;

// Every failure of a run.
struct Failure {
  int32_t code;
  // Not always a file name: kBadTitleSetNumber is passed here too. When it is empty, the result's
  // file name flag is cleared.
  std::u16string name;
};

[[noreturn]] void Fail(int32_t code, std::u16string name = {}) {
  throw Failure{code, std::move(name)};
}

int32_t CodeOfFileError(FileError error) {
  switch (error) {
    case platform::kErrorAccessDenied:
    case platform::kErrorSharingViolation: return kAccessDenied;
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound: return kNoSuchFile;
    case platform::kErrorReadFault:
    case platform::kErrorInvalidParameter: return kReadFault;
    case platform::kErrorInvalidHandle: return kBadHandle;
    case platform::kErrorTooManyOpenFiles: return kTooManyOpenFiles;
    case platform::kErrorDiskFull: return kDiskFull;
    default: return kFileError;
  }
}

// What the caller reads after a run; one run at a time in a process.
Result& SharedResult() {
  static Result result;
  return result;
}

ReallocLog& SharedLog() {
  static ReallocLog log;
  return log;
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string LeafName(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string_view::npos) slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

struct Context {
  IDescription& description;
  IService& service;
  bool memory_mode;
};

// A source file the engine reads and, for an IFO or BUP, patches in a copy.
class SourceFile {
 public:
  SourceFile(Context& context, IFileItem& item) : context_(context), item_(item) {}
  // Runs on a throw as well, so a copy that was not handed over goes back to the service, which
  // must still exist then.
  ~SourceFile() { Discard(); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // The length that GetFileName answers with its NUL: 0 for no file, negative for a code.
  int32_t PathLength() { return item_.GetFileName(nullptr, 0); }

  // Asks for the length, then for the text, and fails when the second answer differs from the
  // first. The NUL is cut off and the path kept, so later calls, including those that name the
  // file in a failure, ask the item no more.
  const std::u16string& Path() {
    if (path_) return *path_;
    const int32_t length = PathLength();
    if (length < 0) Fail(length);
    if (length == 0) Fail(kNoPath);
    std::u16string path(static_cast<size_t>(length), u'\0');
    if (item_.GetFileName(path.data(), static_cast<uint32_t>(length)) != length) Fail(kFailed);
    path.resize(static_cast<size_t>(length - 1));
    return path_.emplace(std::move(path));
  }
  std::u16string Name() { return LeafName(Path()); }

  uint64_t Bytes() {
    if (!size_) {
      uint64_t size = 0;
      const FileError error = Stream().GetSize(&size);
      if (error != kFileOk) Fail(CodeOfFileError(error), Name());
      size_ = size;
    }
    return *size_;
  }

  // The file size rule of VOB, IFO and BUP files alike.
  uint32_t Sectors() {
    // The largest size allowed is 0x3FFFF800 bytes, or 524287 sectors of 2048; an empty file and
    // one that ends inside a sector are refused too.
    const uint64_t bytes = Bytes();
    if (bytes == 0 || bytes % kSectorSize != 0 || bytes > kMaxFileBytes) Fail(kBadSize, Name());
    return static_cast<uint32_t>(bytes / kSectorSize);
  }

  void CheckIdentifier(IfoKind kind) {
    if (!dvd::HasIdentifier(Read(0, 12), kind)) Fail(kBadIdentifier, Name());
  }

  // Exactly `count` bytes of the source, from `offset`.
  std::vector<uint8_t> Read(uint64_t offset, uint64_t count) {
    std::vector<uint8_t> bytes;
    // The offset is tested before the subtraction, which would wrap around for an offset past the
    // end.
    if (count > kMaxFileBytes || offset > Bytes() || count > Bytes() - offset) {
      Fail(kFileError, Name());
    }
    bytes.resize(static_cast<size_t>(count));
    PFile& stream = Stream();
    if (stream.Seek(SeekOrigin::Start, static_cast<int64_t>(offset)) != kFileOk ||
        (count > 0 && !stream.ReadExactly(bytes.data(), static_cast<uint32_t>(count)))) {
      const FileError error = stream.GetError();
      Fail(error == kFileOk ? kFileError : CodeOfFileError(error), Name());
    }
    return bytes;
  }
  // The bytes from `offset` on, as far as `count` reaches and the file does.
  std::vector<uint8_t> ReadUpTo(uint64_t offset, uint64_t count) {
    if (offset >= Bytes()) return {};
    return Read(offset, std::min(count, Bytes() - offset));
  }
  uint32_t ReadBe32(uint64_t offset) { return ReadBigEndian32(Read(offset, 4).data()); }

  void WriteBe32(uint64_t offset, uint32_t value) {
    // Only the copy changes. Read() keeps reading the source, so ReadBe32() answers the old value
    // even after a write.
    uint8_t* copy = PatchedCopy();
    if (offset + 4 > Bytes()) Fail(kFailed);
    WriteBigEndian32(copy + offset, value);
    modified_ = true;
  }

  // Hands a patched copy over, or drops it.
  void Finish(bool commit) {
    // A committed buffer leaves buffer_ before the receiver gets it, so Discard() finds nothing to
    // free. Without commit the buffer stays, and Discard() returns it to the service. The
    // modified_ flag is cleared, so a second call notifies nobody.
    if (modified_) {
      item_.NotifyModified(commit);
      if (commit) item_.SetPatchedBuffer(std::exchange(buffer_, nullptr));
      modified_ = false;
    }
    Discard();
  }

 private:
  PFile& Stream() {
    if (!stream_) {
      auto stream = std::make_unique<CWinPFile>(Path(), FileMode::Read);
      if (stream->GetError() != kFileOk) Fail(CodeOfFileError(stream->GetError()), Name());
      stream_ = std::move(stream);
    }
    return *stream_;
  }

  uint8_t* PatchedCopy() {
    if (buffer_) return buffer_;
    if (!context_.memory_mode) Fail(kFailed);
    const uint64_t size = Bytes();
    if (size > kMaxFileBytes) Fail(kBadSize, Name());
    uint8_t* buffer = nullptr;
    const int32_t answer = context_.service.AllocBuffer(&buffer, static_cast<uint32_t>(size));
    if (answer < 0) Fail(answer);
    // Stored before the copying starts: if Read() throws, Discard() can still free the buffer. A
    // file of 150000 bytes is copied in pieces of 65536, 65536 and 18928.
    buffer_ = buffer;
    for (uint64_t at = 0; at < size; at += kCopyPiece) {
      const std::vector<uint8_t> piece = Read(at, std::min<uint64_t>(kCopyPiece, size - at));
      std::ranges::copy(piece, buffer_ + at);
    }
    return buffer_;
  }

  void Discard() {
    if (buffer_) context_.service.FreeBuffer(std::exchange(buffer_, nullptr));
    stream_.reset();
  }

  Context& context_;
  IFileItem& item_;
  std::unique_ptr<PFile> stream_;
  uint8_t* buffer_ = nullptr;
  std::optional<std::u16string> path_;
  std::optional<uint64_t> size_;
  bool modified_ = false;
};

struct AddressChange {
  SourceFile* file;
  uint32_t offset;
  uint32_t old_value;
  uint32_t new_value;
  std::string name;
};

std::string ChangeValue(uint32_t value) {
  return value == 0 ? "{invalid}" : FormatReallocAddress(value);
}

class Reallocation {
 public:
  Reallocation(IDescription& description, IService& service, Result& result, ReallocLog& log)
      : context_{description, service, (description.GetFlags() & IDescription::kMemoryMode) != 0},
        result_(result),
        log_(log) {}

  void Run() {
    BuildFileTable();
    SetVideoManagerDomain();
    ReadVideoManagerHead();
    PlaceVideoManager();
    // The two counts can differ, so the loop covers the larger one and PlaceTitleSet() judges each
    // number. With 3 in the IFO and 2 in the description, title set 3 is taken as absent; with 2
    // and 3, number 3 fails the run.
    const uint32_t last = std::max<uint32_t>(title_set_count_, vts_count_);
    for (uint32_t n = 1; n <= last; ++n) PlaceTitleSet(n);
    SetVideoManagerDomain();
    PatchTitleSearchTable();
    result_.flags &= ~(Result::kDomainValid | Result::kTitleSetValid | Result::kVobValid);
    log_.PrintAllocationReport(records_, false);
    ApplyChanges();
    log_.PrintAllocationReport(records_, true);
  }

  void Finish(bool commit) {
    changes_.clear();
    for (auto& file : ifo_files_) {
      if (file) file->Finish(commit);
    }
    for (auto& file : bup_files_) {
      if (file) file->Finish(commit);
    }
  }

 private:
  // Step 2: an IFO and a BUP entry for each domain that has files.
  void BuildFileTable() {
    vts_count_ = context_.description.GetVTSCount();
    if (vts_count_ > kMaxTitleSets) Fail(kTooManyTitleSets);
    // Index 0 is the video manager and index n is title set n; an absent title set leaves null
    // entries. The vectors are not resized after this, and queued changes point to the files they
    // own.
    ifo_files_.resize(vts_count_ + 1);
    bup_files_.resize(vts_count_ + 1);
    SetVideoManagerDomain();
    IVideoManager& vmg = *context_.description.GetVMG();
    ifo_files_[0] = MakeEntry(*vmg.GetIFO(), Ascii("VIDEO_TS.IFO"));
    bup_files_[0] = MakeEntry(*vmg.GetBUP(), Ascii("VIDEO_TS.BUP"));
    for (uint32_t n = 1; n <= vts_count_; ++n) {
      SetTitleSetDomain(n);
      ITitleSet* set = context_.description.GetVTS(n - 1);
      if (!set || set->IsAbsent()) continue;
      ifo_files_[n] = MakeEntry(*set->GetIFO(), TitleSetIfoName(n));
      bup_files_[n] = MakeEntry(*set->GetBUP(), TitleSetBupName(n));
    }
  }

  std::unique_ptr<SourceFile> MakeEntry(IFileItem& item, std::u16string name) {
    auto file = std::make_unique<SourceFile>(context_, item);
    const int32_t length = file->PathLength();
    if (length < 0) Fail(length);
    if (length == 0) Fail(kMissingFile, std::move(name));
    return file;
  }

  // Step 3.
  void ReadVideoManagerHead() {
    SourceFile& ifo = *ifo_files_[0];
    ifo.CheckIdentifier(IfoKind::VideoManager);
    const std::vector<uint8_t> provider = ifo.Read(VmgiMat::kProviderAt, VmgiMat::kProviderSize);
    std::string_view text(reinterpret_cast<const char*>(provider.data()), provider.size());
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    // The constant is tested for beginning with the field's text, so "DVD-VR" sets the rule just
    // as "DVD-VR01" does.
    video_recording_rule_ = kVideoRecordingProvider.starts_with(text);
    // Reads the low byte of the big-endian 16-bit count, so the count is at most 255. The records
    // get one entry more, for the video manager at index 0.
    title_set_count_ = ifo.Read(VmgiMat::kTitleSetCountAt + 1, 1)[0];
    records_.assign(title_set_count_ + 1, {});
    records_[0].kind = DomainRecord::Kind::VideoManager;
    records_[0].start = {0, 0};
  }

  // Step 4.
  void PlaceVideoManager() {
    // For an IFO of 10 sectors, a menu of 200 and a BUP of 10, the IFO ends at sector 9, the menu
    // starts at 10, the video manager ends at 219 and disc_position_ becomes 220, where the first
    // title set with files starts.
    DomainRecord& record = records_[0];
    SourceFile& ifo = *ifo_files_[0];
    IVideoManager& vmg = *context_.description.GetVMG();
    const uint32_t ifo_sectors = ifo.Sectors();
    Change(0, VmgiMat::kLastIfoSectorAt, record.ifo_last, ifo_sectors - 1, "VMGI_MAT::VMGI_EA");
    uint64_t position = ifo_sectors;

    const uint32_t menu = ifo.ReadBe32(VmgiMat::kMenuVobsSectorAt);
    record.menu_start.old_value = menu;
    // The address in the IFO and the VOB in the folder must agree: a VOB without an address fails
    // the run, and so does an address without a VOB.
    if (menu == 0) {
      if (vmg.HasVOB()) Fail(kUnaddressedMenu, Ascii("VIDEO_TS.VOB"));
      record.menu_start.new_value = 0;
    } else {
      if (!vmg.HasVOB()) Fail(kMissingFile, Ascii("VIDEO_TS.VOB"));
      Change(0, VmgiMat::kMenuVobsSectorAt, record.menu_start, ifo_sectors,
             "VMGI_MAT::VMGM_VOBS_SA");
      record.menu_sectors =
          MeasureMenu(*vmg.GetVOB(), ifo, VmgiMat::kMenuCellTableAt, Ascii("VIDEO_TS.VOB"));
      position += record.menu_sectors;
    }
    SourceFile& bup = *bup_files_[0];
    bup.CheckIdentifier(IfoKind::VideoManager);
    position += bup.Sectors();
    Change(0, VmgiMat::kLastSectorAt, record.last, Sector(position - 1), "VMGI_MAT::VMG_EA");
    disc_position_ = position;
  }

  // Step 5.
  void PlaceTitleSet(uint32_t n) {
    SetTitleSetDomain(n);
    if (n <= title_set_count_) {
      records_[n].kind = DomainRecord::Kind::TitleSet;
      records_[n].title_set = static_cast<uint8_t>(n);
    }
    ITitleSet* set = n <= vts_count_ ? context_.description.GetVTS(n - 1) : nullptr;
    if (!set || set->IsAbsent()) {
      if (n > title_set_count_) Fail(kBadTitleSetTable, kBadTitleSetNumber);
      // An absent title set takes no room in the layout. Title search table entries that name it
      // are patched to this 0, which the log shows as {invalid}.
      records_[n].start.new_value = 0;
      return;
    }
    if (n > title_set_count_) Fail(kTitleSetBeyondCount);
    DomainRecord& record = records_[n];
    // This address counts from the start of the video manager, the others from the title set's own
    // start. Starting at 220 with an IFO of 20 sectors, no menu, title VOBs of 5000 and a BUP of
    // 20, the title VOBs begin at 20, the last sector is 5039 and the next title set starts at
    // 5260.
    record.start.new_value = Sector(disc_position_);
    if (!ifo_files_[n] || !bup_files_[n]) Fail(kFailed);
    SourceFile& ifo = *ifo_files_[n];

    ifo.CheckIdentifier(IfoKind::TitleSet);
    const uint32_t ifo_sectors = ifo.Sectors();
    Change(n, VtsiMat::kLastIfoSectorAt, record.ifo_last, ifo_sectors - 1, "VTSI_MAT::VTSI_EA");
    uint64_t position = ifo_sectors;

    const uint32_t menu = ifo.ReadBe32(VtsiMat::kMenuVobsSectorAt);
    record.menu_start.old_value = menu;
    if (menu == 0) {
      if (set->HasMenuVOB()) Fail(kUnaddressedMenu, TitleSetVobName(n, 0));
      record.menu_start.new_value = 0;
    } else {
      if (!set->HasMenuVOB()) Fail(kMissingFile, TitleSetVobName(n, 0));
      Change(n, VtsiMat::kMenuVobsSectorAt, record.menu_start, ifo_sectors,
             "VTSI_MAT::VTSM_VOBS_SA");
      record.menu_sectors =
          MeasureMenu(*set->GetMenuVOB(), ifo, VtsiMat::kMenuCellTableAt, TitleSetVobName(n, 0));
      position += record.menu_sectors;
    }
    Change(n, VtsiMat::kTitleVobsSectorAt, record.title_start, Sector(position),
           "VTSI_MAT::VTSTT_VOBS_SA");
    position += PlaceTitleVobs(n, *set, ifo, record);

    SourceFile& bup = *bup_files_[n];
    bup.CheckIdentifier(IfoKind::TitleSet);
    position += bup.Sectors();
    Change(n, VtsiMat::kLastSectorAt, record.last, Sector(position - 1), "VTSI_MAT::VTS_EA");
    disc_position_ += position;
  }

  // Step 5.7 and 5.8: answers the sectors of the title VOBs.
  uint64_t PlaceTitleVobs(uint32_t n, ITitleSet& set, SourceFile& ifo, DomainRecord& record) {
    const uint64_t cells = CellExtent(ifo, VtsiMat::kTitleCellTableAt);
    // Rounds up: one sector more than kMaxVobSectors already needs two VOBs. With too few present,
    // the first missing number, count + 1, is the one reported.
    const uint64_t needed = (cells + dvd::kMaxVobSectors - 1) / dvd::kMaxVobSectors;
    const uint32_t count = set.GetTitleVOBCount();
    if (count < needed) {
      SetTitleSetDomain(n, count + 1);
      Fail(kMissingFile, TitleSetVobName(n, count + 1));
    }
    uint64_t sum = 0;
    for (uint32_t k = 1; k <= count; ++k) {
      // Set before measuring, so that a failure in Measure() is reported with this VOB's number.
      SetTitleSetDomain(n, k);
      const uint32_t sectors = Measure(*set.GetTitleVOB(k - 1));
      sum += sectors;
      // Must come before the store, as title_sectors has nine entries.
      if (k > kMaxTitleVobs) Fail(kBadVobNumber);
      record.title_sectors[k - 1] = sectors;
    }
    // The title VOBs normally have to be exactly as long as the cells reach; under the video
    // recording rule they may be longer.
    const bool fits = video_recording_rule_ ? sum >= cells : sum == cells;
    if (!fits) {
      SetTitleSetDomain(n, Result::kAllTitleVobs);
      Fail(kSizeMismatch);
    }
    // Takes the VOB number back, so a later failure with the BUP is not put down to the last VOB.
    SetTitleSetDomain(n);
    return sum;
  }

  // Step 6.
  void PatchTitleSearchTable() {
    SourceFile& ifo = *ifo_files_[0];
    const uint32_t sector = ifo.ReadBe32(VmgiMat::kTitleSearchTableAt);
    if (sector == 0) Fail(kBadTitleSetTable, ifo.Name());
    const uint64_t table_at = uint64_t{sector} * kSectorSize;
    // The header is read first for the entry count, which gives the length of the whole table.
    const std::vector<uint8_t> head = ifo.Read(table_at, TitleSearchTable::kHeaderSize);
    const uint64_t count = ReadBigEndian16(head.data());
    const std::vector<uint8_t> bytes =
        ifo.Read(table_at, TitleSearchTable::kHeaderSize + count * TitleSearchTable::kEntrySize);
    const std::optional<TitleSearchTable> table = TitleSearchTable::Parse(bytes);
    if (!table) Fail(kFileError, ifo.Name());
    uint32_t t = 0;
    for (const TitleSearchTable::Title& title : table->titles) {
      ++t;
      if (title.title_set > title_set_count_) Fail(kBadTitleSetTable, kBadTitleSetNumber);
      DomainRecord& record = records_[title.title_set];
      // Several titles can lie in one title set. Each of their entries that differs gets its own
      // change, while the record keeps the old value of the last one.
      record.start.old_value = title.title_set_sector;
      if (title.title_set_sector == record.start.new_value) continue;
      char name[81];
      std::snprintf(name, sizeof(name), "TT_SRPT::TT_SRP#%u::VTS_SA {VTSN=%u, VTS_TTN=%u}", t,
                    unsigned{title.title_set}, unsigned{title.title_in_set});
      // The cast loses nothing: the entry was read from a file that Sectors() has already held to
      // less than 1 GiB.
      AddChange(0, static_cast<uint32_t>(table_at + title.sector_field_at), title.title_set_sector,
                record.start.new_value, name);
    }
  }

  // Step 7.
  void ApplyChanges() {
    log_.Write("\n" + std::string(80, '*') + "\nmodifications:\n" + std::string(80, '*') + "\n");
    for (const AddressChange& change : changes_) {
      change.file->WriteBe32(change.offset, change.new_value);
      log_.Print("patch: %s at RBP %u (%s), old: %s => new: %s\n",
                 ToUtf8(change.file->Name()).c_str(), change.offset, change.name.c_str(),
                 ChangeValue(change.old_value).c_str(), ChangeValue(change.new_value).c_str());
    }
    if (changes_.empty()) log_.Write("none\n");
    log_.Write(std::string(80, '-') + "\n\n");
  }

  uint32_t Measure(IFileItem& item) {
    // One VOB is open at a time.
    SourceFile vob(context_, item);
    return vob.Sectors();
  }

  uint32_t MeasureMenu(IFileItem& item, SourceFile& ifo, uint32_t table_field,
                       std::u16string name) {
    const uint32_t sectors = Measure(item);
    if (sectors != CellExtent(ifo, table_field)) Fail(kSizeMismatch, std::move(name));
    return sectors;
  }

  uint64_t CellExtent(SourceFile& ifo, uint32_t table_field) {
    const uint32_t sector = ifo.ReadBe32(table_field);
    if (sector == 0) Fail(kBadTitleSetTable, ifo.Name());
    const uint64_t table_at = uint64_t{sector} * kSectorSize;
    // The field holds the position of the table's last byte, counted from its start, so 63 means
    // 64 bytes. The sum is made in 64 bits, as 0xFFFFFFFF plus one would wrap to 0 in 32.
    const uint32_t last_byte = ifo.ReadBe32(table_at + 4);
    const std::optional<CellAddressTable> table =
        CellAddressTable::Parse(ifo.ReadUpTo(table_at, uint64_t{last_byte} + 1));
    if (!table) Fail(kFileError, ifo.Name());
    return table->Extent();
  }

  static uint32_t Sector(uint64_t sector) {
    if (sector > UINT32_MAX) Fail(kBadSize);
    return static_cast<uint32_t>(sector);
  }

  void Change(uint32_t domain, uint32_t offset, AddressPair& pair, uint32_t new_value,
              const char* name) {
    SourceFile& ifo = *ifo_files_[domain];
    pair.old_value = ifo.ReadBe32(offset);
    pair.new_value = new_value;
    AddChange(domain, offset, pair.old_value, new_value, name);
  }

  // The BUP is a byte copy of the IFO, so the same offset serves both.
  void AddChange(uint32_t domain, uint32_t offset, uint32_t old_value, uint32_t new_value,
                 std::string name) {
    if (old_value == new_value) return;
    changes_.push_back({ifo_files_[domain].get(), offset, old_value, new_value, name});
    changes_.push_back({bup_files_[domain].get(), offset, old_value, new_value, std::move(name)});
  }

  void SetVideoManagerDomain() {
    result_.flags =
        (result_.flags & ~(Result::kTitleSetValid | Result::kVobValid)) | Result::kDomainValid;
    result_.domain = Result::Domain::VideoManager;
  }

  void SetTitleSetDomain(uint32_t n, uint32_t vob = 0) {
    // Clears the title set and VOB flags left by the step before; those that apply to n and vob
    // are then set again. A vob of 0 leaves the VOB flag off.
    SetVideoManagerDomain();
    result_.domain = Result::Domain::TitleSet;
    result_.title_set = static_cast<uint8_t>(n);
    if (n != 0) result_.flags |= Result::kTitleSetValid;
    result_.vob = static_cast<uint8_t>(vob);
    if (vob != 0) result_.flags |= Result::kVobValid;
  }

  // Declared before the file vectors and so destroyed after them: the SourceFile destructors still
  // use it through a reference.
  Context context_;
  Result& result_;
  ReallocLog& log_;
  uint32_t vts_count_ = 0;
  uint32_t title_set_count_ = 0;
  bool video_recording_rule_ = false;
  uint64_t disc_position_ = 0;
  std::vector<std::unique_ptr<SourceFile>> ifo_files_;
  std::vector<std::unique_ptr<SourceFile>> bup_files_;
  std::vector<DomainRecord> records_;
  std::vector<AddressChange> changes_;
};

void SetResultName(Result& result, std::u16string_view name) {
  result.file_name = std::u16string(name.substr(0, kMaxResultName));
  result.flags =
      name.empty() ? result.flags & ~Result::kFileNameValid : result.flags | Result::kFileNameValid;
}

}  // namespace

int32_t DVDRealloc(IDescription& description, IService& service) {
  Result& result = SharedResult();
  ReallocLog& log = SharedLog();
  // Clearing the flags is enough to void the name and numbers of the run before, which stay in the
  // block until they are overwritten.
  result.flags = 0;
  result.code = kOk;
  log.OpenFromEnvironment();
  log.Print("BEGIN DVDRealloc\n\nVersion: %d.%02d\n", kVersionMajor, kVersionMinor);
  // Declared outside the try block, so that Finish() can be reached after a failure; it stays
  // empty when the constructor throws. The object is built in place, since its files refer to its
  // context_.
  std::optional<Reallocation> run;
  try {
    run.emplace(description, service, result, log);
    log.Print("Flags: %#x\n", description.GetFlags());
    run->Run();
  } catch (const Failure& failure) {
    result.code = failure.code;
    SetResultName(result, failure.name);
  } catch (...) {
    result.code = kFailed;
  }
  log.PrintResult(result);
  try {
    // Called after a failed run too, to drop the copies. An exception here becomes kFailed only
    // when the run had succeeded; otherwise the first code stands.
    if (run) run->Finish(result.code == kOk);
  } catch (...) {
    if (result.code == kOk) result.code = kFailed;
  }
  log.Write("\nEND DVDRealloc\n");
  log.Close();
  return result.code;
}

Result DVDReallocGetResult() { return SharedResult(); }

}  // namespace vorx::dvd_patch
