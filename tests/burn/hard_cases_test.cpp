// Burns that could hang, or end with the wrong result.
#include <thread>

#include "burn/call/burn_preparation.h"
#include "burn/job/burn_cd.h"
#include "compilation/data/track_conversion.h"
#include "compilation/tracks/import_info.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/progress/api_progress.h"
#include "foundation/paths/file_system.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "vorx/file_system_content.h"

namespace vorx::test {
namespace {

// Answers as the test dictates and ignores the drive, so a disc can match or differ without
// changing its contents.
struct Stamp : IDiscStamp {
  bool MatchesDiscIn(CDRDriver&) const override { return matches; }
  bool matches = false;
};

// A compilation whose end of the session fails.
class BrokenAtTheEnd final : public CAPIIsoCompilation {
 public:
  using CAPIIsoCompilation::CAPIIsoCompilation;
  void EndBurnSession() override { throw std::runtime_error("the session cannot end"); }
  // Records that this step was reached, then runs the real one, so the rest of the ending behaves
  // as usual.
  bool NotifyEndOfBurn() override {
    notified = true;
    return CAPIIsoCompilation::NotifyEndOfBurn();
  }
  bool notified = false;
};

// A compilation whose generator is not installed.
class WithoutItsGenerator final : public CAPIIsoCompilation {
 public:
  using CAPIIsoCompilation::CAPIIsoCompilation;
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override {
    return u"kelnosuchgen.dll";
  }
};

// Adds to the burn fixture an answer to the image name dialog and an imported session whose stamp
// the test controls.
class HardBurn : public BurnTest {
 protected:
  void AnswerImageName(std::u16string name) {
    // The name is captured by value because the handler runs during a later burn, after this
    // function has returned. A request to wait for a disc fails the test at once.
    on_dialog_ = [name](int32_t request, intptr_t data, intptr_t) -> int32_t {
      EXPECT_NE(request, VORX_DIALOG_WAIT_FOR_DISC);
      if (request != VORX_DIALOG_IMAGE_FILE_NAME) return VORX_ANSWER_DEFAULT;
      std::ranges::copy(name, reinterpret_cast<char16_t*>(data));
      return VORX_ANSWER_YES;
    };
  }

  // session_ owns the stamp and deletes it; this pointer only lets a test change the answer. It
  // must stay declared before session_, whose initializer reads it.
  Stamp* const stamp_ = new Stamp;
  CAPISessionVolumeInfo session_{.stamp = std::unique_ptr<IDiscStamp>(stamp_)};
};

TEST_F(HardBurn, AnImageNameNeedsNoFolder) {
  std::u16string before;
  // The current directory belongs to the whole process, so it is put back below. The burn is
  // checked with EXPECT, not ASSERT, so that a failed burn still reaches that line.
  ASSERT_TRUE(GetCurrentDirectoryPath(&before) && SetCurrentDirectoryPath(folder_.Path()));
  AnswerImageName(u"here.iso");
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  SetCurrentDirectoryPath(before);
  ExpectDataIn(folder_.Host("here.iso"));
}

// The file that a burn made for the image recorder goes with that burn.
TEST_F(HardBurn, EachBurnAsksForItsOwnImage) {
  // If the second burn reused the first file, b.iso would never appear and its check would fail.
  for (const char* name : {"a.iso", "b.iso"}) {
    AnswerImageName(folder_.Path(name));
    EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
    ExpectDataIn(folder_.Host(name));
  }
  EXPECT_EQ(clock_.Now().count(), 0) << "a burn to an image has slept";
}

TEST_F(HardBurn, TheImageRecorderNeverWaitsForAnotherDisc) {
  AnswerImageName(folder_.Path("image.iso"));
  // Both burns here must end with a logged reason. Waiting cannot help, since nobody can put
  // another disc into an image file.
  const uint32_t flags = VORX_BURN_WRITE | VORX_BURN_KEEP_DISC_OPEN | VORX_BURN_EXACT_MEDIA;
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_DVD_M_R9, flags), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("in UDF format only")) << log_;

  const VORX_WRITE_DISC continued = {.iso_track = track_, .imported_session = &session_};
  EXPECT_EQ(BurnRecord(OpenImageRecorder(), VORX_FORMAT_ISO_AUDIO, &continued), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("Need correct multisession disc")) << log_;
}

