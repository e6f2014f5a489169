// Choosing an encoder plug-in, encoding through it and the video converter's side, against
// plug-ins that the tests build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audiovideo/vcd/avi_vcd_file_item.h"
#include "audiovideo/vcd/avi_vcd_file_item_error.h"
#include "audiovideo/vcd/encoder_modules.h"
#include "audiovideo/vcd/source_encoding.h"
#include "audiovideo/vcd/video_cd_item.h"
#include "audiovideo/vcd/video_converter_module.h"
#include "core/api/vorx_api.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using namespace video;

// A library name that nothing installs. In a slot of the module names it means that the slot's
// plug-in is absent.
constexpr char16_t kMissing[] = u"vorxtest_missing.dll";

// Gives the codes of the AVIVCDFILEITEM entries in list order and passes over other types. An
// empty result therefore does not mean an empty error list: log messages of another type may still
// be on it.
std::vector<int32_t> EncodingErrorCodes() {
  std::vector<int32_t> codes;
  for (const CErrorClone& entry : ERRMyList().GetEntries()) {
    if (entry.GetTypeName() == u"AVIVCDFILEITEM") codes.push_back(entry.GetError());
  }
  return codes;
}

// Joins the descriptions of all entries, whatever their type, one to a line, so that a test can
// look for a message without knowing its place.
std::string LogText() {
  std::string text;
  for (const CErrorClone& entry : ERRMyList().GetEntries()) {
    text += ToUtf8(GetErrorDescription(entry, true)) + "\n";
  }
  return text;
}

std::vector<std::string> FolderNames(const std::u16string& folder) {
  std::vector<std::string> names;
  platform::FolderReader reader(folder);
  platform::FolderEntry entry;
  while (reader.Next(&entry)) names.push_back(ToUtf8(entry.name));
  return names;
}

// The error list and the encoder module names are shared by the whole process. The list is cleared
// on both sides of a test and the names are put back afterwards, so that no test sees what another
// one left.
class Plugins : public ::testing::Test {
 protected:
  Plugins() { ERRClearErrors(); }
  ~Plugins() override {
    RestoreEncoderModuleNames();
    ERRClearErrors();
  }
  // The identity that the plug-in that made `object` puts into its parameters.
  static int IdOf(EncoderObject& object) {
    // Zeroed first, so a plug-in that writes no identity reads as 0, the value the cases use for
    // "none".
    EncodingParameters parameters{};
    object->GetEncodingParameters(sizeof parameters, &parameters);
    return parameters.reserved[0];
  }
};

TEST(EncodingRates, FollowTheEncodingValueAndLayerTwo) {
  EXPECT_EQ(SuperVideoCdVideoBitRate(225), 1875375);
  EXPECT_EQ(SuperVideoCdAudioBitRate(225), 168);
  // 168 is no Layer II rate: 160 is 8 away and 192 is 24 away, so 160 wins. Values beyond either
  // end of the table go to its first or last rate, 32 or 384.
  EXPECT_EQ(NearestLayer2Rate(168), 160);
  EXPECT_EQ(NearestLayer2Rate(52), 48);  // as near to 56: the first
  EXPECT_EQ(NearestLayer2Rate(224), 224);
  EXPECT_EQ(NearestLayer2Rate(0), 32);
  EXPECT_EQ(NearestLayer2Rate(1000), 384);
  // The playing time is in CD frames, 75 to a second, so 150 is two seconds. The encoding tests
  // below expect the same 180 and 255 from a scan of a two-second clip.
  EXPECT_EQ(EstimateSizeInBlocks(false, 225, 150), 180u);
  EXPECT_EQ(EstimateSizeInBlocks(true, 225, 150), 255u);
}

