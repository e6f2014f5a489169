// The waits for discs and the steps of a burn around them, also with drivers that do what no
// simulated drive does.
#include "burn/job/burn_cd.h"
#include "burn/wait/wait_for_discs.h"
#include "compilation/data/track_conversion.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/progress/api_progress.h"
#include "core/recorders/recorder_array.h"
#include "tests/burn/relay_driver.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using enum DriveProperty;

// Matches by the number of the driver error, so other entries in the list do not disturb the
// answer. The list outlives a single burn, which is why tests that check twice clear it in
// between.
bool ListHolds(DriveError error) {
  return std::ranges::count(ERRGetAllErrors(), static_cast<int32_t>(error), &CVorxError::GetError) >
         0;
}

// Finds an entry by the line number that it carries, for a test that must tell one reporting place
// from others.
bool ListHoldsLine(int32_t line) {
  return std::ranges::count(ERRGetAllErrors(), line, &CVorxError::GetLine) > 0;
}

// The smallest compilation that a wait can be asked about: it takes any kind of DVD, so a CD-R in
// the drive does not satisfy it.
class AnyDvd final : public CCompilation {
 public:
  AnyDvd() { SetMediumTypeMask(DISC_MEDIA_TYPE::DVD_ANY); }
  std::u16string_view GetName() const override { return u"AnyDvd"; }
};

// A wait without a burn, over the recorders that a test gives it.
class WaitContext final : public IBurnContext {
 public:
  CRecArray& GetRecorders() override { return recorders; }
  CCompilation& GetCompilation() override { return compilation; }
  BurnSettings& GetSettings() override { return settings; }
  CProgress* GetProgress() override { return &progress; }

  // Public, so that a test can add recorders and look at their marks after the wait; the getters
  // hand out these same objects by reference.
  CRecArray recorders;
  AnyDvd compilation;
  BurnSettings settings;
  CDummyProgress progress;
};

// Its tracks cannot be made for the first disc that it is shown, but for the next.
class PreparedAtTheSecondTry final : public CAPIIsoCompilation {
 public:
  using CAPIIsoCompilation::CAPIIsoCompilation;
  // Depends on the counter below: it answers true until the generator name has been asked for
  // three times, and false from then on.
  bool OnRecorderEvent(DISC_MEDIA_TYPE) override { return names < 3; }
  bool NeedsFullPreparation() override { return true; }
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override {
    // Only the second request gets an empty name, which stands for tracks that cannot be made. The
    // first and every one from the third on go to the base class, so a retry can succeed.
    return ++names == 2 ? u"" : CAPIIsoCompilation::GetGeneratorLibraryName(settings, progress);
  }
  int names = 0;
};

// Counts how often the burn asks its two questions. The append question is answered with no, while
// the close mode stays that of the base class.
class Questioned final : public CAPIIsoCompilation {
 public:
  using CAPIIsoCompilation::CAPIIsoCompilation;
  bool CanAppend() override {
    ++appends;
    return false;
  }
  int32_t GetSessionCloseMode() override {
    ++close_modes;
    return CAPIIsoCompilation::GetSessionCloseMode();
  }
  int appends = 0;
  int close_modes = 0;
};

class BurnSteps : public BurnTest {
 protected:
  // Opens the simulated drive by its letter and turns the handle into the recorder behind it. A
  // SimulatedDrive must exist first: the first one answers to E, the second to F.
  static CRecorderInfo& Recorder(char letter) { return *FromHandle(OpenDrive(letter)); }
  static CDRDriver& DriverOf(char letter) { return *Recorder(letter).GetDriver(); }

  void AnswerImageName() {
    // The name is captured by value, because the handler is called long after this function has
    // returned.
    on_dialog_ = [name = folder_.Path("image.iso")](int32_t request, intptr_t data,
                                                    intptr_t) -> int32_t {
      if (request != VORX_DIALOG_IMAGE_FILE_NAME) return VORX_ANSWER_DEFAULT;
      // For this request `data` carries the address of the UTF-16 buffer that takes the file name.
      std::ranges::copy(name, reinterpret_cast<char16_t*>(data));
      return VORX_ANSWER_YES;
    };
  }

