/*
 * Tests the VIDEO_TS folder of a compilation and then runs the engine that corrects its address
 * fields. CDVDVideoCompilation::Check drives the local Check class, whose Run goes from the cheap
 * tests to the costly ones: the folder must exist, FileSetTests must find the set complete,
 * CDVDPatchDescription must be built without new errors, and only then does DVDRealloc start.
 * Failures are added to the error list where they are found and come back as an Outcome, which
 * becomes the final phase and the return value.
 */
#include "dvdvideo/check/dvd_video_compilation.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "compilation/items/iso_items_tree.h"
#include "contracts/progress.h"
#include "dvdvideo/check/reallocation_error.h"
#include "dvdvideo/files/video_ts_names.h"
#include "dvdvideo/patch/patch_description.h"
#include "dvdvideo/patch/patched_item.h"
#include "platform/format.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

using dvd_patch::Result;

constexpr int32_t kNoContent = 3;
constexpr int32_t kNoVideoTs = 4;
constexpr int32_t kFilesDiffer = 5;
constexpr int32_t kTitleVobsCodeShift = 100;
constexpr uint32_t kComparePiece = 1 << 16;

// How a check ended, before its final phase.
enum class Outcome { Patched, Unchanged, FileSetInvalid, Failed };

// An item that an earlier check has replaced is read through to its source, so that a repeated
// check compares the files as they were before patching.
std::unique_ptr<PFile> OpenOriginalContent(CBaseIsoItemInfo& item) {
  if (auto* patched = dynamic_cast<CPatchedIsoListEntry*>(&item)) {
    return patched->OpenSourceContent();
  }
  return item.OpenContentFile();
}

bool SameContent(CBaseIsoItemInfo& a, CBaseIsoItemInfo& b) {
  const uint64_t size = a.GetSize();
  if (size != b.GetSize()) return false;
  if (size == UINT64_MAX) return true;
  const std::unique_ptr<PFile> first = OpenOriginalContent(a);
  const std::unique_ptr<PFile> second = OpenOriginalContent(b);
  if (!first || !second || first->GetError() != kFileOk || second->GetError() != kFileOk) {
    return false;
  }
  std::vector<uint8_t> one(kComparePiece);
  std::vector<uint8_t> other(kComparePiece);
  // Compares piece by piece to keep memory small: 150000 bytes are read as 65536, 65536 and 18928.
  // A failed or short read counts as a difference, and the piece size keeps the last comparison
  // off the stale rest of the buffers.
  for (uint64_t left = size; left > 0;) {
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(left, kComparePiece));
    if (!first->ReadExactly(one.data(), piece) || !second->ReadExactly(other.data(), piece) ||
        !std::equal(one.begin(), one.begin() + piece, other.begin())) {
      return false;
    }
    left -= piece;
  }
  return true;
}

std::u16string Format(const char16_t* format, uint32_t title_set, uint32_t vob,
                      std::u16string_view extension = {}) {
  return FormatStringW(format, title_set, vob, extension);
}

// A failure in a title set names one of its files by number. The IFO is named for those codes
// that concern it, and wherever the engine found its fault in the IFO or the BUP.
std::u16string_view ExtensionToName(const Result& result) {
  if (result.code == dvd_patch::kNoSuchFile || result.code == dvd_patch::kTitleSetBeyondCount) {
    return u"IFO";
  }
  if (result.flags & Result::kFileNameValid) {
    const std::u16string_view name = result.file_name;
    // A name shorter than three characters is taken whole; otherwise size() - 3 would wrap and
    // substr would throw.
    const std::u16string_view extension = name.substr(name.size() < 3 ? 0 : name.size() - 3);
    if (EqualsNoCase(extension, u"IFO")) return u"IFO";
    if (EqualsNoCase(extension, u"BUP")) return u"BUP";
  }
  return u"VOB";
}

// The error entry of a failed run, named as the domain of the failure suggests.
CDVDReallocationError EntryOfFailedRun(const Result& result) {
  const std::u16string file =
      result.flags & Result::kFileNameValid ? result.file_name : std::u16string();
  if (!(result.flags & Result::kDomainValid)) return {__LINE__, result.code};
  if (result.domain == Result::Domain::VideoManager) {
    return {__LINE__, result.code, file, kVideoManagerIfo};
  }
  const uint32_t n = result.title_set;
  // Without a valid VOB number 0 takes its place, so a failure in title set 3 names VTS_03_0 with
  // the extension found by ExtensionToName.
  const uint32_t vob = result.flags & Result::kVobValid ? result.vob : 0;
  // The mismatch concerns the title VOBs together, so no single one is named: the entry has a code
  // of its own, lower by the shift, and the title set's IFO.
  if (result.code == dvd_patch::kSizeMismatch && result.flags & Result::kVobValid &&
      result.vob == Result::kAllTitleVobs) {
    return {__LINE__, result.code - kTitleVobsCodeShift, TitleSetIfoName(n)};
  }
  if (result.code == dvd_patch::kSizeMismatch) {
    return {__LINE__, result.code, file, Format(u"VTS_%02d_%1d.IFO", n, vob)};
  }
  return {__LINE__, result.code, Format(u"VTS_%02d_%1d.%s", n, vob, ExtensionToName(result))};
}

// Collects all faults of the file set instead of stopping at the first. It keeps a reference to
// the folder, which must outlive it.
class FileSetTests {
 public:
  explicit FileSetTests(const VideoTsFolder& folder) : folder_(folder) {}