// Which plug-in serves, and what it leaves on the error list.
TEST_F(Plugins, TheHigherVersionServesAndMpegTwoOnATie) {
  struct Case {
    const char* what;
    // The order is first MPEG-1 name, second MPEG-1 name, MPEG-2 name.
    EncoderModuleNames names;
    int id;  // 0 for none
    std::vector<int32_t> codes;
  };
  // On the tie, v200 sits in an MPEG-1 slot and v200b in the MPEG-2 slot, and identity 4 shows
  // that the latter served. An MPEG-2 plug-in that is too old yields no object and no entry, even
  // with v200 in an MPEG-1 slot. A module with the wrong interface counts as not installed and
  // leaves the same two codes, whereas one that loads but makes no object leaves only -101.
  for (const Case& item : {
           Case{"none installed", {kMissing, kMissing, kMissing}, 0, {-101, -100}},
           Case{"MPEG-2 only", {kMissing, kMissing, u"vorxtest_enc_v200.dll"}, 3, {}},
           Case{"MPEG-1 only", {u"vorxtest_enc_v100.dll", kMissing, kMissing}, 1, {}},
           Case{"MPEG-2 newer",
                {u"vorxtest_enc_v100.dll", kMissing, u"vorxtest_enc_v200.dll"},
                3,
                {}},
           Case{"MPEG-1 newer",
                {kMissing, u"vorxtest_enc_iface4.dll", u"vorxtest_enc_v200.dll"},
                3,
                {}},
           Case{"a tie", {u"vorxtest_enc_v200.dll", kMissing, u"vorxtest_enc_v200b.dll"}, 4, {}},
           Case{"the second MPEG-1",
                {u"vorxtest_enc_iface4.dll", u"vorxtest_enc_v200.dll", kMissing},
                3,
                {}},
           Case{"MPEG-2 too old",
                {u"vorxtest_enc_v200.dll", kMissing, u"vorxtest_enc_v117.dll"},
                0,
                {}},
           Case{"ranked as signed",
                {u"vorxtest_enc_negative.dll", kMissing, u"vorxtest_enc_v200.dll"},
                3,
                {}},
           Case{"no object", {kMissing, kMissing, u"vorxtest_enc_null.dll"}, 0, {-101}},
           Case{"wrong interface",
                {kMissing, kMissing, u"vorxtest_enc_iface4.dll"},
                0,
                {-101, -100}},
       }) {
    SCOPED_TRACE(item.what);
    // The fixture clears the list once per test, not per case, so entries of the case before would
    // otherwise be counted here.
    ERRClearErrors();
    SetEncoderModuleNames(item.names);
    EncoderObject object = SelectEncoderModule(u"clip.avi");
    EXPECT_EQ(object ? IdOf(object) : 0, item.id);
    EXPECT_EQ(EncodingErrorCodes(), item.codes);
    // The entries name the file that was passed to the selection, which tells the user which item
    // could not be encoded.
    if (!item.codes.empty()) {
      EXPECT_NE(LogText().find("clip.avi: "), std::string::npos);
    }
  }
}

TEST_F(Plugins, TheModuleStaysWhileAnObjectLivesAndAFileItemsLookLeavesNoEntry) {
  SetEncoderModuleNames({kMissing, kMissing, u"vorxtest_enc_v200.dll"});
  EncoderObject first = SelectEncoderModule();
  EncoderObject second = SelectEncoderModule();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(GetLoadedEncoderVersion(), 0x200);
  first.Reset();
  // Both objects hold the one module, so releasing the first must not unload it. Only when the
  // last is gone does the version fall back to 0.
  EXPECT_EQ(GetLoadedEncoderVersion(), 0x200);
  second.Reset();
  EXPECT_EQ(GetLoadedEncoderVersion(), 0);

  // An item of video to encode looks at its file through a plug-in at once; none being installed
  // is no error of the item's.
  SetEncoderModuleNames({kMissing, kMissing, kMissing});
  TempFolder folder;
  const CAVIVCDFileItem item(folder.Write("clip.avi", "not looked at"), 0,
                             {.temporary_folder = folder.Path()});
  EXPECT_FALSE(item.GetProbedFrameCount());
  // Stricter than checking the codes: no entry of any type may be left. Selecting with the same
  // three missing names directly leaves -101 and -100, so the item's own look has to keep those
  // off the list.
  EXPECT_TRUE(ERRMyList().IsEmpty());
}

