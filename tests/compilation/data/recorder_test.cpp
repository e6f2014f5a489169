#include <map>

#include "compilation/data/udf_settings_validation.h"
#include "contracts/drive/drive_driver.h"
#include "tests/compilation/data/data_fixture.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

using Media = DISC_MEDIA_TYPE;
using DataRecorderTest = DataCompilationTest;

// Remembers the properties that are set.
class PropertyDriver : public CDRDriver {
 public:
  explicit PropertyDriver(Media medium = Media::DVD_P_R) : medium_(medium) {}

  std::map<DriveProperty, int32_t> values = {{DriveProperty::DiscFlags, disc_flag::kEmpty}};
  std::vector<std::pair<uint32_t, uint32_t>> adp_ty;
  DriveError reservation = DriveError::Ok;

  DriveError QueryProperty(DriveProperty property, int32_t* value) override {
    *value = values[property];
    return DriveError::Ok;
  }
  DriveError SetProperty(DriveProperty property, int32_t value) override {
    values[property] = value;
    return property == DriveProperty::ReserveTrack ? reservation : DriveError::Ok;
  }
  DriveError SetPropertyPtr(DriveProperty, void* value) override {
    adp_ty.clear();
    if (value == nullptr) return DriveError::Ok;
    for (const AdpTyExtent& extent : *static_cast<std::vector<AdpTyExtent>*>(value)) {
      adp_ty.emplace_back(extent.first_block, extent.block_count);
    }
    return DriveError::Ok;
  }
  DriveError GetMediumTypes(MediumTypes& types) override {
    types.in_drive = medium_;
    return DriveError::Ok;
  }

 private:
  static constexpr DriveError kUnused = DriveError::NotImplemented;

  DriveError GetLastError() override { return kUnused; }
  DriveError GetPropertyPtr(DriveProperty, void**) override { return kUnused; }
  std::optional<std::string> GetText(DriveProperty) override { return std::nullopt; }
  DriveError TestUnitReady() override { return kUnused; }
  DriveError WaitUnitReady(int32_t) override { return kUnused; }
  DriveError SetTimeout(int32_t) override { return kUnused; }
  DriveError Eject(bool) override { return kUnused; }
  DriveError Load(bool) override { return kUnused; }
  DriveError LockMedium(bool) override { return kUnused; }
  DriveError Reset() override { return kUnused; }
  DriveError GetCapacity(DiscCapacity&) override { return kUnused; }
  DriveError GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t&) override { return kUnused; }
  DriveError ReadDiscStatus(int32_t&) override { return kUnused; }
  std::unique_ptr<CTrackInfo> GetDiscInfo(bool) override { return nullptr; }
  DriveError BeginSession(const SessionPlan&) override { return kUnused; }
  DriveError BeginTrack(size_t, int32_t&) override { return kUnused; }
  DriveError WriteSectors(const void*, int32_t, uint32_t) override { return kUnused; }
  DriveError EndTrack() override { return kUnused; }
  DriveError EndSession() override { return kUnused; }
  void AbortSession() override {}

  const Media medium_;
};

TEST_F(DataRecorderTest, VideoRecordingReservesATrackOnlyWhenAllDiscsAreAlike) {
  EXPECT_FALSE(compilation_.NeedsRecorderPreparation());
  compilation_.ApplyIsoFlags(VORX_ISO_UDF | VORX_ISO_CONTENT_DVD_PLUS_VR);
  EXPECT_TRUE(compilation_.NeedsRecorderPreparation());

  PropertyDriver first, same, other(Media::DVD_P_RW);
  EXPECT_TRUE(compilation_.PrepareRecorders(std::vector<CDRDriver*>{&first, &other}, nullptr));
  EXPECT_EQ(other.values[DriveProperty::DvdVideoRecording], 1);
  EXPECT_EQ(first.values[DriveProperty::ReserveTrack], 0);

  const std::vector<CDRDriver*> alike = {&first, nullptr, &same};
  EXPECT_TRUE(compilation_.PrepareRecorders(alike, nullptr));
  EXPECT_EQ(same.values[DriveProperty::ReserveTrack], 15872);
  same.reservation = DriveError::Failed;
  EXPECT_FALSE(compilation_.PrepareRecorders(alike, nullptr));
}

TEST_F(DataRecorderTest, AdpTyExtentsAreMergedWithoutLosingABlock) {
  for (const auto& [name, block] : {std::pair{u"VIDEO_TS/C", 121u},
                                    {u"VIDEO_TS/A", 100u},
                                    {u"VIDEO_TS/B", 110u},
                                    {u"VIDEO_TS/D", 133u},
                                    {u"OTHER", 143u}}) {
    const VorxUDFDataExtent extent{.first_block = block, .length = 9 * 2048 + 1};
    Add(name).EnsureDataExtentsExtension()->AddExtent(&extent);
  }
  compilation_.ApplyIsoFlags(VORX_ISO_UDF | VORX_ISO_UDF_FOR_DVD_VIDEO);
  EXPECT_FALSE(compilation_.NeedsRecorderPreparation());
  compilation_.settings().set_adp_ty = true;

  PropertyDriver driver;
  EXPECT_TRUE(compilation_.PrepareRecorders(std::vector<CDRDriver*>{&driver}, nullptr));
  EXPECT_EQ(driver.adp_ty, (decltype(driver.adp_ty){{100, 31}, {133, 10}}));
}