  // Every test runs, and each failure adds its entry.
  bool Run() {
    // Both calls are made before the results are combined; joined by && in one condition, a
    // missing IFO would hide a missing BUP.
    const bool ifo = Exists(kVideoManagerIfo);
    const bool bup = Exists(kVideoManagerBup);
    if (ifo && bup) Identical(kVideoManagerIfo, kVideoManagerBup);
    for (uint32_t n = 1; n <= kMaxTitleSets; ++n) {
      // Contains asks silently and Exists reports: a title set may be absent, but one with an IFO
      // must have its BUP.
      if (folder_.Contains(TitleSetIfoName(n)) && Exists(TitleSetBupName(n))) {
        Identical(TitleSetIfoName(n), TitleSetBupName(n));
      }
    }
    for (uint32_t n = 1; n <= kMaxTitleSets; ++n) CheckVobNumbers(n);
    return valid_;
  }

 private:
  bool Exists(std::u16string_view name) {
    if (folder_.Contains(name)) return true;
    ERRAdd(CDVDReallocationError(__LINE__, dvd_patch::kMissingFile, name));
    valid_ = false;
    return false;
  }

  // Files that cannot be opened or read are reported as differing too, since SameContent does not
  // tell these cases apart.
  void Identical(std::u16string_view ifo, std::u16string_view bup) {
    CBaseIsoItemInfo* a = folder_.Find(ifo);
    CBaseIsoItemInfo* b = folder_.Find(bup);
    if (a && b && SameContent(*a, *b)) return;
    ERRAdd(CDVDReallocationError(__LINE__, kFilesDiffer, ifo, bup));
    valid_ = false;
  }

  // Finds the highest VOB and then requires all those below it. With VOBs 1, 2 and 4 the highest
  // is 4, and 3 is reported as missing; a title set without VOBs reports nothing.
  void CheckVobNumbers(uint32_t n) {
    uint32_t highest = 0;
    for (uint32_t k = kMaxTitleVobs; k >= 1 && highest == 0; --k) {
      if (folder_.Contains(TitleSetVobName(n, k))) highest = k;
    }
    for (uint32_t k = 1; k < highest; ++k) Exists(TitleSetVobName(n, k));
  }

  const VideoTsFolder& folder_;
  bool valid_ = true;
};

class Check {
 public:
  Check(CUDFCompilationImpl& compilation, CProgress* progress)
      : compilation_(compilation), progress_(progress) {}

  Outcome Run() {
    CBaseIsoItemInfo* root = compilation_.GetRootItem();
    if (!root) return Fail(kNoContent);
    CBaseIsoItemInfo* folder_item = CIsoItemsTree::FindChild(kVideoTsFolder, NameKind::Own, root);
    if (!folder_item || !folder_item->IsDirectory()) return Fail(kNoVideoTs);
    const VideoTsFolder folder(*folder_item);
    if (!FileSetTests(folder).Run()) return Outcome::FileSetInvalid;

    // Declared before the description that is built on it, and so destroyed after it.
    CDVDPatchService service;
    std::optional<CDVDPatchDescription> description;
    {
      // The description has no return value to test, so its failure shows as new entries in the
      // error list. The mark must therefore be set before the description is built.
      const ErrorMark mark;
      description.emplace(folder, service);
      if (mark.HasNewEntries()) return Outcome::FileSetInvalid;
    }
    SetPhase(BurnPhase::DvdVideoReallocationStarted);
    if (dvd_patch::DVDRealloc(*description, service) != dvd_patch::kOk) {
      ERRAdd(EntryOfFailedRun(dvd_patch::DVDReallocGetResult()));
      return Outcome::Failed;
    }
    // The engine can finish with kOk although a patched file did not get its place in the
    // compilation; the service counts those.
    if (service.failed_replacements() > 0) {
      ERRAdd(CDVDReallocationError(__LINE__, dvd_patch::kFailed));
      return Outcome::Failed;
    }
    return service.patched_files() > 0 ? Outcome::Patched : Outcome::Unchanged;
  }

  void SetPhase(BurnPhase phase) {
    if (progress_) progress_->SetPhase(phase);
  }

 private:
  static Outcome Fail(int32_t code) {
    ERRAdd(CDVDReallocationError(__LINE__, code));
    return Outcome::Failed;
  }

  CUDFCompilationImpl& compilation_;
  CProgress* progress_;
};

BurnPhase FinalPhase(Outcome outcome) {
  switch (outcome) {
    case Outcome::Patched: return BurnPhase::DvdVideoFilesPatched;
    case Outcome::Unchanged: return BurnPhase::DvdVideoFilesUnchanged;
    case Outcome::FileSetInvalid: return BurnPhase::DvdVideoFileSetInvalid;
    default: return BurnPhase::DvdVideoReallocationFailed;
  }
}

}  // namespace

bool CDVDVideoCompilation::Check(CProgress* progress) {
  // The keyword `class` is needed because inside this method the plain name means the method
  // itself.
  class Check check(compilation_, progress);
  const Outcome outcome = check.Run();
  // Run leaves the final phase to this line, so its early returns report one as well.
  check.SetPhase(FinalPhase(outcome));
  return outcome == Outcome::Patched || outcome == Outcome::Unchanged;
}

}  // namespace vorx
