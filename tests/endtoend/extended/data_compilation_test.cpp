// The extended data compilation beyond a first burn: continued discs, the items' marks and names,
// the options that only read back, and the folder of a generated boot floppy.
#include <cstdlib>
#include <optional>

#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/data_items.h"
#include "contracts/module_names.h"
#include "core/devices/device_handle.h"
#include "core/discs/disc_info.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/preferred_volume.h"
#include "platform/code_page.h"
#include "support/errors/error_list.h"
#include "tests/burn/relay_driver.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/empty_tracks.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "vorx/devices.h"

namespace vorx::test {
namespace {

// A text that the library answered, and "(null)" for none.
std::string Text(const char16_t* text) { return text ? ToUtf8(text) : "(null)"; }

// The disc stays open so that a later burn can add a session, and it is not ejected because the
// tests read it back through the same handle straight after the burn.
constexpr uint32_t kOpenSession = VORX_BURN_WRITE | VORX_BURN_KEEP_DISC_OPEN | VORX_BURN_NO_EJECT;

// Runs extended data burns against a simulated drive that starts with a blank CD-R. A test fills
// data_, burns it with Burn(), and looks at the result both through the library and with xorriso
// on the drive's host file. data_ is freed in TearDown(); compilations a test creates beyond it
// are the test's own to free.
class ExtendedData : public BurnTest {
 protected:
  void TearDown() override {
    // The handle is closed here while drive_ still exists, as members are destroyed only after
    // TearDown().
    if (device_) VorxCloseDevice(device_);
    DataCompFree(data_);
    BurnTest::TearDown();
  }

  int32_t Burn(CVorxDataCompilation* data) {
    const VORX_WRITE_EXTENDED record = {
        .kind = VORX_EXTENDED_DATA, .compilation = data, .copy_count = 1};
    log_.clear();
    return VorxBurn(device_, VORX_FORMAT_EXTENDED, &record, kOpenSession, 0, &progress_);
  }

  // The files of the disc's last session, as xorriso reads them from that session's start.
  std::string LastSession() {
    const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device_, 0));
    // Tracks lie in one array, so the last is at tracks + count - 1. Each burn here adds one
    // session of one track, which makes the last track's start the last session's start.
    const uint32_t start = (disc->tracks + VorxGetNumTracks(device_) - 1)->start_block;
    return MustRun("xorriso -load sbsector " + std::to_string(start) + " -indev " +
                   Quote(drive_.HostFile()) + " -find / -type f 2>/dev/null");
  }

  // The order of these members matters: device_ is opened with drive_.letter(), so drive_ must be
  // constructed before it.
  SimulatedDrive drive_{"cd-r"};
  VORX_DEVICE_HANDLE device_ = OpenDrive(drive_.letter());
  CVorxDataCompilation* data_ = DataCompCreate();
};

