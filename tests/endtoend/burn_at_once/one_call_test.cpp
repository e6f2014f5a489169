// VorxBurnAtOnce to the strict simulated drive: every video file comes from a producer of the
// caller's, which learns where its file lies while it writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "tests/endtoend/burn_at_once/burn_at_once_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;
using FileSystemContent::IBurnAtOnceInfo;
using FileSystemContent::IDataInputStream2;
using FileSystemContent::IFileProducer;

constexpr uint32_t kBigWrite = 2 * 1024 * 1024;

// Bytes that tell files and places apart.
std::string Pattern(const std::string& name, uint64_t size) {
  std::string bytes(size, '\0');
  for (uint64_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(name[i % name.size()] + i / 2048);
  }
  return bytes;
}

class Producer final : public IFileProducer {
 public:
  Producer(std::string bytes, uint32_t piece, uint32_t* start, bool fails = false)
      : bytes_(std::move(bytes)), piece_(piece), start_(start), fails_(fails) {}

  void* Destroy(uint32_t) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* stream) override {
    if (auto* info = static_cast<IBurnAtOnceInfo*>(stream->GetInterface("IBurnAtOnceInfo"))) {
      *start_ = info->GetStartSector();
    }
    for (size_t done = 0; done < bytes_.size(); done += piece_) {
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

class OneCall : public BurnAtOnceTest {
 protected:
  // Eight title sets, so that on a DVD+R the smallest goes through a buffer file.
  void AddTitleSets(uint32_t count = 8) {
    video_ts_ = container_->GetRootContainer()->AddDirectory(u"VIDEO_TS", 0);
    AddProduced("VIDEO_TS.IFO", 3 * 2048);
    AddProduced("VIDEO_TS.BUP", 3 * 2048);
    AddProduced("VIDEO_TS.VOB", 20 * 2048 + 100);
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
    const bool is_table = name.ends_with(".IFO") || name.ends_with(".BUP");
    const std::string bytes = Pattern(is_table ? name.substr(0, 8) : name, size);
    // The disc takes whole blocks: the last is filled with zeros.
    expected_[name] = bytes + std::string(Sectors(bytes) * 2048 - bytes.size(), '\0');
    const uint32_t piece = name == "VTS_01_1.VOB" ? kBigWrite : 3000;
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
    const std::map<std::string, VideoTsExtent> extents = ListVideoTsExtents(image);
    const uint64_t base = extents.at("VIDEO_TS.IFO").sector;
    for (const auto& [name, start] : starts_) {
      if (name.ends_with(".VOB")) {
        EXPECT_EQ(start, extents.at(name).sector - base) << name;
      }
    }
    EXPECT_TRUE(fs::is_empty(buffer_folder_)) << "a buffer file stayed";
  }

  FileSystemContent::IDirectoryContainer* video_ts_ = nullptr;
  std::map<std::string, std::string> expected_;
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

}  // namespace
}  // namespace vorx::test