TEST_F(HardBurn, AnAbortCountsThoughItIsSaidOnlyOnce) {
  AnswerImageName(folder_.Path("image.iso"));
  // Static because is_aborted is a plain function pointer, and a lambda converts to one only if it
  // captures nothing.
  static bool clicked;
  on_percent_ = [](uint32_t percent) {
    // Set at the report of 0 percent and cleared by any later report, so the click is visible only
    // for a moment.
    clicked = percent == 0;
    return false;
  };
  VORX_PROGRESS progress = progress_;
  // The exchange answers true once and false from then on. A burn that asked again instead of
  // remembering the first answer would run to its end and return VORX_BURN_OK.
  progress.is_aborted = [](void*) -> VORX_BOOL { return std::exchange(clicked, false); };
  const VORX_WRITE_DISC disc = {.iso_track = track_};
  EXPECT_EQ(
      VorxBurn(OpenImageRecorder(), VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &progress),
      VORX_BURN_ABORTED);
}

TEST_F(HardBurn, AWaitThatIsGivenUpSaysSo) {
  SimulatedDrive drive("empty");
  // Returning true gives up the wait; with an empty drive no disc would ever end it.
  on_idle_ = [] { return true; };
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_CD), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("was given up")) << log_;
}

TEST_F(HardBurn, TheCallersWaitTakesAnOverwritableDiscAndOnlyTheImportedOne) {
  // The disc already holds 64 sectors of data, yet it must be accepted when no session is
  // imported, since it can be overwritten.
  SimulatedDrive drive("dvd+rw-formatted:4096", RandomBytes(64 * 2048));
  on_idle_ = [] { return true; };
  const auto wait = [](const CAPISessionVolumeInfo* session) {
    return VorxWaitForMedia(OpenDrive('E'), VORX_MEDIA_DVD_ANY, VORX_BURN_WRITE, session);
  };
  EXPECT_TRUE(wait(nullptr));
  // The disc is the same as before, but the stamp does not match, so the wait goes on until
  // on_idle_ gives it up.
  EXPECT_FALSE(wait(&session_));
  stamp_->matches = true;
  EXPECT_TRUE(wait(&session_));
}

// Also after a call that ends before any report is stored.
TEST_F(HardBurn, ARefusedRecordLeavesNoRecorderBehind) {
  const SimulatedDrive drive("cd-r");
  // The container is null, so the call is refused before anything is written.
  const VORX_WRITE_CONTAINER no_container = {};
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_CONTAINER, &no_container),
            VORX_BURN_UNKNOWN_FORMAT);
  EXPECT_EQ(GetVorxAPI().GetActiveBurnRecorder(), nullptr);
  // The log must not show details of the recorder from a call that never got as far as a report.
  EXPECT_EQ(TakeText(VorxGetErrorLog()).find("FW version"), std::string::npos);
}