TEST_F(ExtendedData, ADiscIsContinuedWithItsFilesWhereTheyAre) {
  // A blank disc has no session to continue.
  DataCompSetMultisessionType(data_, 1);
  // -1 names no track and leaves the choice to the import; a track number, as in the call with 5
  // below, asks for that one.
  EXPECT_EQ(DataCompImportSession(data_, device_, -1), 0);
  int32_t error = 0;
  EXPECT_EQ(DataCompImportSession(data_, nullptr, -1), 0);
  VorxGetLastDriveError(&error);
  EXPECT_EQ(error, VORX_DEVICE_NOT_AVAILABLE);

  DataCompSetMultisessionType(data_, 0);
  CBaseIsoItemInfo* docs = DataCompAddDirectory(data_, nullptr, u"docs", nullptr, 0, 0);
  ASSERT_NE(DataCompAddFile(data_, docs, source_.c_str()), nullptr);
  DataCompSetISOVolumeLabel(data_, u"FIRST");
  DataCompSetISOText(data_, VolumeText::Publisher, u"PUBLISHER");
  DataCompSetJolietText(data_, VolumeText::Publisher, u"PUBLISHER");
  ASSERT_EQ(Burn(data_), VORX_BURN_OK) << log_;
  // A null parent put docs in the root, and the file was added under it.
  EXPECT_EQ(LastSession(), "'/docs/data.bin'\n");

  // A volume that the caller opened is continued as the disc would be, without the disc's stamp.
  {
    const auto driver = OpenDriveFileSystem(FromHandle(device_)->GetDriver(), 0, kIsoDriverModule);
    ASSERT_NE(driver, nullptr);
    const VorxPtr<IVorxFileSystemVolume> volume = SelectPreferredVolume(*driver);
    ASSERT_NE(volume, nullptr);
    CVorxDataCompilation* from_volume = DataCompCreate();
    // The scope ends with from_volume freed first, then the volume and last the driver it was read
    // through, in reverse order of their declaration.
    DataCompSetMultisessionType(from_volume, 1);
    ASSERT_TRUE(from_volume->ImportVolume(*volume)) << Errors();
    EXPECT_EQ(from_volume->GetCDStamp(), nullptr);
    EXPECT_EQ(Text(DataCompGetISOVolumeLabel(from_volume)), "FIRST");
    EXPECT_STREQ(DataCompGetISOText(from_volume, VolumeText::Publisher), "PUBLISHER");
    CBaseIsoItemInfo* kept = DataCompFindItem(from_volume, u"docs\\data.bin", 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(DataItemGetSessionKind(kept), 2);
    // Only the content of the kept file counts as fixed; the docs folder adds nothing.
    EXPECT_EQ(DataCompGetFixedDataSize(from_volume), uint64_t{kFileBlocks} * 2048);
    DataCompFree(from_volume);
  }

  CVorxDataCompilation* next = DataCompCreate();
  DataCompSetMultisessionType(next, 0);
  EXPECT_EQ(DataCompImportSession(next, device_, -1), 0);  // not set to continue
  DataCompSetMultisessionType(next, 1);
  // A wrong medium is set on purpose, so that VORX_MEDIA_CD further down can only come from the
  // import.
  DataCompSetMediumType(next, VORX_MEDIA_DVD_ANY);
  EXPECT_EQ(DataCompImportSession(next, device_, 5), 0);  // no such track
  // The two refused imports above left the compilation usable: the same object now takes the
  // session in.
  ASSERT_EQ(DataCompImportSession(next, device_, -1), 1) << Errors();
  // The first session was given only an ISO label, yet the import answers it as the UDF label too.
  EXPECT_STREQ(Text(DataCompGetUDFVolumeLabel(next)).c_str(), "FIRST");
  EXPECT_STREQ(DataCompGetISOText(next, VolumeText::Publisher), "PUBLISHER");
  EXPECT_EQ(Text(DataCompGetJolietText(next, VolumeText::Publisher)), "PUBLISHER");
  // The next session is of the disc's own medium, after all that the first takes up.
  EXPECT_EQ(GetClientMediumType(next), VORX_MEDIA_CD);
  // Kept in a variable because it can be checked only after the next burn, when the second track's
  // start is known. It is no smaller than the file, since the session's own structures come on
  // top.
  const uint64_t previous = DataCompGetPreviousSessionSize(next);
  EXPECT_GE(previous, uint64_t{kFileBlocks} * 2048);
  EXPECT_EQ(DataCompGetFixedDataSize(next), uint64_t{kFileBlocks} * 2048);
  // What was imported is not new data; it is not to be written again.
  EXPECT_EQ(DataCompGetNewDataSize(next), 0u);
  CBaseIsoItemInfo* kept = DataCompFindItem(next, u"docs\\data.bin", 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(DataItemGetSessionKind(kept), 2);
  folder_.Write("later.txt", "later");
  ASSERT_NE(DataCompAddFile(next, nullptr, folder_.Path("later.txt").c_str()), nullptr);
  ASSERT_EQ(Burn(next), VORX_BURN_OK) << log_;
  DataCompFree(next);

  // The new session lists the old file beside the new one, so a reader that starts at the last
  // session sees the whole disc.
  EXPECT_EQ(LastSession(), "'/docs/data.bin'\n'/later.txt'\n");
  EXPECT_EQ(VorxGetNumTracks(device_), 2);
  const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device_, 0));
  // The size announced before the burn must be exactly where the new track began: a start at block
  // 12000 would mean 24576000 bytes.
  EXPECT_EQ(previous, uint64_t{disc->tracks[1].start_block} * 2048);
  // Reads the old file through the directory of the second session and compares it byte for byte
  // with the source, which shows that the kept entry still points at the data in the first track.
  MustRun("xorriso -osirrox on -load sbsector " + std::to_string(disc->tracks[1].start_block) +
          " -indev " + Quote(drive_.HostFile()) + " -concat overwrite - /docs/data.bin | cmp - " +
          Quote(folder_.Host("data.bin")));
}

