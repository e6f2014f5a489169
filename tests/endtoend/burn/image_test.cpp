// VorxBurn to the image recorder.
#include <filesystem>
#include <functional>

#include "support/text/text.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "vorx/file_system.h"
#include "vorx/file_system_content.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using namespace FileSystemContent;

// Burns a data track to image files and checks the result code, the log, the reported phases and
// the bytes left on disk. A test usually gets a device from RecorderFor, sets callbacks such as
// on_percent_, and calls Burn or BurnRecord, which run the callbacks while the burn is in
// progress. A percent callback returns true to abort and false to go on, and the mishaps wait
// until VORX_PHASE_IMAGE_WRITE_STARTED has been reported. The image's name comes either from
// VorxInitImageRecorder or from the dialog callback that AnswerNames installs. Many tests of
// failures end with ExpectNextBurnWorks, which shows that the library is still usable.
class ImageBurn : public BurnTest {
 protected:
  // The call with nullptr detaches the image of an earlier burn, so that the recorder can take a
  // new name. Its result is not checked, unlike that of the second call, which attaches the file.
  VORX_DEVICE_HANDLE RecorderFor(std::string_view name, VORX_MEDIA_TYPE media = VORX_MEDIA_CD) {
    const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
    VorxInitImageRecorder(recorder, nullptr, 0, 0);
    EXPECT_EQ(VorxInitImageRecorder(recorder, folder_.Path(name).c_str(), 0, media), 0);
    return recorder;
  }

  // Makes the dialog callback answer these names, the last one again and again.
  void AnswerNames(std::vector<std::string> names) {
    // The names are captured by value because the callback outlives this call, and mutable lets
    // next advance between requests. With two names the first request gets index 0, the second
    // index 1, and later ones min(2, 1) = 1. The list must not be empty.
    on_dialog_ = [=, this, next = size_t{0}](int32_t request, intptr_t data,
                                             intptr_t size) mutable -> int32_t {
      if (request != VORX_DIALOG_IMAGE_FILE_NAME) return VORX_ANSWER_DEFAULT;
      // The request passes the address of the buffer for the name in data and its length in size,
      // which bounds the copy.
      CopyText({reinterpret_cast<char16_t*>(data), static_cast<size_t>(size)},
               folder_.Path(names[std::min(next++, names.size() - 1)]));
      return VORX_ANSWER_YES;
    };
  }

