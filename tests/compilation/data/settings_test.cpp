#include "compilation/data/track_conversion.h"
#include "compilation/data/verify_error.h"
#include "compilation/data/volume_text.h"
#include "compilation/tracks/import_info.h"
#include "contracts/file_system/volume_snapshots.h"
#include "contracts/module_names.h"
#include "foundation/bytes/byte_view.h"
#include "tests/compilation/data/data_fixture.h"
#include "vorx/file_system_content.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using DataSettingsTest = DataCompilationTest;

TEST_F(DataSettingsTest, FlagsChooseGeneratorContentAndSessions) {
  using enum MultisessionType;
  const struct {
    uint32_t flags;
    std::u16string_view generator;
    ContentType content;
    MultisessionType sessions;
    bool incremental;
  } kCases[] = {
      {0x9, kIsoGeneratorModule, ContentType::Data, Continue, false},
      {0x18 | 0x80000, kUdfGeneratorModule, ContentType::Data, None, false},
      {0x400, kFatGeneratorModule, ContentType::Data, Continue, false},
      {0x408 | 0x2000000, kIsoGeneratorModule, ContentType::Data, Continue, true},
      {0x4018, kUdfGeneratorModule, ContentType::DvdVideo, Continue, true},
      {0x1010, kVideoRecordingUdfGeneratorModule, ContentType::DvdPlusVr, None, false},
      {0x9010, kVideoRecordingUdfGeneratorModule, ContentType::DvdMinusVr, None, false},
      {0x180010, kUdfGeneratorModule, ContentType::AppendableVideo, Start, false},
      {0x20010, kIsoGeneratorModule, ContentType::Data, None, false},  // the UDF flag is ignored
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    CAPIIsoCompilation compilation;
    compilation.ApplyIsoFlags(c.flags);
    EXPECT_EQ(compilation.GetGeneratorLibraryName(nullptr, nullptr), c.generator);
    EXPECT_EQ(compilation.GetContentType(), c.content);
    EXPECT_EQ(compilation.GetMultisessionType(), c.sessions);
    EXPECT_EQ(compilation.IsIncrementalWrite(), c.incremental);
  }
}

TEST_F(DataSettingsTest, TheGeneratorValueIsTheOptionsValueOfTheMoment) {
  CAPIIsoCompilation compilation;
  for (int32_t value : {7, -2}) {
    ASSERT_EQ(VorxSetOption(VORX_OPTION_GENERATOR_VALUE, &value), 0);
    EXPECT_EQ(compilation.GetGeneratorValue(), value);
  }
}

TEST_F(DataSettingsTest, NameModeFollowsTheNamesThatTheDiscWillHave) {
  EXPECT_FALSE(compilation_.SetIsoSettings(compilation_.GetIsoSettings()));
  EXPECT_TRUE(compilation_.SetIsoSettings({.joliet = false}));
  EXPECT_EQ(compilation_.settings().name_mode, NameKind::IsoLevel1);
  compilation_.SetIsoSettings({.level = NameKind::IsoLevel2, .joliet = false});
  EXPECT_EQ(compilation_.settings().name_mode, NameKind::IsoLevel2);
  compilation_.SetIsoSettings({.level = NameKind::IsoLevel1, .joliet = true});
  EXPECT_EQ(compilation_.settings().name_mode, NameKind::Long);
}

TEST_F(DataSettingsTest, NamingTheRootNamesEveryVolumeWithinItsLimit) {
  EXPECT_EQ(compilation_.GetIsoVolumeName(), u"NEW");
  compilation_.SetItemName(u"My Disc: the très long story of it", *compilation_.GetRootItem());
  EXPECT_EQ(compilation_.GetIsoVolumeName(), u"MY_DISC__THE_TR_S_LONG_STORY_OF_");
  EXPECT_EQ(compilation_.GetJolietVolumeName(), u"My Disc_ the trè");
  EXPECT_EQ(compilation_.GetUDFVolumeName(), u"My Disc_ the tr");

  compilation_.ApplyIsoFlags(VORX_ISO_JOLIET | VORX_ISO_UDF_FOR_DVD_VIDEO);
  compilation_.RevalidateVolumeNames();
  EXPECT_EQ(compilation_.GetJolietVolumeName(), u"My Disc_ the tr_");
}

