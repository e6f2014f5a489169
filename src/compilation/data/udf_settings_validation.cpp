/*
 * Picks a row of rules by the media that a compilation allows, then corrects or judges the
 * compilation's UDF partition type and revision by that row. Both entry points start with
 * Assess(), which joins the rules, the compilation and the medium in a Situation.
 * CorrectUDFSettings() resolves new values, stores them and logs the change, while
 * ValidateUDFSettings() changes nothing and looks for a warning only when there is no error. A
 * Situation refers to the live compilation, so what Current() answers changes once a correction is
 * stored.
 */
#include "compilation/data/udf_settings_validation.h"

#include <bit>
#include <sstream>

#include "compilation/data/udf_compilation.h"
#include "platform/code_page.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using Media = DISC_MEDIA_TYPE;
using Severity = UDFValidationResult::Severity;

struct UdfChoice {
  UdfPartitionType partition;
  UdfRevision revision;

  bool operator==(const UdfChoice&) const = default;
};

// How the rules differ between the families of media.
struct Validator {
  std::string_view name;
  Media chosen_by;   // any of these in the compilation's mask
  Media family;      // a medium must lie within these
  Media rewritable;  // a virtual partition wastes these
  // When true, a manual revision that is not chosen becomes 1.02. When false it stays unchosen,
  // and validation then reports IllegalParameters.
  bool resolves_manual_revision;
  // Stored by the correction as it stands when the medium is not of the family, whatever the UDF
  // mode. It may leave a value unchosen, as the DVD and CD rows do.
  UdfChoice outside_family;
};

// In the order of preference.
constexpr Validator kValidators[] = {
    {"CUDFSettingsValidatorBD",
     Media::BD_ANY,
     Media::BD,
     Media::BD_RE | Media::BD_RE_DL,
     false,
     {UdfPartitionType::Physical, UdfRevision::V102}},
    {"CUDFSettingsValidatorHDDVD",
     Media::HD_DVD_ANY,
     Media::HD_DVD,
     Media::HD_DVD_RAM,
     false,
     {UdfPartitionType::Physical, UdfRevision::V102}},
    {"CUDFSettingsValidatorDVD",
     Media::DVD_ANY,
     Media::DVD_ANY,
     Media::DVD_P_RW | Media::DVD_RAM,
     true,
     {UdfPartitionType::NotChosen, UdfRevision::V102}},
    {"CUDFSettingsValidatorCD",
     Media::CD,
     Media::CD,
     Media::NONE,
     true,
     {UdfPartitionType::Physical, UdfRevision::NotChosen}},
};

// One compilation facing one disc.
struct Situation {
  // Both references must outlive the Situation; `data` is the compilation itself and not a
  // snapshot.
  const Validator& validator;
  CUDFCompilationImpl& data;
  Media medium;

  // Every medium in the set must belong to the family, so a mask that mixes families fails.
  bool IsOfFamily() const { return HasAll(validator.family, medium); }
  bool IsOneOf(Media media) const {
    // Exactly one medium must be known. If the whole mask stands in for the disc and has several
    // bits, the answer is false even when all of them are in `media`.
    return std::has_single_bit(ToNumber(medium)) && HasAny(media, medium);
  }
  bool HasSessions() const { return data.GetMultisessionType() != MultisessionType::None; }
  UdfChoice Current() const { return {data.GetUDFPartitionType(), data.GetUDFRevision()}; }
};

std::optional<Situation> Assess(Media in_drive, CCompilation& compilation) {
  CUDFCompilationImpl* const data = FindUDFCompilation(compilation);
  if (data == nullptr) return std::nullopt;
  const Media mask = compilation.GetMediumTypeMask();
  // The first matching row wins, so a mask that allows both Blu-ray and DVD gets the Blu-ray
  // rules, whichever disc is in the drive.
  for (const Validator& validator : kValidators) {
    if (HasAny(mask, validator.chosen_by)) {
      // A disc that the mask does not allow is ignored, and the whole mask is judged instead.
      // Either way `medium` has at least one bit.
      return Situation{validator, *data, HasAny(mask, in_drive) ? mask & in_drive : mask};
    }
  }
  return std::nullopt;
}

// Only manual mode keeps a chosen type; the other modes get a physical partition.
UdfPartitionType ResolvePartitionType(const Situation& situation) {
  const UdfPartitionType given = situation.Current().partition;
  const bool chosen =
      situation.data.GetUDFMode() == UdfMode::Manual && given != UdfPartitionType::NotChosen;
  return chosen ? given : UdfPartitionType::Physical;
}

// Manual mode keeps the given revision. Automatic mode without sessions, and any other mode, gives
// 1.02. Automatic with sessions gives 2.60 on BD-R; elsewhere a continued disc keeps its revision,
// so 2.01 on a DVD+R stays 2.01, while a newly started one gets 1.02.
UdfRevision ResolveRevision(const Situation& situation, bool avoid_pseudo_overwrite) {
  const UdfRevision given = situation.Current().revision;
  const UdfRevision resolved = given == UdfRevision::NotChosen ? UdfRevision::V102 : given;
  const UdfMode mode = situation.data.GetUDFMode();
  if (mode == UdfMode::Manual) {
    return situation.validator.resolves_manual_revision ? resolved : given;
  }
  if (mode != UdfMode::Automatic || !situation.HasSessions()) return UdfRevision::V102;
  if (situation.IsOneOf(Media::BD_R | Media::BD_R_DL) && !avoid_pseudo_overwrite) {
    return UdfRevision::V260;
  }
  // A BD-R also arrives here when pseudo-overwrite is to be avoided, and then follows the same
  // rule as other media. HD DVD-R gets 1.02 even when continued.
  const bool continued = situation.data.GetMultisessionType() == MultisessionType::Continue;
  return continued && !situation.IsOneOf(Media::HD_DVD_R) ? resolved : UdfRevision::V102;
}