// Only there is the file system of the first track continued when the track is left to the import.
TEST_F(ExtendedData, ABdRLaidOutForPseudoOverwriteGrowsItsFirstTrack) {
  using enum DISC_MEDIA_TYPE;
  // An empty optional stands for a drive that refuses the question, which differs from one that
  // answers 0.
  constexpr std::optional<int32_t> kRefused;
  // A file system grows when the medium is BD-R of one or two layers, pseudo-overwrite is on, at
  // least four tracks exist, and the reserved blocks are refused or 0. Each of the first four
  // false cases departs from the first true one in a single value: 3 tracks, pseudo-overwrite 0,
  // 32 reserved blocks, BD-RE.
  const struct {
    DISC_MEDIA_TYPE medium;
    int32_t pseudo_overwrite;
    int32_t tracks;
    std::optional<int32_t> reserved;
    bool grows;
  } cases[] = {
      {BD_R, 1, 4, kRefused, true},  {BD_R_DL, 1, 5, 0, true}, {BD_R, 1, 3, kRefused, false},
      {BD_R, 0, 4, kRefused, false}, {BD_R, 1, 4, 32, false},  {BD_RE, 1, 4, kRefused, false},
      {DVD_P_R, 1, 4, 0, false},
  };
  for (const auto& test : cases) {
    // A new relay for each case, so that no answer or refusal carries over from the one before.
    RelayDriver relay(*FromHandle(device_)->GetDriver());
    relay.answers[DriveProperty::IsPseudoOverwrite] = test.pseudo_overwrite;
    if (test.reserved) {
      relay.answers[DriveProperty::ReservedFreeBlocks] = *test.reserved;
    } else {
      relay.refused = {DriveProperty::ReservedFreeBlocks};
    }
    EXPECT_EQ(KeepsOneGrowingFileSystem(relay, EmptyTracks(test.tracks), test.medium), test.grows)
        << ToNumber(test.medium) << " " << test.tracks << " tracks";
  }
}

