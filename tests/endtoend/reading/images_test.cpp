// Images of other makers, read through the public interface.
#include "contracts/file_system/time_records.h"
#include "contracts/module_names.h"
#include "tests/support/library_fixture.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_block_access.h"
#include "tests/support/volume_reader.h"
#include "vorx/block_devices.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using enum VorxFSVolumeType;
using Driver = VorxPtr<IVorxMediumDriver>;
using Volume = VorxPtr<IVorxFileSystemVolume>;

constexpr int64_t kFileTime = 1'000'000'000;

class ImagesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    tree_["sizes/empty too"];
    tree_["same as README"] = tree_["README"];
    WriteTree(temp_, "in", tree_);
    Run("ln -f in/README 'in/same as README' && touch -d @1000000000 in/sizes/*");
  }

  void Run(const std::string& command) { MustRun("cd " + Quote(temp_.Host()) + " && " + command); }

  Driver Open(const char16_t* module, uint32_t flags = 0) {
    auto* access =
        VorxCreateBlockAccessFromImage(temp_.Path("image").c_str(), VORX_BLOCKS_READ_ONLY);
    return Driver(VorxCreateFileSystemDriverFromBlockAccess(access, 0, flags, module));
  }

  static std::vector<VorxFSVolumeType> TypesOf(const Driver& driver) {
    std::vector<VorxFSVolumeType> types;
    for (int32_t i = 0; driver && i < driver->GetVolumeCount(); ++i)
      types.push_back(Volume(driver->GetVolume(i))->GetType());
    return types;
  }

  // Of the driver's last volume.
  void ExpectTree(const Driver& driver, bool times_are_universal = true) {
    ASSERT_NE(driver, nullptr);
    const Volume volume(driver->GetVolume(driver->GetVolumeCount() - 1));
    EXPECT_TRUE(ReadTree(*volume) == tree_);
    const auto file = FindEntry(*volume, "sizes/2049.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 2049u);
    EXPECT_NEAR(GetEntryTime(*file).GetTime64(), kFileTime, times_are_universal ? 0 : 14 * 3600);
  }

  const TempFolder temp_;
  FileMap tree_ = SampleTree(64);
};

TEST_F(ImagesTest, Xorriso) {
  Run("TZ=Asia/Kathmandu xorriso -as mkisofs -quiet -J -R -o image in");
  EXPECT_EQ(TypesOf(Open(nullptr)), std::vector({ISO9660, Joliet, RockRidge}));
  ExpectTree(Open(u"KELISOFS.DLL"));
  ExpectTree(Open(nullptr, VORX_DRIVER_COMBINE_VOLUMES));
  EXPECT_EQ(Open(kUdfDriverModule), nullptr);
  EXPECT_EQ(Open(kFatImportModule), nullptr);
}

TEST_F(ImagesTest, GenisoimageWithUdfAsFileAndInADrive) {
  Run("genisoimage -quiet -input-charset utf-8 -D -udf -J -R -o image in");
  EXPECT_EQ(TypesOf(Open(nullptr, 3)), std::vector({ISO9660, Joliet, RockRidge, UDF}));
  EXPECT_EQ(TypesOf(Open(nullptr, VORX_DRIVER_COMBINE_VOLUMES)), std::vector({Combined}));
  for (const char16_t* module : {kIsoDriverModule, kUdfDriverModule, kUdfImportModule}) {
    ExpectTree(Open(module));
  }
  ExpectTree(Open(nullptr, VORX_DRIVER_COMBINE_VOLUMES));

  SimulatedDrive drive("dvd-rom", temp_.Read("image"));
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ExpectTree(Driver(VorxCreateFileSystemDriverFromDevicehandle(
      device, VORX_BLOCKS_READ_ONLY, 0, VORX_DRIVER_COMBINE_VOLUMES, nullptr)));
  EXPECT_EQ(
      VorxCreateFileSystemDriverFromDevicehandle(device, VORX_BLOCKS_READ_ONLY, 1, 0, nullptr),
      nullptr);
  const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device, VORX_READ_TRACK_FLAGS));
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->tracks[0].flags,
            VORX_TRACK_HAS_ISO9660 | VORX_TRACK_HAS_UDF | VORX_TRACK_IS_MODE1);
}

TEST_F(ImagesTest, Mkudffs) {
  for (const char* options :
       {"-b 512 -m hd -r 2.01", "-b 2048 -m cdrw -r 1.50", "-b 2048 -m dvdr -r 2.01"}) {
    Run(std::string("rm -f image && mkudffs -l Label --new-file ") + options + " image 4000");
    const Driver driver = Open(nullptr, VORX_DRIVER_COMBINE_VOLUMES);
    ASSERT_EQ(TypesOf(driver), std::vector({UDF})) << options;
    const Volume volume(driver->GetVolume(0));
    EXPECT_EQ(ToUtf8(volume->GetName()), "Label");
    EXPECT_EQ(ReadTree(*volume), FileMap());
  }
}

TEST_F(ImagesTest, MkfsFat) {
  for (const char* options : {"-F 12 image 1440", "-F 16 image 20000", "-F 32 image 40000"}) {
    Run(std::string("rm -f image && mkfs.fat -C ") + options + " && mcopy -s -m -i image in/* ::");
    ExpectTree(Open(kFatImportModule), /*times_are_universal=*/false);
    EXPECT_EQ(TypesOf(Open(nullptr, VORX_DRIVER_COMBINE_VOLUMES)), std::vector({FAT})) << options;
  }
}

TEST_F(ImagesTest, TheAccessEndsWithTheDriverUnlessTheCallerKeepsIt) {
  struct WatchedAccess : MemoryBlockAccess {
    using MemoryBlockAccess::MemoryBlockAccess;
    void* Destroy(uint32_t) override { return ++destroyed, nullptr; }
    int destroyed = 0;
  };
  Run("genisoimage -quiet -o image in/sizes");
  const struct {
    int32_t track;
    uint32_t flags;
    const char16_t* module;
    bool opens;
    int destroyed;
  } cases[] = {
      {0, 0, kIsoDriverModule, true, 1},
      {0, VORX_DRIVER_COMBINE_VOLUMES, nullptr, true, 1},
      {0, VORX_DRIVER_CALLER_KEEPS_ACCESS, nullptr, true, 0},
      {0, 0, kUdfDriverModule, false, 1},
      {0, VORX_DRIVER_CALLER_KEEPS_ACCESS, kUdfDriverModule, false, 0},
      {0, 0, u"./kelisofs.dll", false, 1},
      {0, 0, kIsoGeneratorModule, false, 1},
      {1, 0, kIsoDriverModule, false, 0},
      {-1, 0, nullptr, false, 0},
  };
  for (const auto& test : cases) {
    WatchedAccess access(temp_.Read("image"), 2048);
    EXPECT_EQ(Driver(VorxCreateFileSystemDriverFromBlockAccess(&access, test.track, test.flags,
                                                               test.module)) != nullptr,
              test.opens)
        << "case " << &test - cases;
    EXPECT_EQ(access.destroyed, test.destroyed) << "case " << &test - cases;
  }
}

}  // namespace
}  // namespace vorx::test