TEST_F(DataRecorderTest, ProposalFollowsTheFileSystem) {
  compilation_.ApplyIsoFlags(VORX_ISO_ISO9660 | VORX_ISO_MODE2);
  EXPECT_EQ(compilation_.GetWriteProposal()->sessions[0].track_modes[0], TRM_DATA_MODE2_2336);
  compilation_.ApplyIsoFlags(VORX_ISO_UDF | VORX_ISO_MODE2);
  EXPECT_EQ(compilation_.GetWriteProposal()->sessions[0].track_modes[0], TRM_DATA_MODE1);
  EXPECT_TRUE(HasAny(compilation_.GetWriteProposal()->media, Media::DVD_M_R9));
  compilation_.SetInterfaceUDFRevision(VORX_UDF_REVISION_250);
  EXPECT_FALSE(HasAny(compilation_.GetWriteProposal()->media, Media::DVD_M_R9));
}

TEST_F(DataRecorderTest, UdfSettingsAreFittedToTheDiscAndThenChecked) {
  using enum UdfProblem;
  using enum UdfRevision;
  constexpr uint32_t kUdf = VORX_ISO_UDF, kOnce = kUdf | VORX_ISO_SINGLE_SESSION;
  constexpr uint32_t kPhysical = 1, kVirtual = 2, kSparable = 3, kBad = 9;
  const struct {
    Media family, disc;
    uint32_t flags, revision, partition;  // 0 leaves the mode automatic
    UdfRevision corrected;
    UdfProblem problem;
  } kCases[] = {
      {Media::BD, Media::BD_R, kUdf, 0, 0, V260, RevisionHardToRead},
      {Media::BD, Media::BD_R, kOnce, 0, 0, V102, None},
      {Media::BD, Media::BD_RE, kOnce, kBad, kPhysical, NotChosen, IllegalParameters},
      {Media::DVD_ANY, Media::DVD_M_R, kOnce, kBad, kBad, V102, None},
      {Media::DVD_ANY, Media::DVD_M_R, kOnce, 5, kPhysical, V250, RevisionHardToRead},
      {Media::DVD_ANY, Media::DVD_M_R, kOnce | VORX_ISO_ISO9660, 5, kPhysical, V250, None},
      {Media::DVD_ANY, Media::DVD_RAM, kOnce, 4, kVirtual, V201, VirtualOnRewritable},
      {Media::CD, Media::CDRW, kUdf, 3, kSparable, V200, SparableWithSessions},
      {Media::CD, Media::CDRW, kOnce, 3, kSparable, V200, None},
      {Media::CD, Media::CDR, kOnce, 1, kVirtual, V102, PartitionNeedsRevision150},
      {Media::HD_DVD, Media::HD_DVD_R, kOnce, 5, kPhysical, V250, None},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    CAPIIsoCompilation compilation;
    compilation.SetMediumTypeMask(c.family);
    compilation.ApplyIsoFlags(c.flags);
    if (c.revision != 0) compilation.SetInterfaceUDFRevision(c.revision);
    if (c.partition != 0) compilation.SetInterfaceUDFPartitionType(c.partition);
    CorrectUDFSettings(c.disc, compilation);
    EXPECT_EQ(compilation.GetUDFRevision(), c.corrected);
    EXPECT_EQ(ValidateUDFSettings(c.disc, compilation).problem, c.problem);
  }
}

TEST_F(DataRecorderTest, EveryFittingIsLoggedAndAForeignDiscIsRefused) {
  compilation_.SetMediumTypeMask(Media::CD | Media::DVD_ANY);
  compilation_.ApplyIsoFlags(VORX_ISO_UDF | VORX_ISO_SINGLE_SESSION);
  compilation_.SetInterfaceUDFRevision(VORX_UDF_REVISION_102);
  compilation_.SetInterfaceUDFPartitionType(VORX_UDF_PARTITION_PHYSICAL);
  VorxClearErrors();
  EXPECT_FALSE(CorrectUDFSettings(Media::DVD_M_R, compilation_));
  EXPECT_TRUE(Mentions(Errors(), {"File FilesystemSettingsValidator, Line 144",
                                  "FS Settings: using validator 'CUDFSettingsValidatorDVD'",
                                  "ParamMode = 'manual', changing UDF partition type from "
                                  "'physical' to 'physical'",
                                  "Changing UDF revision from '1.02' to '1.02'"}));

  // The DVD validator is chosen by the mask, and a CD is none of its media.
  EXPECT_TRUE(CorrectUDFSettings(Media::CDR, compilation_));
  EXPECT_EQ(compilation_.GetUDFPartitionType(), UdfPartitionType::NotChosen);
  EXPECT_EQ(
      ValidateUDFSettings(Media::CDR, compilation_),
      (UDFValidationResult{UDFValidationResult::Severity::Error, UdfProblem::IllegalParameters}));
}

}  // namespace
}  // namespace vorx::test