// Keeps the reported values for the test and checks that they are always out of 100. SetProgress
// does not ask to stop; an abort is requested through IsAborted alone.
class RecordingProgress final : public CProgress {
 public:
  bool SetProgress(uint32_t done, uint32_t total) override {
    EXPECT_EQ(total, 100u);
    reports.push_back(static_cast<int>(done));
    return false;
  }
  bool IsAborted() override { return abort; }

  std::vector<int> reports;
  bool abort = false;
};

// Puts the v200 plug-in into the MPEG-2 slot, with both MPEG-1 slots empty. The base class
// restores the names when the test ends.
class Encoding : public Plugins {
 protected:
  Encoding() { SetEncoderModuleNames({kMissing, kMissing, u"vorxtest_enc_v200.dll"}); }

  EncodingSettings Settings(bool super_video_cd, bool ntsc) {
    return {.super_video_cd = super_video_cd,
            .ntsc = ntsc,
            .encoding_value = 225,
            .temp_folder = temp_.Path()};
  }

  // Sources and encoder output live in separate folders, so a listing of temp_ shows just what the
  // encoding left behind.
  TempFolder sources_;
  TempFolder temp_;
  RecordingProgress progress_;
};

TEST_F(Encoding, HandsTheTargetsRatesToThePluginAndKeepsOnlyTheOutput) {
  struct Case {
    bool super_video_cd;
    bool ntsc;
    const char* asked;
    uint32_t estimate;
  };
  for (const Case& item : {
           Case{false, false, "target=0 tv=1 scaling=2 video=1150000 audio=224 work=1", 180},
           Case{true, true, "target=1 tv=2 scaling=2 video=1875375 audio=160 work=1", 255},
       }) {
    SCOPED_TRACE(item.asked);
    // The test plug-in takes the clip's properties from this text. 50 frames at 25 a second last 2
    // s, hence the playing time of 150 CD frames.
    SourceEncoding encoding(sources_.Write("clip.avi", "frames=50 rate=25"));
    const EncodingSettings settings = Settings(item.super_video_cd, item.ntsc);
    EncodingEstimate estimate;
    ASSERT_TRUE(encoding.Scan(settings, &estimate));
    EXPECT_EQ(estimate.frame_count, 50u);
    EXPECT_EQ(estimate.playing_time, 150u);
    EXPECT_EQ(estimate.size_in_blocks, item.estimate);
    // Both cases share progress_, so the reports of the first must go before the second is judged.
    progress_.reports.clear();
    // 20 and 60 bound the part of the whole progress that this encoding fills, so its last report
    // is 60 and not 100.
    ASSERT_EQ(encoding.Encode(progress_, 20, 60, settings), EncodingOutcome::Encoded);
    EXPECT_EQ(progress_.reports.back(), 60);
    const std::u16string output = encoding.output_file();
    ASSERT_FALSE(output.empty());
    // A single file is the output itself; the work files of the plug-in must already be gone when
    // Encode returns.
    EXPECT_EQ(FolderNames(temp_.Path()).size(), 1u);
    platform::FileFacts facts;
    ASSERT_EQ(platform::QueryFile(output, &facts), platform::kSuccess);
    const std::string log = LogText();
    EXPECT_NE(log.find("Encoding done"), std::string::npos);
    EXPECT_NE(log.find("Requested rate: 225 KB/s"), std::string::npos);
    EXPECT_NE(log.find("Resolution: 320x240"), std::string::npos);

    // Deletes the file, empties the stored path and logs the deletion.
    encoding.DeleteTempFile();
    EXPECT_TRUE(encoding.output_file().empty());
    EXPECT_TRUE(FolderNames(temp_.Path()).empty());
    EXPECT_NE(LogText().find("deleted"), std::string::npos);
    // The messages found above are on the same list, yet this is empty: they are information and
    // do not carry the type of an encoding error.
    EXPECT_TRUE(EncodingErrorCodes().empty());
  }
}