TEST_F(ExtendedData, ItemsKeepTheirMarksTimesAndNames) {
  CBaseIsoItemInfo* from = DataCompAddDirectory(data_, nullptr, u"from", nullptr, 0x200, 0);
  CBaseIsoItemInfo* to = DataCompAddDirectory(data_, nullptr, u"to", nullptr, 0, 0);
  // A source that may only be read is added as it is.
  MustRun("chmod a-w " + Quote(folder_.Host("data.bin")));
  CBaseIsoItemInfo* file = DataCompAddFile(data_, to, source_.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(DataItemGetProtectionFlags(from), 0x200u);
  EXPECT_EQ(DataCompMoveItem(data_, from, to, 0, 0), 0);  // protected
  // Of the two bits only 0x100 is kept; 0x1000 is dropped although the call reports success.
  EXPECT_EQ(DataItemSetProtectionFlags(file, 0x100 | 0x1000), 1);
  EXPECT_EQ(DataItemGetProtectionFlags(file), 0x100u);
  // The file therefore stays in `to`, where the search by path further down expects it.
  EXPECT_EQ(DataCompMoveItem(data_, file, from, 0, 0), 0);

  EXPECT_EQ(Text(DataItemGetSourcePath(file)), ToUtf8(source_));
  // A folder made without a source answers an empty text, not null, which Text() would show as
  // "(null)".
  EXPECT_STREQ(Text(DataItemGetSourcePath(from)).c_str(), "");
  EXPECT_GT(DataItemGetCreationTime(from), 0);
  // stat prints whole seconds since 1970 and a line end, hence the added "\n".
  EXPECT_EQ(std::to_string(DataItemGetModificationTime(file)) + "\n",
            MustRun("stat -c %Y " + Quote(folder_.Host("data.bin"))));
  // The time is given in two halves, the low 32 bits first: 0x10 and 0x1 make 0x100000010.
  EXPECT_EQ(DataItemSetAddedTime(file, 0x10, 0x1), 1);
  EXPECT_EQ(DataItemGetAddedTime(file), 0x100000010);
  // A number out of range resets the priority instead of leaving it: after 2 was set, 3 reads back
  // as 0.
  for (const auto& [given, read] : {std::pair{2, 2}, {3, 0}, {-1, 0}}) {
    DataItemSetPriority(file, given);
    EXPECT_EQ(DataItemGetPriority(file), read) << given;
  }
  for (const auto& [given, read] : {std::pair{3, 3}, {1, 1}, {4, 0}, {-1, 0}}) {
    DataItemSetSessionKind(file, given);
    EXPECT_EQ(DataItemGetSessionKind(file), read) << given;
  }

  // A copy takes the properties, not the place; one of no tree may be freed, others not.
  CBaseIsoItemInfo* copy = DataCompAddCopyOfItem(data_, from, file);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DataItemGetParent(data_, copy), from);
  EXPECT_EQ(DataItemGetSize(data_, copy), uint64_t{kFileBlocks} * 2048);
  // This copy hangs in the tree, so it is not the caller's to free; it goes with data_.
  EXPECT_EQ(DataItemFree(copy), 0);
  EXPECT_EQ(DataItemFree(DataCompFindItem(data_, nullptr, 0)), 0);
  EXPECT_EQ(DataItemFree(DataItemCreateCopy(data_, file)), 1);

  // Names are made valid for their kind; a valid one is had only once it is made.
  EXPECT_EQ(DataItemGetValidName(data_, file, 1), nullptr);
  EXPECT_EQ(Text(DataItemGetNameInKind(data_, file, 1)), "DATA.BIN");
  EXPECT_EQ(Text(DataItemGetValidName(data_, file, 1)), "DATA.BIN");
  // Letters become capitals, the space becomes an underscore, and ";x" is dropped while the
  // extension stays.
  EXPECT_EQ(DataItemSetNameInKind(data_, file, u"new name;x.txt", 1), 1);
  EXPECT_EQ(Text(DataItemGetNameInKind(data_, file, 1)), "NEW_NAME.TXT");
  EXPECT_EQ(DataItemSetNameInKind(data_, file, u"long: name", 2), 1);
  // Set in kind 2 and read in kind 3: the colon is replaced, but the space and small letters stay.
  // Kind 0, read next, still has the item's own name, untouched by both changes.
  EXPECT_EQ(Text(DataItemGetNameInKind(data_, file, 3)), "long_ name");
  EXPECT_EQ(Text(DataItemGetNameInKind(data_, file, 0)), "data.bin");
  // The last argument picks the kind whose names the path is matched with, so the name set above
  // finds the file.
  EXPECT_EQ(DataCompFindItem(data_, u"to\\NEW_NAME.TXT", 1), file);

  // Refreshed from its changed source, the file is the source's again.
  MustRun("chmod u+w " + Quote(folder_.Host("data.bin")));
  folder_.Write("data.bin", "short");
  EXPECT_EQ(DataItemRefreshFromSource(file), 1);
  // "short" has 5 bytes, so the size now follows the changed source and no longer the kFileBlocks
  // blocks it was added with.
  EXPECT_EQ(DataItemGetSize(data_, file), 5u);
  // A folder that came from no source has nothing to be refreshed from.
  EXPECT_EQ(DataItemRefreshFromSource(from), 0);
}

