#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

using VideoRecordingReopenTest = DriveBlocksTest;

constexpr uint32_t kDiscBlocks = 4096;

int32_t VORX_CDECL Remember(intptr_t user, int32_t percent) {
  reinterpret_cast<std::vector<int32_t>*>(user)->push_back(percent);
  return 0;
}

// A UDF volume with a space bitmap over the whole disc, as a rewritable DVD's recorder leaves it.
std::string MakeUdfVolume(const TempFolder& folder) {
  const std::string image = Quote(folder.Host("udf.img"));
  MustRun("mkudffs --new-file --media-type=dvdrw --blocksize=2048 " + image + " " +
          std::to_string(kDiscBlocks) + " >/dev/null");
  return folder.Read("udf.img");
}

TEST_F(VideoRecordingReopenTest, UnfinalizingLetsAUdfVolumeWithABitmapGrowAndChangesNoBlock) {
  TempFolder folder;
  const std::string volume = MakeUdfVolume(folder);
  Insert("dvd-rw-formatted:" + std::to_string(kDiscBlocks));
  EXPECT_EQ(Put(Open(), 0, volume, Path::Direct), Ok);
  EXPECT_EQ(access_->Flush(), Ok);
  access_.reset();
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_OK);
  std::vector<int32_t> seen;
  ASSERT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, Remember, reinterpret_cast<intptr_t>(&seen)),
            VORX_VR_OK)
      << Errors();
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 5, 100}));
  EXPECT_TRUE(Holds(0, volume));
  EXPECT_FALSE(drive_.State().removal_prevented);
  MustRun("udfinfo " + Quote(drive_.HostFile()) + " >/dev/null");
  expects_refusals_ = true;  // the drive knows no quick grow
}

}  // namespace
}  // namespace vorx::test
