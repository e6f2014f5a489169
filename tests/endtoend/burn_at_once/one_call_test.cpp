// VorxBurnAtOnce to the strict simulated drive: every video file comes from a producer of the
// caller's, which learns where its file lies while it writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/locking/drive_locker.h"
#include "tests/endtoend/burn_at_once/burn_at_once_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;
using FileSystemContent::IBurnAtOnceInfo;
using FileSystemContent::IDataInputStream2;
using FileSystemContent::IFileProducer;

// The size of the single write in which the first title set's VOB begins; the other files come in
// pieces of 3000 bytes.
constexpr uint32_t kBigWrite = 2 * 1024 * 1024;

// Bytes that tell files and places apart.
std::string Pattern(const std::string& name, uint64_t size) {
  // Each byte is a letter of the name plus the number of its block, modulo 256. In "VTS_01_1.VOB",
  // byte 2048 takes letter 2048 % 12 = 8, the '.', plus 1, which is '/'. A block that lands in the
  // wrong place or file thus shows up. The name must not be empty, since its length divides.
  std::string bytes(size, '\0');
  for (uint64_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(name[i % name.size()] + i / 2048);
  }
  return bytes;
}

// Hands out prepared bytes and notes where the burn says the file starts. It deletes itself in
// Release or Destroy, so it must come from new, and one of the two may be called, once. The place
// behind start must outlive it.
class Producer final : public IFileProducer {
 public:
  Producer(std::string bytes, uint32_t piece, uint32_t* start, bool fails = false)
      : bytes_(std::move(bytes)), piece_(piece), start_(start), fails_(fails) {}

  void* Destroy(uint32_t) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* stream) override {
    // Asked before the first write, as a real producer would need the address for its contents. If
    // the stream does not offer the interface, *start_ keeps its old value.
    if (auto* info = static_cast<IBurnAtOnceInfo*>(stream->GetInterface("IBurnAtOnceInfo"))) {
      *start_ = info->GetStartSector();
    }
    // A file of 6144 bytes in pieces of 3000 goes out as 3000, 3000 and 144, so the writes do not
    // keep to block borders.
    for (size_t done = 0; done < bytes_.size(); done += piece_) {
      // Fails after the first piece, when data has already been handed over. A file that fits in
      // one piece never gets here and succeeds. The result 1 is the producer's own failure, 2 a
      // write that the stream refused.
      if (fails_ && done > 0) return 1;
      const size_t piece = std::min<size_t>(piece_, bytes_.size() - done);
      if (!stream->Write2(bytes_.data() + done, static_cast<uint32_t>(piece))) return 2;
    }
    return 0;
  }
  void Release() override { delete this; }

 private:
  const std::string bytes_;
  const uint32_t piece_;
  uint32_t* const start_;
  const bool fails_;
};

// Zeros, as fast as they can be written: a source that takes a disc's room but no memory.
class ZeroProducer final : public IFileProducer {
 public:
  explicit ZeroProducer(uint64_t size) : size_(size) {}

  void* Destroy(uint32_t) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* stream) override {
    const std::string zeros(1024 * 1024, '\0');
    for (uint64_t done = 0; done < size_; done += zeros.size()) {
      // The minimum is taken in 64 bits and is at most 1 MiB, so narrowing it is harmless even for
      // sizes beyond 32 bits.
      const auto piece = static_cast<uint32_t>(std::min<uint64_t>(zeros.size(), size_ - done));
      if (!stream->Write2(zeros.data(), piece)) return 2;
    }
    return 0;
  }
  void Release() override { delete this; }

 private:
  const uint64_t size_;
};