TEST_F(DataSettingsTest, RenamingAndRefittingKeepOnlyTheNamesThatStillHold) {
  CBaseIsoItemInfo& item = Add(std::u16string(90, u'a'));
  EXPECT_EQ(compilation_.GetItemName(item).size(), 64u);
  compilation_.SetIsoSettings({.long_joliet_names = true});
  compilation_.FitLongNames();
  EXPECT_EQ(compilation_.GetItemName(item).size(), 90u);

  EXPECT_EQ(item.GetOrMakeName(NameKind::IsoLevel1), u"AAAAAAAA");
  compilation_.SetItemName(u"given", item);
  EXPECT_EQ(item.GetOrMakeName(NameKind::IsoLevel1), u"GIVEN");

  compilation_.settings().name_mode = NameKind::IsoLevel1;
  for (const auto& [given, kept] : {std::pair{u"GOOD", u"GOOD"}, {u"b d", u"GIVEN"}}) {
    compilation_.SetItemName(given, item);
    compilation_.ResetIsoNames();
    EXPECT_EQ(compilation_.GetItemName(item), kept);
  }
}

TEST(VolumeText, KeepsWhatTheCharacterSetAllows) {
  const VolumeTexts<std::string> given{
      .volume = std::string(40, 'v'), .publisher = "A b/c", .copyright_file = "readme.TXT;1"};
  const struct {
    CharacterSet set;
    const char* publisher;
    const char* file;
  } kCases[] = {{CharacterSet::Iso9660, "A B_C", "README.TXT;1"},
                {CharacterSet::Ascii, "A b_c", "readme.TXT;1"},
                {CharacterSet::Dos, "A__/_", "______.TXT;1"},
                {CharacterSet::Multibyte, "A_b/c", "readme.TXT;1"}};
  for (const auto& c : kCases) {
    const VolumeTexts<std::string> made = ConvertVolumeTexts(given, c.set);
    EXPECT_EQ(made.volume.size(), 32u);
    EXPECT_EQ(made.publisher, c.publisher);
    EXPECT_EQ(made.copyright_file, c.file);
  }
}

TEST_F(DataSettingsTest, AnImportedSessionGivesRevisionPartitionAndChunk) {
  CAPISessionVolumeInfo session{.patch_data = {1, 2, 3}, .patch_value = 4096};
  session.extensions.push_back(
      MakeVorxPtr<CCloneVorxFSVolumeExtUDF2>(UdfRevisionFacts{.revision = 0x20050}));
  session.extensions.push_back(
      MakeVorxPtr<CCloneVorxFSVolumeExtUDF>(UdfVolumeFacts{.partition_start = 257}));
  const VorxPtr<CVorxIsoTrack> track(VorxCreateIsoTrackEx(nullptr, u"", VORX_ISO_UDF));

  ASSERT_TRUE(compilation_.InitFromIsoTrack(*track, &session));
  compilation_.ApplyImportedSession(session);
  compilation_.HarvestFileItems();
  EXPECT_EQ(compilation_.GetUDFRevision(), UdfRevision::V250);
  EXPECT_EQ(compilation_.GetImportedUDFStartBlock(), 257u);
  EXPECT_EQ(compilation_.GetExtensionCount(), 2);
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "VMSChunkFile ");
  EXPECT_EQ(compilation_.GetAttachedValue(), 4096u);
  compilation_.SetMultisessionType(MultisessionType::None);
  EXPECT_EQ(compilation_.GetAttachedValue(), 0u);
}