  // Writes and verifies a CD with the recorders of `settings`, or by its recorder source.
  bool BurnWith(BurnSettings& settings, CAPIIsoCompilation* compilation = nullptr) {
    CAPIProgress progress(progress_);
    CAPIIsoCompilation plain(&progress);
    // Tests that watch or steer the compilation pass their own; the others burn the plain one,
    // which lives only for this call.
    CAPIIsoCompilation& data = compilation ? *compilation : plain;
    data.SetProgress(&progress);
    CreateApiIsoCompilation({.track = track_}, data);
    PrepareApiIsoCompilationForBurn(data, &progress, kIsoFlags, nullptr, VORX_MEDIA_CD);
    data.SetMultisessionType(MultisessionType::None);
    settings.verify = settings.close_disc = true;
    settings.write_speed = kMaxSpeed;
    // A list given by the test selects itself. Without one the recorder source set by the test
    // stays, which the tests for the image recorder and for missing recorders rely on.
    if (settings.recorders) settings.recorder_source = RecorderSource::List;
    const bool burned = BurnCD(data, settings, progress, nullptr);
    // The active recorder belongs to the whole API, so it is taken back here to keep it out of the
    // next burn.
    GetVorxAPI().SetActiveBurnRecorder(nullptr);
    return burned;
  }

  // Takes the settings by value: the pointer to the local recorder array goes into the copy only
  // and does not outlast the call.
  bool BurnThrough(RelayDriver& relay, BurnSettings settings = {}) {
    CRecArray recorders;
    // The recorder is the real one of drive E, but its commands go through the relay, where a test
    // can change the answers.
    recorders.Add(&Recorder('E'), relay);
    settings.recorders = &recorders;
    return BurnWith(settings);
  }
};

// The CD-R does not fit the DVD compilation, so the wait cannot succeed and ends only because the
// idle handler gives it up. The eject mark stands for a tray that the engine closed itself; its
// clearing shows that the way out has dealt with that tray.
TEST_F(BurnSteps, AWaitThatIsGivenUpOpensTheTraysThatTheEngineClosed) {
  const SimulatedDrive drive("cd-r");
  WaitContext context;
  CRecorderStatus& recorder = context.recorders.Add(&Recorder('E'));
  recorder.eject_mark = true;
  // True from the idle handler ends the wait at once.
  on_idle_ = [] { return true; };
  EXPECT_FALSE(WaitForDiscMulti(context, nullptr));
  EXPECT_FALSE(recorder.eject_mark);
}

// Once the user has brought one disc back, the other drives are not waited for.
TEST_F(BurnSteps, AReloadForTheVerificationPromptsForOneDriveOnly) {
  SimulatedDrive first("dvd+r");
  SimulatedDrive second("dvd+r");
  RelayDriver one(DriverOf('E'));
  RelayDriver two(DriverOf('F'));
  WaitContext context;
  for (auto [letter, relay] : {std::pair{'E', &one}, std::pair{'F', &two}}) {
    // Both drives want a reload before the verification but cannot pull in their trays themselves,
    // so the user has to be asked.
    relay->answers = {{ReloadNeeds, reload_need::kBeforeVerify}, {CanLoad, 0}};
    context.recorders.Add(&Recorder(letter), *relay);
  }
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    // The user closes the first tray only. If the second drive were waited for too, its tray would
    // still be open and the reload could not end well.
    if (request == VORX_DIALOG_WAIT_FOR_DISC) first.CloseTray();
    return VORX_ANSWER_DEFAULT;
  };
  EXPECT_TRUE(EjectAndReloadDiscs(context));
  EXPECT_FALSE(first.State().tray_open);
  EXPECT_TRUE(second.State().tray_open);
}