void LogCorrection(const Situation& situation, UdfChoice before) {
  // Reads the stored settings, so the call must come after the correction, with the old pair
  // passed in.
  const UdfChoice after = situation.Current();
  std::ostringstream text;
  text << "FS Settings: using validator '" << situation.validator.name << "'\n"
       << "ParamMode = '" << GetUDFModeName(situation.data.GetUDFMode())
       << "', changing UDF partition type from '" << GetUDFPartitionTypeName(before.partition)
       << "' to '" << GetUDFPartitionTypeName(after.partition) << "'\n"
       << "Changing UDF revision from '" << GetUDFRevisionName(before.revision) << "' to '"
       << GetUDFRevisionName(after.revision) << "'\n";
  AddTextError(ConvertToWide(text.str()), u"FilesystemSettingsValidator", 144);
}

UdfProblem FindError(const Situation& situation) {
  const auto [partition, revision] = situation.Current();
  // Unchosen values are ruled out first, so the later tests, and FindWarning() after them, deal
  // with real choices only.
  if (!situation.IsOfFamily() || partition == UdfPartitionType::NotChosen ||
      revision == UdfRevision::NotChosen) {
    return UdfProblem::IllegalParameters;
  }
  if (situation.HasSessions() && partition == UdfPartitionType::Sparable) {
    return UdfProblem::SparableWithSessions;
  }
  // A virtual partition with revision 1.02, for example, ends here, while the same partition with
  // 1.50 passes.
  if (revision == UdfRevision::V102 && partition != UdfPartitionType::Physical) {
    return UdfProblem::PartitionNeedsRevision150;
  }
  return UdfProblem::None;
}

UdfProblem FindWarning(const Situation& situation) {
  const auto [partition, revision] = situation.Current();
  if (partition == UdfPartitionType::Virtual && situation.IsOneOf(situation.validator.rewritable)) {
    return UdfProblem::VirtualOnRewritable;
  }
  // The comparison relies on the revisions being declared in ascending order. With an ISO part
  // beside the UDF, or on HD DVD-R, there is no warning.
  if (revision >= UdfRevision::V250 && situation.data.IsUDFOnly() &&
      !HasAny(situation.medium, Media::HD_DVD_R)) {
    return UdfProblem::RevisionHardToRead;
  }
  return UdfProblem::None;
}

}  // namespace

CUDFCompilationImpl* FindUDFCompilation(CCompilation& compilation) {
  if (compilation.IsKindOf(ItemKind::MixedModeCompilationImpl)) {
    // If the data part is missing or of another class, the cast yields null, which Assess() turns
    // into no result.
    return dynamic_cast<CUDFCompilationImpl*>(compilation.GetIsoCompilation());
  }
  return dynamic_cast<CUDFCompilationImpl*>(&compilation);
}

bool CorrectUDFSettings(DISC_MEDIA_TYPE medium, CCompilation& compilation,
                        bool avoid_pseudo_overwrite) {
  const std::optional<Situation> situation = Assess(medium, compilation);
  if (!situation) return false;
  const UdfChoice before = situation->Current();
  const UdfChoice after = situation->IsOfFamily()
                              ? UdfChoice{ResolvePartitionType(*situation),
                                          ResolveRevision(*situation, avoid_pseudo_overwrite)}
                              : situation->validator.outside_family;
  // Taken before the partition type is set, since that call can narrow the mask. Only media that
  // were already allowed are put back, so a disc that the compilation had refused does not become
  // accepted.
  const Media accepted = compilation.GetMediumTypeMask() & medium;
  situation->data.SetUDFPartitionType(after.partition);
  // A virtual partition takes DVD+RW out of the mask, but the validation must still see the disc.
  compilation.SetMediumTypeMask(compilation.GetMediumTypeMask() | accepted);
  situation->data.settings().udf_revision = after.revision;
  LogCorrection(*situation, before);
  // Compares the pair, so a change of either the partition type or the revision counts.
  return after != before;
}

UDFValidationResult ValidateUDFSettings(DISC_MEDIA_TYPE medium, CCompilation& compilation) {
  const std::optional<Situation> situation = Assess(medium, compilation);
  // With no UDF compilation or no matching family, the default result is Ok with no problem.
  if (!situation) return {};
  if (const UdfProblem error = FindError(*situation); error != UdfProblem::None) {
    return {Severity::Error, error};
  }
  const UdfProblem warning = FindWarning(*situation);
  return {warning == UdfProblem::None ? Severity::Ok : Severity::Warning, warning};
}

std::string_view GetUDFPartitionTypeName(UdfPartitionType type) {
  switch (type) {
    case UdfPartitionType::Physical: return "physical";
    case UdfPartitionType::Virtual: return "virtual";
    case UdfPartitionType::Sparable: return "sparable";
    default: return "unknown";
  }
}

std::string_view GetUDFRevisionName(UdfRevision revision) {
  switch (revision) {
    case UdfRevision::V102: return "1.02";
    case UdfRevision::V150: return "1.50";
    case UdfRevision::V200: return "2.00";
    case UdfRevision::V201: return "2.01";
    case UdfRevision::V250: return "2.50";
    case UdfRevision::V260: return "2.60";
    default: return "unknown";
  }
}

std::string_view GetUDFModeName(UdfMode mode) {
  switch (mode) {
    case UdfMode::Automatic: return "automatic";
    case UdfMode::Manual: return "manual";
    case UdfMode::DvdVideo: return "DVDVideo";
    default: return "unknown";
  }
}

}  // namespace vorx