TEST_F(DataSettingsTest, OnlyTheLibrarysContainerIsTakenAndGetsTheFlags) {
  struct Container : VorxImplements<FileSystemContent::InterfaceBase>, CompilationContainer {
    void* GetInterface(const char*) override { return answer; }
    CAPIIsoCompilation& GetCompilation() override { return compilation; }
    CompilationContainer* answer = nullptr;
    CAPIIsoCompilation compilation;
  } container;
  const DataSource source{.container = &container, .container_flags = VORX_ISO_UDF};
  EXPECT_EQ(CreateApiIsoCompilation(source, compilation_).status,
            DataPart::Status::UnknownContainer);

  container.answer = &container;
  container.compilation.SetJolietVolumeName(u"0123456789abcdef");
  EXPECT_EQ(CreateApiIsoCompilation(source, compilation_).compilation, &container.compilation);
  EXPECT_TRUE(container.compilation.IsUDFOnly());
  EXPECT_EQ(container.compilation.GetJolietVolumeName(), u"0123456789abcde");
}

TEST_F(DataSettingsTest, VerifyErrorsNameTheFileAndOnlyTheSummaryIsHarmless) {
  const CVerifyError differs(u"", 0, VerifyErrorCode::FileDiffers, u"\\A.TXT");
  EXPECT_EQ(GetErrorDescription(differs, false),
            u"A file on the disc differs from its source.\n\\A.TXT");
  EXPECT_TRUE(differs.Fatal());
  EXPECT_FALSE(CVerifyError(u"", 0, VerifyErrorCode::VerificationFailed).Fatal());
  EXPECT_EQ(CVerifyError(u"", 0, VerifyErrorCode{99}).GetDescriptionLine(0),
            u"Unknown verify error");
}

TEST_F(DataSettingsTest, BootEntryHasTheCatalogsTextAndTheStandardValuesUnlessGiven) {
  BootSettings& boot = compilation_.settings().boot;
  EXPECT_FALSE(compilation_.GetBootEntry());
  boot.bootable = true;
  boot.emulation = VORX_BOOT_HARD_DISK;
  boot.load_segment = 0x1000;
  boot.sector_count = 4;
  const struct {
    std::string application;
    BootImageKind kind;
    bool expert;
    std::string id_text;
    uint8_t media;
    uint16_t segment, sectors;
  } kCases[] = {
      {"", BootImageKind::File, false, "Vorx Disc Writer", VORX_BOOT_FLOPPY_1440, 0x7C0, 1},
      {"A", BootImageKind::LogicalDrive, false, "A", VORX_BOOT_HARD_DISK, 0x7C0, 1},
      {std::string(30, 'x'), BootImageKind::File, false, std::string(24, 'x'),
       VORX_BOOT_FLOPPY_1440, 0x7C0, 1},
      {"B", BootImageKind::File, true, "Vorx Boot-Loader V6.0", VORX_BOOT_HARD_DISK, 0x1000, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.application);
    compilation_.settings().iso_texts.application = c.application;
    boot.image_kind = c.kind;
    boot.expert_settings = c.expert;
    const std::optional<BootEntry> entry = compilation_.GetBootEntry();
    ASSERT_TRUE(entry);
    const ByteView bytes(*entry);
    uint16_t sum = 0;
    for (size_t at = 0; at < 32; at += 2) sum += bytes.Le16(at);
    EXPECT_EQ(sum, 0);  // El Torito 2.1
    EXPECT_EQ(bytes.Le16(30), 0xAA55);
    const std::string_view id_field = bytes.Text(4, 24);
    EXPECT_EQ(id_field.substr(0, id_field.find('\0')), c.id_text);
    EXPECT_EQ(bytes.U8(32), 0x88);
    EXPECT_EQ(bytes.U8(33), c.media);
    EXPECT_EQ(bytes.Le16(34), c.segment);
    EXPECT_EQ(bytes.Le16(38), c.sectors);
  }
}

}  // namespace
}  // namespace vorx::test