// Sets options and reads them back, with no drive involved. Pairs of a given and a read value show
// which numbers are accepted and what the others turn into.
TEST(ExtendedDataOptions, ReadBackInTheInterfacesNumbers) {
  CVorxDataCompilation* data = DataCompCreate();
  EXPECT_EQ(DataCompGetDate(data, VolumeDate::Expiration), 0);
  EXPECT_EQ(DataCompSetDate(data, VolumeDate::Expiration, 1000, 0), 1);
  EXPECT_EQ(DataCompGetDate(data, VolumeDate::Expiration), 1000);
  // 4 is no known date, so the call is refused.
  EXPECT_EQ(DataCompSetDate(data, VolumeDate{4}, 1000, 0), 0);
  EXPECT_EQ(DataCompSetFileTimeMode(data, 2, 77, 0), 1);
  EXPECT_EQ(DataCompGetFileTimeMode(data), 2);
  EXPECT_EQ(DataCompGetFileTime(data), 77);
  // 3 is no mode; it puts the mode back to 0 instead of keeping the 2 set above.
  DataCompSetFileTimeMode(data, 3, 0, 0);
  EXPECT_EQ(DataCompGetFileTimeMode(data), 0);

  // 3 is folded into 2, and an unknown number such as 9 reads back as 0.
  for (const auto& [given, read] : {std::pair{1, 1}, {2, 2}, {3, 2}, {0, 0}, {9, 0}}) {
    DataCompSetNameKind(data, given);
    EXPECT_EQ(DataCompGetNameKind(data), read) << given;
  }
  EXPECT_EQ(Text(DataCompGetStrictNameCharacters(1)), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_");
  // The meaning turns round with the kind: for 1 the text lists the characters a name may have,
  // for 3 those it may not.
  EXPECT_EQ(Text(DataCompGetStrictNameCharacters(3)), "\"/:*?<>\\|;");
  EXPECT_EQ(DataCompGetStrictNameCharacters(0), nullptr);
  // Set before the characters are asked for, as the answer for kind 2 is checked for this
  // character set.
  DataCompSetISOCharacterSet(data, 1);
  const std::u16string ascii = DataCompGetNameCharacters(data, 2);
  EXPECT_EQ(ascii.size(), 85u);
  EXPECT_EQ(ascii.find(u'*'), std::u16string::npos);
  EXPECT_EQ(DataCompGetISONameCharacters(data, 3), nullptr);

  for (const auto& [number, given, read] :
       {std::tuple{1, 7u, 7u}, {4, 3u, 3u}, {4, 4u, 0u}, {5, 9u, 9u}, {6, 1u, 0u}}) {
    // Parameter 4 takes 3 but not 4, and the refused value clears the 3 set just before. Number 6
    // is no parameter that keeps a value, so it reads 0.
    DataCompSetMultisessionParam(data, number, given);
    EXPECT_EQ(DataCompGetMultisessionParam(data, number), read) << number;
  }

  EXPECT_EQ(DataCompGetBootLocale(data), 3);
  // 0 and 19 are kept. 20 and -1 fall back to the default of 3; after 19, a setter that merely
  // ignored 20 would still read 19.
  for (const auto& [given, read] : {std::pair{0, 0}, {19, 19}, {20, 3}, {-1, 3}}) {
    DataCompSetBootLocale(data, given);
    EXPECT_EQ(DataCompGetBootLocale(data), read) << given;
  }
  DataCompSetBootStartSector(data, 0x7c0);
  DataCompSetBootSectorCount(data, 4);
  EXPECT_EQ(DataCompGetBootStartSector(data), 0x7c0);
  EXPECT_EQ(DataCompGetBootSectorCount(data), 4);
  EXPECT_EQ(DataCompIsDosBootImagePath(u"C:\\x\\dosbootimage.ima"), 1);
  // Same folder and extension as the line above, so it is the file's name that decides.
  EXPECT_EQ(DataCompIsDosBootImagePath(u"C:\\x\\boot.ima"), 0);

  EXPECT_EQ(DataCompCanAppend(data), 0);  // Mode 1
  DataCompSetDataMode(data, 0);
  EXPECT_EQ(DataCompCanAppend(data), 1);
  DataCompSetCacheFromNetwork(data, 1);
  EXPECT_EQ(DataCompGetCacheFromNetwork(data), 1);
  // A boot image adds its file to the estimate.
  const TempFolder folder;
  // Taken before the boot options are set, so that the difference is the boot image alone.
  const uint64_t without = DataCompEstimateTotalSize(data);
  DataCompSetBootable(data, 1);
  DataCompSetBootImageInputType(data, 0);
  DataCompSetBootImagePath(data, folder.Write("boot.img", std::string(10000, 'b')).c_str());
  // The file counts with its exact length: rounded up to blocks of 2048 it would add 10240.
  EXPECT_EQ(DataCompEstimateTotalSize(data), without + 10000);
  DataCompSetBootable(data, 0);
  EXPECT_EQ(DataCompSetJolietVolumeLabel(data, u"Joliet"), 1);
  EXPECT_EQ(Text(DataCompGetJolietVolumeLabel(data)), "Joliet");
  DataCompFree(data);

  // With no compilation the getters answer their defaults, here the same 3 as for a new one, and
  // otherwise 0 or null.
  EXPECT_EQ(DataCompGetBootLocale(nullptr), 3);
  EXPECT_EQ(DataCompGetDate(nullptr, VolumeDate::Creation), 0);
  EXPECT_EQ(DataCompGetNameCharacters(nullptr, 1), nullptr);
  EXPECT_EQ(DataCompImportSession(nullptr, nullptr, -1), 0);
  EXPECT_EQ(DataItemGetAddedTime(nullptr), 0);
  EXPECT_EQ(DataItemGetSourcePath(nullptr), nullptr);
  EXPECT_EQ(DataItemFree(nullptr), 0);
  EXPECT_EQ(DataCompAddCopyOfItem(nullptr, nullptr, nullptr), nullptr);
}

// The folder of a generated boot floppy becomes the second tree; one that leads back into itself
// is refused instead of walked for ever.
TEST(ExtendedDataBoot, TheFolderOfAGeneratedFloppyIsBounded) {
  const TempFolder folder;
  folder.Write("boot/io.sys", "io");
  folder.Write("boot/dos/command.com", "command");
  CVorxDataCompilation* data = DataCompCreate();
  DataCompSetBootable(data, 1);
  // With type 2 the path names a folder to make the floppy from, whereas type 0 above took a
  // finished image file.
  DataCompSetBootImageInputType(data, 2);
  DataCompSetBootImagePath(data, folder.Path("boot").c_str());
  // Called for its effect, not its answer: this call builds the second tree from the folder, and
  // the one at the end of the test drops it.
  data->GetGeneratorLibraryName(nullptr, nullptr);
  ASSERT_NE(data->GetSecondRootItem(), nullptr);
  CBaseIsoItemInfo* dos =
      CIsoItemsTree::FindChild(u"dos", NameKind::Own, data->GetSecondRootItem());
  ASSERT_NE(dos, nullptr);
  EXPECT_NE(CIsoItemsTree::FindChild(u"command.com", NameKind::Own, dos), nullptr);

  // The link leads from boot/dos back to boot, so a walk would go boot/dos/up/dos/up and so on
  // without end.
  MustRun("ln -s .. " + Quote(folder.Host("boot/dos/up")));
  ERRClearErrors();
  // An empty name is how the refusal shows.
  EXPECT_TRUE(data->GetGeneratorLibraryName(nullptr, nullptr).empty());
  DataCompSetBootable(data, 0);
  data->GetGeneratorLibraryName(nullptr, nullptr);
  // Once the compilation is no longer bootable, the next call leaves no second tree behind.
  EXPECT_EQ(data->GetSecondRootItem(), nullptr);
  DataCompFree(data);
}

}  // namespace
}  // namespace vorx::test