  // Asked while the burn runs, so it starts no process: a child forked while the engine holds the
  // image open keeps the image's lock until it runs its program, and the engine's next open of the
  // image would find it taken.
  bool HoldsBytes(std::string_view name) {
    // With an error code the call does not throw for a missing file, so a missing image and an
    // empty one both give false.
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(folder_.Path(name)), error);
    return !error && size > 0;
  }

  // Replaces on_percent_ first, since the test's own callback could abort or damage this burn too.
  // A test that has cut or removed data.bin must write it back before it calls this.
  void ExpectNextBurnWorks() {
    on_percent_ = [](uint32_t) { return false; };
    EXPECT_EQ(Burn(RecorderFor("next.iso"), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
    ExpectDataIn(folder_.Host("next.iso"));
  }
};

// Writes its bytes, or fails after half of them.
class Producer final : public IFileProducer {
 public:
  // Only a reference to the bytes is kept, so the string must outlive the producer.
  Producer(const std::string& bytes, bool fails) : bytes_(bytes), fails_(fails) {}

  // The status is 0 for success and 1 for failure. A failing producer has already put half of its
  // bytes into the stream, so the burn breaks in the middle of the file and not before it.
  int32_t Produce(IDataInputStream2* stream) override {
    stream->Write(bytes_.data(), static_cast<uint32_t>(fails_ ? bytes_.size() / 2 : bytes_.size()));
    return fails_;
  }
  // The producers are local variables of the test, so neither Release nor Destroy may free them.
  void Release() override {}
  void* Destroy(uint32_t) override { return nullptr; }

 private:
  const std::string& bytes_;
  const bool fails_;
};

// Takes the same track by three routes, the estimate in blocks, the read handle and a real burn,
// and compares what they give.
TEST_F(ImageBurn, EstimateReadHandleAndImageAgree) {
  item_->timeStamp = {.day = 1, .year = 120};
  const VORX_DEVICE_HANDLE recorder = RecorderFor("a.iso");
  const TRACK_BUILD_OPTIONS options = {.device = recorder};
  const uint32_t blocks = VorxEstimateTrackSize(track_, VORX_ESTIMATE_EXACT, &options);
  uint64_t size = 0;
  const VorxPtr<IVorxFileSystemFileHandle> handle(
      VorxCreateFileSystemReadHandle(track_, &options, &size));
  ASSERT_TRUE(handle);
  std::string read(size, '\0');
  ASSERT_EQ(handle->Read(read.data(), size), static_cast<int64_t>(size));

  std::vector<uint32_t> percents;
  // Percentages from before the write phase are left out, so the check of their order covers that
  // phase alone.
  on_percent_ = [&](uint32_t percent) {
    if (Reported(VORX_PHASE_IMAGE_WRITE_STARTED)) percents.push_back(percent);
    return false;
  };
  ASSERT_EQ(Burn(recorder, VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Reported(VORX_PHASE_IMAGE_WRITE_DONE));
  // Equal neighbours count as sorted: a percentage may be reported twice, but never a smaller one
  // after a larger one.
  EXPECT_TRUE(std::ranges::is_sorted(percents) && percents.back() == 100);
  EXPECT_EQ(clock_.Now().count(), 0) << "a burn to an image has slept";

  const std::string image = folder_.Read("a.iso");
  EXPECT_EQ(image.size(), size);
  EXPECT_EQ(image.size(), blocks * 2048u);
  // The structures in front of the data hold the time of day.
  const size_t data = image.find(content_);
  ASSERT_NE(data, std::string::npos);
  // The offset found in the image is used for both, so this also fails if the handle puts the data
  // at another place.
  EXPECT_TRUE(image.substr(data) == read.substr(data));
  // The part in front of the data was not compared, so the handle's bytes are stored as an image
  // of their own and read back through their own structures.
  folder_.Write("read.iso", read);
  ExpectDataIn(folder_.Host("read.iso"));
  EXPECT_NE(user_data_.Read("VorxHistory.log").find("Protocol of DlgWaitCD"), std::string::npos);
}

// Uses one container and one record for both burns, so anything that the failed burn left behind
// in them would show in the second.
TEST_F(ImageBurn, AContainerBurnsAgainAfterItsProducerHasFailed) {
  Producer failing(content_, /*fails=*/true);
  Producer working(content_, /*fails=*/false);
  auto* container = static_cast<IFileSystemDescContainer*>(VorxCreateFileSystemContainer());
  IDirectoryContainer* root = container->GetRootContainer();
  const VORX_WRITE_CONTAINER record = {.container = container,
                                       .iso_flags = VORX_ISO_ISO9660 | VORX_ISO_JOLIET};

  // The entry promises the full size, while its producer delivers half of it and reports failure.
  root->AddProducedFile(u"broken.bin", &failing, content_.size(), 0, 0);
  EXPECT_EQ(BurnRecord(RecorderFor("a.iso"), VORX_FORMAT_CONTAINER, &record), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("broken.bin")) << log_;
  EXPECT_FALSE(HoldsBytes("a.iso"));

  // The record points at the container, so this change to its tree reaches the second burn without
  // a new record.
  root->RemoveEntry(u"broken.bin");
  root->AddDirectory(u"made", 0)->AddProducedFile(u"data.bin", &working, content_.size(), 0, 0);
  // No file is attached here: the recorder still has a.iso from the failed burn, and the image is
  // expected under that name.
  EXPECT_EQ(BurnRecord(OpenImageRecorder(), VORX_FORMAT_CONTAINER, &record), VORX_BURN_OK) << log_;
  ExpectDataIn(folder_.Host("a.iso"), "made/data.bin");
  // The record holds a plain pointer to the container, so the release comes after the last burn.
  container->Release();
}

// Damages the source while the image is being written, once by removing it and once by cutting it
// to 1000 bytes.
TEST_F(ImageBurn, ASourceThatVanishesOrShrinksIsNamed) {
  for (const char* damage : {"rm", "truncate -s 1000"}) {
    on_percent_ = [&, done = false](uint32_t) mutable {
      // The exchange returns the old value of done, so the command runs once in each burn.
      // Reported is tested first, so calls before the write phase leave done false.
      if (Reported(VORX_PHASE_IMAGE_WRITE_STARTED) && !std::exchange(done, true)) {
        MustRun(damage + (" " + Quote(folder_.Host("data.bin"))));
      }
      return false;
    };
    EXPECT_EQ(Burn(RecorderFor("a.iso"), VORX_MEDIA_CD), VORX_BURN_FAILED) << damage;
    EXPECT_TRUE(Logged("data.bin")) << log_;
    EXPECT_NE(TakeText(VorxGetErrorLog()).find("data.bin"), std::string::npos);
    EXPECT_FALSE(HoldsBytes("a.iso"));
    // Makes the source whole again for the next round and for the burn after the loop.
    folder_.Write("data.bin", content_);
  }
  ExpectNextBurnWorks();
}

TEST_F(ImageBurn, AnAbortLeavesNoImage) {
  on_percent_ = [&](uint32_t percent) {
    return Reported(VORX_PHASE_IMAGE_WRITE_STARTED) && percent > 10;
  };
  // No file is attached in this test, so the engine has to ask for the name.
  AnswerNames({"a.iso"});
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_ABORTED);
  EXPECT_TRUE(Reported(VORX_PHASE_IMAGE_WRITE_ABORTED) && Logged("aborted")) << log_;
  // Listing the whole folder also catches a draft under another name, which a look at a.iso alone
  // would miss.
  EXPECT_EQ(MustRun("cd " + Quote(folder_.Host()) + " && ls"), "data.bin\n");
  ExpectNextBurnWorks();
}

// The new image is written beside the old one, which it replaces only when it is whole.
TEST_F(ImageBurn, AFailedOrAbortedBurnLeavesTheOldImageAsItWas) {
  // This and fails only install a percent callback when they are called. Each case calls one of
  // them anew, so done starts as false every time.
  const std::function<void()> aborts = [&] {
    on_percent_ = [&](uint32_t percent) {
      return Reported(VORX_PHASE_IMAGE_WRITE_STARTED) && percent > 10;
    };
  };
  const std::function<void()> fails = [&] {
    on_percent_ = [&, done = false](uint32_t percent) mutable {
      if (Reported(VORX_PHASE_IMAGE_WRITE_STARTED) && percent > 10 && !std::exchange(done, true))
        MustRun("truncate -s 1000 " + Quote(folder_.Host("data.bin")));
      return false;
    };
  };
  const struct {
    const char* name;
    const std::function<void()>& mishap;
    int32_t result;
    bool asked;  // for the name, else attached
    bool through_link;
  } cases[] = {
      {"aborted", aborts, VORX_BURN_ABORTED, false, false},
      {"failed", fails, VORX_BURN_FAILED, false, false},
      {"aborted, asked", aborts, VORX_BURN_ABORTED, true, false},
      {"failed, asked", fails, VORX_BURN_FAILED, true, false},
#ifndef _WIN32  // Wine shows the host's links as the files that they lead to
      {"aborted, link", aborts, VORX_BURN_ABORTED, false, true},
#endif
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Clears what the case before has left, so that each one starts with its own old image.
    MustRun("cd " + Quote(folder_.Host()) + " && rm -rf keep.iso old && mkdir old");
    const std::string old_image = test.through_link ? "old/keep.iso" : "keep.iso";
    // The old image is 100 * 2048 = 204800 bytes cut from the content, a known text to compare
    // with after the burn.
    folder_.Write(old_image, content_.substr(0, 100 * 2048));
    if (test.through_link)
      MustRun("cd " + Quote(folder_.Host()) + " && ln -s old/keep.iso keep.iso");
    // The cases that fail cut this file to 1000 bytes, so it is written anew for each case.
    folder_.Write("data.bin", content_);
    test.mishap();
    if (test.asked) AnswerNames({"keep.iso"});
    // The end of the round before has detached the file, so a recorder that is merely opened has
    // no name and the engine must ask.
    const VORX_DEVICE_HANDLE recorder = test.asked ? OpenImageRecorder() : RecorderFor("keep.iso");
    EXPECT_EQ(Burn(recorder, VORX_MEDIA_CD), test.result) << log_;
    VorxInitImageRecorder(recorder, nullptr, 0, 0);  // which Windows asks for before it is read
    EXPECT_TRUE(folder_.Read(old_image) == content_.substr(0, 100 * 2048));
    // The link must still be a link, not a regular file that took its place.
    if (test.through_link) MustRun("test -L " + Quote(folder_.Host("keep.iso")));
    // The search goes into the sub-folders, so it also finds a draft beside the target of the link
    // in old.
    EXPECT_EQ(MustRun("find " + Quote(folder_.Host()) + " -name '*.tmp'"), "") << "a draft is left";
  }
  folder_.Write("data.bin", content_);
  ExpectNextBurnWorks();
}

#ifndef _WIN32
// Follows two links, from a.iso to far/link.iso and from there to far/away/b.iso. The second one
// is relative to far, so it resolves only when it is read from the folder that it lies in.
TEST_F(ImageBurn, AFinishedImageReplacesWhatALinkLeadsTo) {
  MustRun("cd " + Quote(folder_.Host()) +
          " && mkdir -p far/away && echo old >far/away/b.iso && ln -s away/b.iso far/link.iso" +
          " && ln -s far/link.iso a.iso");
  EXPECT_EQ(Burn(RecorderFor("a.iso"), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  MustRun("cd " + Quote(folder_.Host()) + " && test -L a.iso && test -L far/link.iso");
  ExpectDataIn(folder_.Host("far/away/b.iso"));
  EXPECT_EQ(MustRun("find " + Quote(folder_.Host()) + " -name '*.tmp'"), "");
}
#endif

// Once the image has replaced the old one, an abort comes too late to be true.
TEST_F(ImageBurn, AnAbortAfterTheImageIsWholeLetsTheBurnSucceed) {
  // There is no a.iso at the start, so this answers false until the new image has taken that name,
  // and true from then on.
  on_is_aborted_ = [&] { return HoldsBytes("a.iso"); };
  EXPECT_EQ(Burn(RecorderFor("a.iso"), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Reported(VORX_PHASE_IMAGE_WRITE_DONE)) << log_;
  EXPECT_FALSE(Reported(VORX_PHASE_IMAGE_WRITE_ABORTED));
  ExpectDataIn(folder_.Host("a.iso"));
}

// What a callback of the burn, or another thread meanwhile, may not do: stop the library, begin
// another burn, or take the image away. Each is refused, and the burn goes on to a whole image.
TEST_F(ImageBurn, CallsThatWouldPullTheBurnApartAreRefused) {
  const VORX_WRITE_DISC disc = {.iso_track = track_, .media = VORX_MEDIA_CD};
  // This record has no callbacks, so the nested burn cannot come back into the percent callback
  // that started it.
  const VORX_PROGRESS quiet = {};
  // One forbidden call, the image that is burnt meanwhile, and the answer that means refusal.
  struct Case {
    std::string image;
    std::function<int32_t(VORX_DEVICE_HANDLE)> call;
    int32_t answer;
  };
  const Case cases[] = {
      {"done.iso", [](VORX_DEVICE_HANDLE) { return int32_t{VorxDone()}; }, 1},
      {"again.iso",
       [&](VORX_DEVICE_HANDLE recorder) {
         return VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &quiet);
       },
       VORX_BURN_FAILED},
      {"detach.iso",
       [](VORX_DEVICE_HANDLE recorder) { return VorxInitImageRecorder(recorder, nullptr, 0, 0); },
       VORX_DEVICE_ERROR},
  };
  for (const Case& test : cases) {
    const VORX_DEVICE_HANDLE recorder = RecorderFor(test.image);
    std::vector<int32_t> answers;
    on_percent_ = [&](uint32_t) {
      // The call is repeated at each report of the write phase, with the recorder that is burning.
      if (Reported(VORX_PHASE_IMAGE_WRITE_STARTED)) answers.push_back(test.call(recorder));
      return false;
    };
    EXPECT_EQ(Burn(recorder, VORX_MEDIA_CD), VORX_BURN_OK) << test.image << log_;
    // Without any answer the comparison below would be 0 with 0 and pass.
    EXPECT_FALSE(answers.empty()) << test.image;
    EXPECT_EQ(std::ranges::count(answers, test.answer), std::ssize(answers)) << test.image;
    ExpectDataIn(folder_.Host(test.image));
    ExpectNextBurnWorks();  // also that the library is still started
  }
}

TEST_F(ImageBurn, ATrackThatIsTooLargeForTheMediumFailsAtOnce) {
  // This extends the file without writing data. 900M is 943718400 bytes or 460800 blocks of 2048,
  // more than a CD holds.
  MustRun("truncate -s 900M " + Quote(folder_.Host("data.bin")));
  folder_.Write("a.iso", "an older image");
  EXPECT_EQ(Burn(RecorderFor("a.iso"), VORX_MEDIA_CD), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("not enough room")) << log_;
  // The old text is still there, so the burn failed before it touched the existing file.
  EXPECT_EQ(MustRun("cat " + Quote(folder_.Host("a.iso"))), "an older image");
}

TEST_F(ImageBurn, AFullTargetFailsAndIsNamed) {
  // Linux fails every write to /dev/full for lack of space, so this target can be opened but takes
  // no data.
  MustRun("ln -s /dev/full " + Quote(folder_.Host("full.iso")));
  EXPECT_EQ(Burn(RecorderFor("full.iso"), VORX_MEDIA_CD), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("full.iso")) << log_;
  ExpectNextBurnWorks();
}

// Tries an existing file with another ending, then a folder that does not exist, and last a bad
// name followed by a good one.
TEST_F(ImageBurn, AsksForTheNameAndKeepsAFileThatItCannotReplace) {
  folder_.Write("old.img", "precious");
  AnswerNames({"old.img"});
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_FAILED);
  EXPECT_EQ(folder_.Read("old.img"), "precious");

  // Every request gets this same bad name, so the burn must give up at some point instead of
  // asking for ever.
  AnswerNames({"no/room.iso"});
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_FAILED);

  // The first name is turned down and the engine asks again, so the second name lets the same burn
  // succeed.
  AnswerNames({"no/room.iso", "a.iso"});
  EXPECT_EQ(Burn(OpenImageRecorder(), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  ExpectDataIn(folder_.Host("a.iso"));
  ExpectNextBurnWorks();
}

TEST_F(ImageBurn, AnImageOfAnotherKindIsRefusedAtOnceWithTheReason) {
  folder_.Write("old.img", "precious");
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  for (const char* name : {"new.img", "old.img"}) {
    // Cleared for each name, so that the text found below comes from this call and not from the
    // round before.
    VorxClearErrors();
    EXPECT_EQ(VorxInitImageRecorder(recorder, folder_.Path(name).c_str(), 0, VORX_MEDIA_CD),
              VORX_DEVICE_ERROR);
    EXPECT_NE(Errors().find("ends in \".iso\""), std::string::npos) << name;
  }
  // A refused name must not leave a new file behind either.
  EXPECT_FALSE(Shell("test -e " + Quote(folder_.Host("new.img"))).ok());
  EXPECT_EQ(folder_.Read("old.img"), "precious");
  ExpectNextBurnWorks();
}

TEST_F(ImageBurn, RefusesWhatItCannotBurn) {
  const VORX_DEVICE_HANDLE recorder = RecorderFor("a.iso");
  const VORX_WRITE_DISC data = {.iso_track = track_};
  const VORX_WRITE_DISC hd_dvd = {.iso_track = track_, .media = VORX_MEDIA_HD_DVD_R};
  const VORX_WRITE_DISC mixed = {.iso_track = track_, .mixed_mode = true, .track_count = 1};
  const VORX_WRITE_IMAGE image = {};
  const VORX_WRITE_VIDEO_CD video_cd = {};
  const VORX_WRITE_FREESTYLE free_style = {};
  // A copy without a source fails differently by mode: on the fly it gives VORX_BURN_FAILED, and
  // by way of an image without a name VORX_BURN_MEDIUM_REFUSED.
  const VORX_WRITE_COPY copy = {.on_the_fly = 1};  // without a source drive
  const VORX_WRITE_COPY unnamed_image = {};
  const VORX_WRITE_BACKUP backup = {};
  const VORX_WRITE_EXTENDED extended = {};
  const VORX_WRITE_CONTAINER no_container = {};
  // The format tells which type the record pointer has. For backup and extended a null record
  // gives VORX_BURN_INVALID_DRIVE even on a valid recorder, while an empty record gives
  // VORX_BURN_FAILED.
  const struct {
    VORX_DEVICE_HANDLE device;
    int32_t format;
    const void* record;
    int32_t result;
  } cases[] = {
      {recorder, 77, &data, VORX_BURN_UNKNOWN_FORMAT},
      {recorder, VORX_FORMAT_CONTAINER, &no_container, VORX_BURN_UNKNOWN_FORMAT},
      {nullptr, VORX_FORMAT_ISO_AUDIO, &data, VORX_BURN_INVALID_DRIVE},
      {recorder, VORX_FORMAT_BACKUP, nullptr, VORX_BURN_INVALID_DRIVE},
      {recorder, VORX_FORMAT_EXTENDED, nullptr, VORX_BURN_INVALID_DRIVE},
      {recorder, VORX_FORMAT_ISO_AUDIO, &hd_dvd, VORX_BURN_MEDIUM_REFUSED},
      {recorder, VORX_FORMAT_ISO_AUDIO, &mixed, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_IMAGE, &image, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_VIDEO_CD, &video_cd, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_FREESTYLE, &free_style, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_COPY, &copy, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_COPY, &unnamed_image, VORX_BURN_MEDIUM_REFUSED},
      {recorder, VORX_FORMAT_BACKUP, &backup, VORX_BURN_FAILED},
      {recorder, VORX_FORMAT_EXTENDED, &extended, VORX_BURN_FAILED},
  };
  for (const auto& [device, format, record, result] : cases) {
    EXPECT_EQ(BurnRecord(device, format, record), result) << format;
  }
  // A data disc reports on its files as it is prepared.
  EXPECT_EQ(VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &data, VORX_BURN_WRITE, 0, nullptr),
            VORX_BURN_FAILED);
  // Verifying is asked for without VORX_BURN_WRITE, so there is nothing to write and the log must
  // say so.
  EXPECT_EQ(BurnRecord(recorder, VORX_FORMAT_ISO_AUDIO, &data, VORX_BURN_VERIFY), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("no pass")) << log_;
  // The recorder has had a.iso attached all along, so this covers all the refused calls above.
  EXPECT_FALSE(HoldsBytes("a.iso"));
}

}  // namespace
}  // namespace vorx::test