// The pauses of a reload are for trays that move; a drive that kept its disc is waited for only
// while it is not ready.
TEST_F(BurnSteps, AReloadPausesOnlyForTraysThatMoveOrDrivesThatAreNotReady) {
  SimulatedDrive drive("dvd+r");
  // Measures on the clock of the fixture, so the result is the time that the reload spent in its
  // pauses, in milliseconds.
  const auto waited = [&](RelayDriver& relay) {
    WaitContext context;
    context.recorders.Add(&Recorder('E'), relay);
    const Milliseconds start = clock_.Now();
    EXPECT_TRUE(EjectAndReloadDiscs(context));
    return (clock_.Now() - start).count();
  };
  RelayDriver kept(DriverOf('E'));
  EXPECT_EQ(waited(kept), 0);
  // The drive still has its disc but reports busy for a while, so some pause is expected, without
  // a fixed length.
  drive.StayBusy(3);
  EXPECT_GT(waited(kept), 0);
  RelayDriver reloaded(DriverOf('E'));
  reloaded.answers = {{ReloadNeeds, reload_need::kBeforeVerify}, {CanLoad, 1}};
  // Here the tray really goes out and in again, which costs at least two seconds of pauses.
  EXPECT_GE(waited(reloaded), 2000);
  EXPECT_FALSE(drive.State().tray_open);
}

// Each refusal is tried with a fresh relay and an empty list, so an entry from the round before
// cannot be taken for one of this round.
TEST_F(BurnSteps, ATrayThatCannotBeClosedLeavesNoErrorOfTheReload) {
  const SimulatedDrive drive("dvd+r");
  for (const DriveError refusal : {DriveError::CannotLoadTray, DriveError::TrayMechanismFailed,
                                   DriveError::MediumRemovalPrevented}) {
    ERRClearErrors();
    RelayDriver relay(DriverOf('E'));
    relay.answers = {{ReloadNeeds, reload_need::kBeforeVerify}, {CanLoad, 1}};
    relay.load_answer = refusal;
    WaitContext context;
    context.recorders.Add(&Recorder('E'), relay);
    EXPECT_TRUE(EjectAndReloadDiscs(context));
    // The load is tried a second time after the refusal, and then the reload goes on without it
    // and still succeeds.
    EXPECT_EQ(relay.loads, 2);
    EXPECT_FALSE(ListHolds(refusal)) << static_cast<int>(refusal);
  }
}

// What the driver reports while it is only asked is no condition of the recorder that fails the
// burn.
TEST_F(BurnSteps, QuestionsToTheDriverLeaveNoConditionBehind) {
  SimulatedDrive drive("cd-r");
  RelayDriver asked(DriverOf('E'));
  // The relay reports the condition while it is asked about the disc. The burn must succeed and
  // the entry must be gone from the list afterwards.
  asked.disc_info_entry = DriveError::RecorderCondition;
  EXPECT_TRUE(BurnThrough(asked)) << log_;
  EXPECT_FALSE(ListHolds(DriveError::RecorderCondition));

  // The first burn has written and closed its disc, so the second part needs a blank one.
  drive.Insert("cd-r");
  ERRClearErrors();
  RelayDriver reset(DriverOf('E'));
  reset.reset_answer = DriveError::RecorderCondition;
  BurnSettings simulated;
  simulated.simulate = true;
  EXPECT_TRUE(BurnThrough(reset, simulated)) << log_ << Errors();
  EXPECT_FALSE(ListHolds(DriveError::RecorderCondition));
}

TEST_F(BurnSteps, TheDiscBroughtBackAfterTheSimulationIsAskedWhereItGoesOn) {
  const SimulatedDrive drive("cd-r");
  RelayDriver relay(DriverOf('E'));
  // A drive that does not keep its disc after the simulation makes the burn ask for it again
  // before the real writing.
  relay.answers = {{KeepsDiscAfterSimulation, 0}};
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    // The failure is armed only when the wait for the disc is over, so it hits the address
    // question after the reload and not an earlier one.
    if (request == VORX_DIALOG_WAIT_DONE) relay.fail_next_address = true;
    return VORX_ANSWER_DEFAULT;
  };
  BurnSettings simulated;
  simulated.simulate = true;
  EXPECT_TRUE(BurnThrough(relay, simulated)) << log_;
  // The failed question leaves its entry, yet the burn goes on and the data must be on the disc.
  EXPECT_TRUE(ListHoldsLine(4875));
  ExpectDataIn(drive.HostFile());
}