// Builds a VIDEO_TS folder of producers and burns it in one call. AddProduced records what each
// file should hold in expected_, the producers fill starts_ during the burn, and ExpectVideoTsOn
// compares both with the finished image.
class OneCall : public BurnAtOnceTest {
 public:
  // Eight title sets, so that on a DVD+R the smallest goes through a buffer file.
  void AddTitleSets(uint32_t count = 8) {
    video_ts_ = container_->GetRootContainer()->AddDirectory(u"VIDEO_TS", 0);
    AddProduced("VIDEO_TS.IFO", 3 * 2048);
    AddProduced("VIDEO_TS.BUP", 3 * 2048);
    AddProduced("VIDEO_TS.VOB", 20 * 2048 + 100);
    // The VOB files fill 1029 blocks for set 1, 32 for set 2, 1 for set 3, and 34 to 38 for sets 4
    // to 8. The set number is written as one digit, so count may be at most 9.
    for (uint32_t set = 1; set <= count; ++set) {
      const std::string prefix = std::string("VTS_0") + static_cast<char>('0' + set) + "_";
      AddProduced(prefix + "0.IFO", 2 * 2048);
      AddProduced(prefix + "0.BUP", 2 * 2048);
      // The first holds the large write; the third is the smallest.
      AddProduced(prefix + "1.VOB", set == 1   ? kBigWrite + 5 * 2048
                                    : set == 3 ? 2048
                                               : (set + 30) * 2048);
    }
  }

  // An IFO and its BUP hold the same bytes.
  void AddProduced(const std::string& name, uint64_t size, bool fails = false) {
    // The first eight characters are what an IFO and its BUP share, such as "VTS_01_0" or
    // "VIDEO_TS", so both get the same pattern.
    const bool is_table = name.ends_with(".IFO") || name.ends_with(".BUP");
    const std::string bytes = Pattern(is_table ? name.substr(0, 8) : name, size);
    // The disc takes whole blocks: the last is filled with zeros.
    expected_[name] = bytes + std::string(Sectors(bytes) * 2048 - bytes.size(), '\0');
    const uint32_t piece = name == "VTS_01_1.VOB" ? kBigWrite : 3000;
    // The producer keeps a pointer into starts_, which stays valid while more names are added
    // because a std::map does not move its elements.
    auto* producer = new Producer(bytes, piece, &starts_[name], fails);
    ASSERT_NE(video_ts_->AddProducedFile(FromUtf8(name).c_str(), producer, size, 0, 0), nullptr);
  }

  int32_t BurnTo(char drive_letter) {
    const VORX_BURN_AT_ONCE parameters = Parameters();
    return VorxBurnAtOnce(OpenDrive(drive_letter), &parameters, VORX_BURN_NO_EJECT, 0, &progress_);
  }

  // Every file as the producers made it, each where its producer was told.
  void ExpectVideoTsOn(const std::string& image) {
    MustRun("cd " + At("") + " && 7zz x -oout " + Quote(image) + " > /dev/null");
    for (const auto& [name, bytes] : expected_) {
      EXPECT_EQ(folder_.Read("out/VIDEO_TS/" + name), bytes) << name;
    }
    // The image gives absolute sectors, while the producers are told sectors counted from
    // VIDEO_TS.IFO. With that file at 300, a VOB at 332 must have been told 32.
    const std::map<std::string, VideoTsExtent> extents = ListVideoTsExtents(image);
    const uint64_t base = extents.at("VIDEO_TS.IFO").sector;
    for (const auto& [name, start] : starts_) {
      // The starts of IFO and BUP files are not compared, just those of the VOBs.
      if (name.ends_with(".VOB")) {
        EXPECT_EQ(start, extents.at(name).sector - base) << name;
      }
    }
    EXPECT_TRUE(fs::is_empty(buffer_folder_)) << "a buffer file stayed";
  }

  std::u16string WriteSource(const std::string& name) { return folder_.Write(name, "x"); }
  // A file on disk that is gone when the burn begins.
  std::u16string GoneFile(const std::string& name) {
    // Written and removed again, so that the path is a real one in the test's folder with nothing
    // behind it.
    const std::u16string path = folder_.Write(name, "x");
    fs::remove(folder_.Host(name));
    return path;
  }
  void AbortAfterIdles(int idles) {
    // The counter lives in the lambda and survives from call to call, which needs mutable. With
    // idles = 40 the abort is asked for at the 41st call and stays asked for.
    on_idle_ = [this, idles, calls = 0]() mutable {
      abort_ = ++calls > idles;
      return false;
    };
  }

  // Null until AddTitleSets or the test itself creates the folder; AddProduced needs it.
  FileSystemContent::IDirectoryContainer* video_ts_ = nullptr;
  std::map<std::string, std::string> expected_;
  // Elements are made by AddProduced with 0 and overwritten by the producers while the burn runs.
  std::map<std::string, uint32_t> starts_;
};

