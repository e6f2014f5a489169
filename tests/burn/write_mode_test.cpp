// How the write mode is settled for the recorders of a burn. The caller's settings, the burn's copy
// of them and the recorder selection each hold a write mode, and each is changed for its own
// reason.
#include <gtest/gtest.h>

#include "burn/job/write_mode_decisions.h"
#include "core/devices/device_handle.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using enum WriteMode;

class Generator final : public CAbstractGenerator {
 public:
  bool Init(CProgress*, CCompilation&, const CTransferSettings&) override { return true; }
  bool Begin() override { return true; }
  bool Configure(WriteMode& mode, bool, bool) override {
    configured = mode;
    return true;
  }
  CTransferItem* GetFirstItem() override { return nullptr; }
  int32_t GetSessionCount() override { return sessions; }
  void End() override {}

  int32_t sessions = 1;
  std::optional<WriteMode> configured;
};

class Transfer final : public CAbstractTransfer {
 public:
  bool Connect(CAbstractGenerator&, CCompilation&, CProgress&) override { return true; }
  bool AllowsMultiSessionDAO() override { return false; }
  bool CanWriteMultiSessionDAO() override { return several_sessions_at_once; }
  bool CanWriteDAO() override { return true; }
  void CommitWriteModes() override { committed = selection.write_mode; }
  bool Prepare() override { return true; }
  TRACKMODE GetTrackMode(size_t) override { return TRM_DATA_MODE1; }
  bool UsesAddressMethod2(size_t) override { return false; }
  bool PrepareRecorder(size_t) override { return true; }
  WriteSizes GetWriteSizes(size_t) override { return {}; }
  void RemoveRecorder(size_t) override {}
  bool Start() override { return true; }
  bool Run(TransferPass) override { return true; }
  int32_t GetSourceRate() override { return 0; }
  bool HasVerifyNotice() override { return false; }
  void EndProgress() override {}
  void Finish() override {}
  void Close() override {}

  explicit Transfer(const CRecorderSelection& selection) : selection(selection) {}
  const CRecorderSelection& selection;
  bool several_sessions_at_once = true;
  std::optional<WriteMode> committed;
};

struct Compilation final : CCompilation {
  std::u16string_view GetName() const override { return u"compilation"; }
};

class WriteModes : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    compilation_.SetMediumTypeMask(DISC_MEDIA_TYPE::DVD_ANY);
    for (const char letter : {'E', 'F'}) recorders_.Add(FromHandle(OpenDrive(letter)));
    for (const auto& recorder : recorders_) selection_.recorders.push_back(&recorder->driver());
  }

  // The drives go with the library.
  void TearDown() override {
    while (!recorders_.empty()) recorders_.RemoveAt(0);
    LibraryTest::TearDown();
  }

  // As the burn has it when the decisions begin.
  WriteMode Decide(WriteMode requested) {
    record_.write_mode = requested;
    copy_ = record_;
    selection_.write_mode = requested;
    CBurnContext context(recorders_, transfer_, generator_, compilation_, progress_, copy_,
                         selection_);
    return DecideWriteMode(context, record_);
  }

  // The transfer, the generator and the selection follow the decision; the record and its copy
  // keep what the caller asked for.
  void ExpectModes(WriteMode transfer, WriteMode generator, WriteMode selection, WriteMode asked) {
    EXPECT_EQ(transfer_.committed, transfer);
    EXPECT_EQ(generator_.configured, generator);
    EXPECT_EQ(selection_.write_mode, selection);
    EXPECT_EQ(record_.write_mode, asked);
    EXPECT_EQ(copy_.write_mode, asked);
  }

  const SimulatedDrive e_{"dvd-r"};
  const SimulatedDrive f_{"dvd-r"};
  CRecArray recorders_;
  CRecorderSelection selection_;
  Compilation compilation_;
  CDummyProgress progress_;
  Generator generator_;
  Transfer transfer_{selection_};
  BurnSettings record_;
  BurnSettings copy_;
};

TEST_F(WriteModes, TheRecordersModeReachesTheSelection) {
  // Not for several recorders at once: they write disc-at-once.
  EXPECT_EQ(Decide(AudioMaster), DiscAtOnce);
  ExpectModes(DiscAtOnce, DiscAtOnce, DiscAtOnce, AudioMaster);
}

TEST_F(WriteModes, SessionsThatCannotBeWrittenAtOnceChangeOnlyTheSelection) {
  generator_.sessions = 2;
  transfer_.several_sessions_at_once = false;
  EXPECT_EQ(Decide(DiscAtOnce), DiscAtOnce);
  ExpectModes(DiscAtOnce, TrackAtOnce, TrackAtOnce, DiscAtOnce);
  EXPECT_NE(Errors().find("we switch back to TAO"), std::string::npos) << Errors();
}

}  // namespace
}  // namespace vorx::test