TEST_F(BurnSteps, TracksThatCannotBeMadeForADiscAreTriedAgainForTheNext) {
  SimulatedDrive drive("cd-r");
  // The wait opens the tray to have the disc changed; the user pushes the same one back.
  on_idle_ = [&, polls = 0]() mutable {
    if (drive.State().tray_open) drive.CloseTray();
    // The limit on polls turns a wait that does not end into a failed test instead of a hanging
    // one.
    return ++polls > 2000;
  };
  CAPIProgress progress(progress_);
  PreparedAtTheSecondTry data(&progress);
  CRecArray recorders;
  recorders.Add(&Recorder('E'));
  BurnSettings settings;
  settings.recorders = &recorders;
  EXPECT_TRUE(BurnWith(settings, &data)) << log_ << Errors();
  // One request before the empty name, the empty one itself, and at least one more that succeeds.
  EXPECT_GE(data.names, 3);
  ExpectDataIn(drive.HostFile());
}

TEST_F(BurnSteps, TheCompilationIsAskedAboutTheImageAndTheEndOfItsSession) {
  AnswerImageName();
  CAPIProgress progress(progress_);
  Questioned data(&progress);
  BurnSettings settings;
  settings.recorder_source = RecorderSource::ImageRecorder;
  EXPECT_TRUE(BurnWith(settings, &data)) << log_;
  // The append question comes exactly once, while the close mode may be asked for repeatedly.
  EXPECT_EQ(data.appends, 1);
  EXPECT_GT(data.close_modes, 0);
  ExpectDataIn(folder_.Host("image.iso"));
}

// Neither burns with the recorder that the caller chose for another burn.
TEST_F(BurnSteps, ARecorderSourceWithoutRecordersBurnsNothing) {
  const SimulatedDrive drive("cd-r");
  for (const auto source : {RecorderSource::List, static_cast<RecorderSource>(7)}) {
    // Set anew in each round, since BurnWith takes the active recorder back. It is the bait: a
    // burn that fell back on it would write to drive E.
    GetVorxAPI().SetActiveBurnRecorder(&Recorder('E'));
    BurnSettings settings;
    settings.recorder_source = source;
    EXPECT_FALSE(BurnWith(settings)) << static_cast<int>(source);
    EXPECT_NE(Errors().find("No recorder is selected."), std::string::npos);
    // Block 16 is where the volume descriptors of an ISO 9660 image begin, so zeros there show
    // that no image was written.
    EXPECT_EQ(drive.ReadBlocks(16, 1), std::string(2048, '\0'));
  }
}

TEST_F(BurnSteps, ABurnTurnedAwayForAnotherSaysWhyInItsLogAndReport) {
  AnswerImageName();
  std::string refused_log;
  std::string refused_report;
  // These are plain C callbacks without captures, so the string to fill travels in `user_data`.
  VORX_PROGRESS second = {.on_log_line =
                              [](void* self, int32_t, const VORX_WCHAR* text) {
                                *static_cast<std::string*>(self) += ToUtf8(text) + "\n";
                              },
                          .user_data = &refused_log};
  // The second burn is started from inside the progress of the first, so the first is certainly
  // still running. The handler returns false to let the first one carry on.
  on_percent_ = [&](uint32_t) {
    // The report is filled after the first attempt, which keeps later percent calls from starting
    // further burns.
    if (!refused_report.empty()) return false;
    const VORX_WRITE_DISC disc = {.iso_track = track_, .media = VORX_MEDIA_CD};
    EXPECT_EQ(
        VorxBurn(OpenImageRecorder(), VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &second),
        VORX_BURN_FAILED);
    refused_report = TakeText(VorxGetErrorLog());
    return false;
  };
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  // The comparison is exact: the refused burn logs this one line and nothing of the burn that is
  // running.
  EXPECT_EQ(refused_log, "Another burn of this program is running.\n");
  EXPECT_NE(refused_report.find("Another burn of this program is running."), std::string::npos);
  ExpectDataIn(folder_.Host("image.iso"));
}

// Without a progress there is nobody to report to, so the reason has to be found in the error log.
TEST_F(BurnSteps, ADataBurnWithoutProgressFailsAsItsInitialization) {
  const VORX_WRITE_DISC disc = {.iso_track = track_, .media = VORX_MEDIA_CD};
  EXPECT_EQ(
      VorxBurn(OpenImageRecorder(), VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, nullptr),
      VORX_BURN_FAILED);
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("Initialization failed"), std::string::npos);
}

}  // namespace
}  // namespace vorx::test