TEST_F(OneCall, WritesEightTitleSetsToADvdPlusRInReservedFragments) {
  SimulatedDrive drive("dvd+r");
  AddTitleSets();
  ASSERT_EQ(BurnTo('E'), VORX_BAO_OK) << log_ << Errors();
  EXPECT_EQ(drive.Refused(), "");
  EXPECT_TRUE(drive.State().disc.finalized);
  EXPECT_FALSE(drive.State().removal_prevented);
  // The start, and for each of the seven title sets written straight its IFO's fragment and the
  // fragment of its VOBs, in which the buffered one follows.
  EXPECT_EQ(drive.State().disc.tracks.size(), 1u + 2 * 7);
  ExpectVideoTsOn(drive.HostFile());
}

TEST_F(OneCall, WritesARestrictedOverwriteDvdRwWithoutHoles) {
  SimulatedDrive drive("dvd-rw-formatted");
  AddTitleSets();
  ASSERT_EQ(BurnTo('E'), VORX_BAO_OK) << log_ << Errors();
  EXPECT_EQ(drive.Refused(), "");
  ExpectVideoTsOn(drive.HostFile());
}

// What goes wrong, and the result it gives: the drive is given back in every case.
struct FailureCase {
  // Also the name of the test, so it may hold letters, digits and underscores and must be unique.
  const char* what;
  std::function<void(OneCall&, SimulatedDrive&)> spoil;
  int32_t result;
};

class Failures : public OneCall, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndTheBurnAndGiveTheDriveBack) {
  SimulatedDrive drive("dvd+r");
  const VORX_DEVICE_HANDLE device = OpenDrive('E');
  CDRDriver& driver = *FromHandle(device)->GetDriver();
  // Read before the burn, to compare with the mode that the burn leaves behind.
  const int32_t book_type = driver.GetProperty(DriveProperty::BookTypeMode);
  // Two sets leave the number 3 free for the cases that add a VOB. The spoiling comes afterwards
  // because it works on the folder made here.
  AddTitleSets(2);
  GetParam().spoil(*this, drive);
  EXPECT_EQ(BurnTo('E'), GetParam().result) << log_ << Errors();
  EXPECT_EQ(drive.Refused(), "");
  EXPECT_FALSE(drive.State().removal_prevented);
  EXPECT_EQ(driver.GetProperty(DriveProperty::BookTypeMode), book_type);
  EXPECT_EQ(GetVorxAPI().GetDriveLocker().GetLockFlags(driver), 0u);
  EXPECT_TRUE(fs::is_empty(buffer_folder_)) << "a buffer file stayed";
}