// Each failure leaves one entry with its code, an abort none; the plug-in's work files never stay.
TEST_F(Encoding, FailsWithTheCodeOfTheStepAndLeavesNoWorkFile) {
  struct Case {
    const char* source;
    // Whether Scan is called at all; `scanned` is the result expected of it.
    bool scan;
    bool scanned;
    EncodingOutcome outcome;
    std::vector<int32_t> codes;
  };
  // A code from the plug-in itself is passed on unchanged, as with 1 and 7. The negative codes
  // come from the checks around it: -106 for a frame rate of 0, and -105 for encoding without a
  // scan before it.
  for (const Case& item : {
           Case{"unreadable", true, false, EncodingOutcome::Failed, {1}},
           Case{"frames=50 rate=0", true, false, EncodingOutcome::Failed, {-106}},
           Case{"frames=50 rate=25", false, false, EncodingOutcome::Failed, {-105}},
           Case{"frames=50 rate=25 fail=7", true, true, EncodingOutcome::Failed, {7}},
           Case{"frames=50 rate=25 wait", true, true, EncodingOutcome::Aborted, {}},
       }) {
    SCOPED_TRACE(item.source);
    ERRClearErrors();
    SourceEncoding encoding(sources_.Write("clip.avi", item.source));
    const EncodingSettings settings = Settings(false, false);
    EncodingEstimate estimate;
    if (item.scan) {
      EXPECT_EQ(encoding.Scan(settings, &estimate), item.scanned);
    }
    // Encode runs after a successful scan, or where the scan was left out on purpose. After a
    // failed scan it is not called, and the outcome in that row is not looked at.
    if (item.scanned || !item.scan) {
      progress_.abort = item.outcome == EncodingOutcome::Aborted;
      EXPECT_EQ(encoding.Encode(progress_, 0, 100, settings), item.outcome);
    }
    EXPECT_EQ(EncodingErrorCodes(), item.codes);
    // Called for failed and aborted encodings too, where it must cope with there being no finished
    // output.
    encoding.DeleteTempFile();
    EXPECT_TRUE(FolderNames(temp_.Path()).empty());
  }
  // The list was cleared at the start of the last row, so this message comes from the aborted
  // encoding: the log is closed there as well.
  EXPECT_NE(LogText().find("Encoding done"), std::string::npos);

  SourceEncoding encoding(sources_.Write("clip.avi", "frames=50 rate=25"));
  EncodingEstimate estimate;
  ASSERT_TRUE(encoding.Scan(Settings(false, false), &estimate));
  ERRClearErrors();
  EncodingSettings nowhere = Settings(false, false);
  nowhere.temp_folder = temp_.Path() + u"missing";
  // progress_ still asks for an abort from the last row, but the result is Failed: the missing
  // folder is found before the abort counts.
  EXPECT_EQ(encoding.Encode(progress_, 0, 100, nowhere), EncodingOutcome::Failed);
  EXPECT_EQ(EncodingErrorCodes(), std::vector<int32_t>{-103});
}

class Converter : public ::testing::Test {
 protected:
  // Loading a library that is already loaded gives the same instance, so this reads the counter of
  // the very plug-in that the tested module uses. That holds only while the tested module keeps it
  // loaded.
  static int32_t ReleasedObjects() {
    const platform::Module module = platform::Module::Load(u"vorxtest_conv.dll");
    return module.Find<int32_t()>("FakeReleasedObjects")();
  }
};