TEST_F(HardBurn, AStepOfTheEndThatFailsSkipsNoneAfterIt) {
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  // Naming the file beforehand means that no dialog has to be answered. The steps of a burn are
  // then made one by one, which lets the test pass in its own compilation class.
  ASSERT_EQ(VorxInitImageRecorder(recorder, folder_.Path("a.iso").c_str(), 0, VORX_MEDIA_CD), 0);
  CRecorderInfo& device = *FromHandle(recorder);
  ASSERT_TRUE(PrepareRecorderForBurn(device, VORX_BURN_WRITE));
  CAPIProgress progress(progress_);
  BrokenAtTheEnd compilation(&progress);
  const DataPart part = CreateApiIsoCompilation({.track = track_}, compilation);
  ASSERT_TRUE(part.compilation &&
              PrepareApiIsoCompilationForBurn(compilation, &progress, part.flags,
                                              device.GetDriver(), VORX_MEDIA_CD));
  BurnSettings settings;
  ApplyBurnFlagsToSettings(VORX_BURN_WRITE, settings, /*copy_count=*/1);

  // The exception must come back as false and not escape, and NotifyEndOfBurn must still have run
  // after it.
  EXPECT_FALSE(BurnCD(compilation, settings, progress, nullptr));
  EXPECT_TRUE(compilation.notified);
  // The test prepared the recorder itself, so it also has to clear the active one before the
  // ordinary burn below. That burn shows that the failed ending left the recorder usable.
  GetVorxAPI().SetActiveBurnRecorder(nullptr);
  EXPECT_EQ(Burn(recorder, VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  ExpectDataIn(folder_.Host("a.iso"));
}

TEST_F(HardBurn, AMissingGeneratorIsNamed) {
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  ASSERT_EQ(VorxInitImageRecorder(recorder, folder_.Path("a.iso").c_str(), 0, VORX_MEDIA_CD), 0);
  ASSERT_TRUE(PrepareRecorderForBurn(*FromHandle(recorder), VORX_BURN_WRITE));
  CAPIProgress progress(progress_);
  // Preparation must still succeed with this class; the missing library may only show up in
  // BurnCD.
  WithoutItsGenerator compilation(&progress);
  const DataPart part = CreateApiIsoCompilation({.track = track_}, compilation);
  ASSERT_TRUE(part.compilation &&
              PrepareApiIsoCompilationForBurn(compilation, &progress, part.flags,
                                              FromHandle(recorder)->GetDriver(), VORX_MEDIA_CD));
  BurnSettings settings;
  ApplyBurnFlagsToSettings(VORX_BURN_WRITE, settings, /*copy_count=*/1);

  EXPECT_FALSE(BurnCD(compilation, settings, progress, nullptr));
  // The message has to carry the file name in quotes, so that a user can tell which library is
  // absent.
  EXPECT_NE(TakeText(VorxGetLastErrors(9, 0)).find("\"kelnosuchgen.dll\" cannot be loaded from"),
            std::string::npos);
  GetVorxAPI().SetActiveBurnRecorder(nullptr);
}

// A second burn would share the recorder and the report, and a stop would pull the library away.
TEST_F(HardBurn, ABurnRunsAloneAndKeepsTheLibraryStarted) {
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  ASSERT_EQ(VorxInitImageRecorder(recorder, folder_.Path("a.iso").c_str(), 0, VORX_MEDIA_CD), 0);
  const VORX_WRITE_DISC disc = {.iso_track = track_, .media = VORX_MEDIA_CD};
  // Without callbacks, an inner burn cannot come back into on_percent_.
  const VORX_PROGRESS silent = {};
  const auto burn_again = [&] {
    return VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &silent);
  };
  std::vector<int32_t> answers;
  on_percent_ = [&](uint32_t) {
    // The attempts are made at the first report only; later reports find answers filled and let
    // the burn go on.
    if (!answers.empty()) return false;
    answers.push_back(burn_again());
    // Tried from this thread and from another, as a lock that its owner may take again would stop
    // only the second. The inner burn has to fail at once: if it waited for the outer one, join
    // would never return. The join also keeps the two threads from touching answers together.
    std::thread([&] { answers.push_back(burn_again()); }).join();
    answers.push_back(VorxDone());
    return false;
  };
  EXPECT_EQ(Burn(recorder, VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  // The two inner burns are refused, and VorxDone answers 1 while the outer burn is running. That
  // burn must still finish with its data intact.
  EXPECT_EQ(answers, (std::vector<int32_t>{VORX_BURN_FAILED, VORX_BURN_FAILED, 1}));
  ExpectDataIn(folder_.Host("a.iso"));
}

// The container is the caller's, and may be used again after the call.
TEST_F(HardBurn, AContainerKeepsNoProgressOfTheCall) {
  void* const container = VorxCreateFileSystemContainer();
  const VORX_WRITE_CONTAINER record = {.container = container, .iso_flags = kIsoFlags};
  AnswerImageName(folder_.Path("image.iso"));
  EXPECT_EQ(BurnRecord(OpenImageRecorder(), VORX_FORMAT_CONTAINER, &record), VORX_BURN_OK) << log_;
  CompilationContainer* const ours = CompilationContainer::From(container);
  ASSERT_TRUE(ours);
  // The progress object lives no longer than the call, so a pointer kept here would dangle at the
  // next use of the container.
  EXPECT_EQ(ours->GetCompilation().GetProgress(), nullptr);
  // The caller's reference is given up last, because ours points into the same container and holds
  // no reference of its own here.
  static_cast<FileSystemContent::IFileSystemDescContainer*>(container)->Release();
}

}  // namespace
}  // namespace vorx::test