INSTANTIATE_TEST_SUITE_P(
    OneCall, Failures,
    testing::Values(
        FailureCase{"AFailingProducer",
                    [](OneCall& test, SimulatedDrive&) {
                      // With pieces of 3000 bytes the producer hands over one piece of the 81920
                      // bytes and then fails, in the middle of its file.
                      test.AddProduced("VTS_03_1.VOB", 40 * 2048, /*fails=*/true);
                    },
                    VORX_BAO_FAILED},
        FailureCase{"AMissingSource",
                    [](OneCall& test, SimulatedDrive&) {
                      // The source exists while it is added to the folder and is removed before
                      // the burn begins, so the failure belongs to the burn and not to the adding.
                      const std::u16string path = test.WriteSource("gone.vob");
                      test.video_ts_->AddExistingFile(u"VTS_03_1.VOB", path.c_str(), 0, 0);
                      test.GoneFile("gone.vob");
                    },
                    VORX_BAO_FAILED},
        FailureCase{"AWriteError", [](OneCall&, SimulatedDrive& drive) { drive.FailWrite(1200); },
                    VORX_BAO_FAILED},
        FailureCase{"AnAbort", [](OneCall& test, SimulatedDrive&) { test.AbortAfterIdles(40); },
                    VORX_BAO_ABORTED},
        FailureCase{"AnIfoLargerThanItsRoom",
                    [](OneCall& test, SimulatedDrive&) {
                      test.video_ts_->RemoveEntry(u"VTS_02_0.BUP");
                      test.AddProduced("VTS_02_0.BUP", 40 * 2048);
                      // The entry now claims two blocks while its producer still delivers 40, so
                      // the room planned from the entry is too small for what arrives.
                      test.video_ts_->FindFileEntry(u"VTS_02_0.BUP")->SetSize(2 * 2048);
                    },
                    VORX_BAO_FAILED}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

TEST_F(OneCall, RefusesASequentialDvdRwBeforeWritingIt) {
  SimulatedDrive drive("dvd-rw");
  AddTitleSets(1);
  EXPECT_EQ(BurnTo('E'), VORX_BAO_FAILED);
  EXPECT_EQ(drive.Refused(), "");
  // No block was written, so the disc is as it was before the call.
  EXPECT_EQ(drive.CommandCount(Opcode::Write10), 0u);
}

TEST_F(OneCall, ClosesTheDiscWhenADataFileFails) {
  SimulatedDrive drive("dvd+r");
  AddTitleSets(1);
  // One block of the five is handed over before the failure.
  auto* failing = new Producer(std::string(5 * 2048, 'd'), 2048, &starts_["data"], /*fails=*/true);
  container_->GetRootContainer()->AddProducedFile(u"data.bin", failing, 5 * 2048, 0, 0);
  EXPECT_EQ(BurnTo('E'), VORX_BAO_FAILED);
  // The call fails, yet the disc is finalized, and the video files on it can be read.
  EXPECT_TRUE(drive.State().disc.finalized);
  // What the failed file wrote stays on the disc, outside every file: 7zz would warn of it.
  MustRun("isoinfo -i " + Quote(drive.HostFile()) + " -x /VIDEO_TS/VTS_01_1.VOB > " + At("vob"));
  EXPECT_EQ(folder_.Read("vob"), expected_["VTS_01_1.VOB"]);
  const std::string listing = MustRun("isoinfo -f -i " + Quote(drive.HostFile()));
  // The failed file must not be listed, since its contents are incomplete.
  EXPECT_EQ(listing.find("DATA.BIN"), std::string::npos) << listing;
}

TEST_F(OneCall, SplitsALargeVobAndBreaksTheLayersOfADvdPlusRDoubleLayer) {
  // One block less than 1 GiB: 2^30 - 2048 = 1073739776 bytes, or 524287 blocks.
  constexpr uint64_t kVobLimit = 0x3FFFF800;
  constexpr uint64_t kRest = 120 * 1024 * 1024;
  constexpr int32_t kStartReserved = 180, kLayerBreakPassed = 181;  // notifications
  SimulatedDrive drive("dvd+r-dl");
  video_ts_ = container_->GetRootContainer()->AddDirectory(u"VIDEO_TS", 0);
  AddProduced("VIDEO_TS.IFO", 3 * 2048);
  AddProduced("VIDEO_TS.BUP", 3 * 2048);
  AddProduced("VTS_01_0.IFO", 2 * 2048);
  AddProduced("VTS_01_0.BUP", 2 * 2048);
  // One producer delivers the bytes of both parts under the first part's name, and the library has
  // to divide them. It is added directly and not through AddProduced, which would hold more than 1
  // GiB in memory as expected contents.
  ASSERT_NE(video_ts_->AddProducedFile(u"VTS_01_1.VOB", new ZeroProducer(kVobLimit + kRest),
                                       kVobLimit + kRest, 0, 0),
            nullptr);
  ASSERT_EQ(BurnTo('E'), VORX_BAO_OK) << log_ << Errors();
  EXPECT_EQ(drive.Refused(), "");
  EXPECT_TRUE(drive.State().disc.layer_break_set);
  EXPECT_EQ(std::ranges::count(phases_, kStartReserved), 1);
  EXPECT_EQ(std::ranges::count(phases_, kLayerBreakPassed), 1);
  const std::map<std::string, VideoTsExtent> extents = ListVideoTsExtents(drive.HostFile());
  EXPECT_EQ(extents.at("VTS_01_1.VOB").bytes, kVobLimit);
  EXPECT_EQ(extents.at("VTS_01_2.VOB").bytes, kRest);
  // The second part must follow without a gap, 524287 sectors after the start of the first.
  EXPECT_EQ(extents.at("VTS_01_2.VOB").sector,
            extents.at("VTS_01_1.VOB").sector + kVobLimit / 2048);
}

}  // namespace
}  // namespace vorx::test