// The converter is accepted if the MPEG-2 plug-in is absent or flags itself as one. An MPEG-2 name
// that leads to a library without that flag makes the load fail, and so does
// vorxtest_conv_mpeg2.dll with no plug-in beside it.
TEST_F(Converter, LoadsOnlyBesideAnMpegTwoPluginThatSaysItIsOne) {
  struct Case {
    const char16_t* converter;
    const char16_t* mpeg2;
    uint16_t version;  // 0 for not loaded
  };
  for (const Case& item : {
           Case{u"vorxtest_conv.dll", kMissing, 0x123},
           Case{u"vorxtest_conv.dll", u"vorxtest_mpeg2_flagged.dll", 0x123},
           Case{u"vorxtest_conv.dll", u"vorxtest_enc_v200.dll", 0},
           Case{u"vorxtest_conv.dll", u"vorxtest_mpeg2_unflagged.dll", 0},
           Case{u"vorxtest_conv_mpeg2.dll", kMissing, 0},
           Case{kMissing, kMissing, 0},
       }) {
    SCOPED_TRACE(ToUtf8(item.converter) + " beside " + ToUtf8(item.mpeg2));
    CVideoConverterModule module(item.converter, item.mpeg2);
    // Construction loads nothing; the first call does, which is why the version is 0 here and is
    // asked again after Convert.
    EXPECT_EQ(module.GetVersion(), 0);
    int marker = 0;
    // Starts out non-null, so the check below passes for a refused load only if Convert sets it to
    // null itself.
    void* result = &marker;
    const int32_t converted = module.Convert(&marker, nullptr, &result);
    EXPECT_EQ(module.GetVersion(), item.version);
    EXPECT_EQ(converted, item.version ? 42 : -1);
    EXPECT_EQ(result, item.version ? &marker : nullptr);
    EXPECT_EQ(module.Forward(nullptr), item.version ? 7 : -1);
  }
}

TEST_F(Converter, OpensAndReleasesTheManagersObjects) {
  CVideoConverterModule module(u"vorxtest_conv.dll", u"vorxtest_mpeg2_flagged.dll");
  int marker = 0;
  EXPECT_EQ(module.Open(nullptr), nullptr);
  IConvertObject* object = module.Open(&marker);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(module.IsMpeg2Plugin());
  // The counter runs on for as long as the plug-in stays loaded, so the test compares the
  // difference and not the absolute number.
  const int32_t released = ReleasedObjects();
  module.Release(object);
  EXPECT_EQ(ReleasedObjects(), released + 1);
}

TEST_F(Converter, TheServiceRefusesWhatDoesNotFit) {
  CVideoConverterApplicationService& service = GetVideoConverterApplicationService();
  char16_t name[512] = {};
  // Sizes are counted in characters, not bytes, and include the terminating zero.
  ASSERT_EQ(service.GetTempFileName(name, 512), ServiceResult::Ok);
  const std::u16string made = name;
  EXPECT_EQ(made.find(GetVorxAPI().GetTempDirectory()), 0u);
  EXPECT_NE(made.find(u"VRN"), std::u16string::npos);
  platform::FileFacts facts;
  EXPECT_EQ(platform::QueryFile(made, &facts), platform::kSuccess);
  // The service creates the file along with its name, so whoever asks for the name has to remove
  // the file.
  platform::RemoveFile(made);
  // A buffer of exactly the name's length has no room for its end.
  EXPECT_EQ(service.GetTempFileName(name, static_cast<uint32_t>(made.size())),
            ServiceResult::TooSmall);

  const std::u16string folder = platform::GetLibraryFolder() + u"VideoPlugins";
  EXPECT_EQ(service.GetPluginFolder(PluginFolderKind::VideoPlugins, name, 512), ServiceResult::Ok);
  EXPECT_EQ(std::u16string(name), folder);
  EXPECT_EQ(service.GetPluginFolder(PluginFolderKind::VideoPlugins, name,
                                    static_cast<uint32_t>(folder.size())),
            ServiceResult::TooSmall);
  EXPECT_EQ(service.GetPluginFolder(PluginFolderKind{1}, name, 512), ServiceResult::NoFolder);
  EXPECT_EQ(service.QueryInterface(nullptr), nullptr);
}

}  // namespace
}  // namespace vorx::test
