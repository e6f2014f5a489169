// A DVD-Video delivered file by file through the handle functions, whose IFO files the caller
// fills in with the addresses that the opens answer, judged by isoinfo, 7zz and lsdvd.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/text/text.h"
#include "tests/endtoend/burn_at_once/burn_at_once_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;

// The fixture delivers a whole DVD-Video through one handle. The title sets must go before
// VIDEO_TS.IFO, because that file holds the start of each set, and those starts are known once the
// sets' IFOs have been opened; title_sets_ carries them from DeliverVideoTs to PutTitleSetStarts.
class HandleFunctions : public BurnAtOnceTest {
 protected:
  // A burn that never finished leaves no image, or only the empty file that attaching made.
  bool HoldsImage() const {
    // With an error code, file_size does not throw for a missing file but answers the largest
    // uintmax_t. That value passes the test for more than zero, so the second comparison has to
    // rule it out.
    std::error_code ignored;
    return fs::file_size(folder_.Host("bao.iso"), ignored) > 0 &&
           fs::file_size(folder_.Host("bao.iso"), ignored) != static_cast<uintmax_t>(-1);
  }

  // Delivers the authored files in the order that burn-at-once takes them, and answers the
  // files as they were written, IFOs and BUPs with their addresses filled in.
  std::map<std::string, std::string> DeliverVideoTs(VORX_BAO_HANDLE handle) {
    std::map<std::string, std::string> written;
    // The sector that each open answered, for the VOB files alone; the IFO and BUP addresses are
    // kept in variables of their own.
    std::map<std::string, uint32_t> at;
    // One file from open to close. The sector is known before the first byte is written, which
    // lets a later IFO point at a VOB that is already on its way to the disc.
    const auto deliver = [&](const std::string& name, const std::string& bytes) {
      uint32_t sector = 0;
      EXPECT_EQ(VorxBAOOpenFile(handle, name.c_str(), &sector), VORX_BAO_OK) << name << log_;
      at[name] = sector;
      // In pieces of odd sizes, as a muxer hands them out.
      for (size_t done = 0; done < bytes.size();) {
        // Pieces run from three to seven blocks: at done = 0 the piece is 6144 bytes, at 6144 the
        // remainder by 5 is 4 and the piece is 14336, at 20480 it is 6144 again. The last piece is
        // cut to what is left and need not be whole blocks. An empty file gets no write.
        const size_t piece = std::min<size_t>(bytes.size() - done, 3 * 2048 + done % 5 * 2048);
        uint32_t taken = 0;
        EXPECT_EQ(VorxBAOWriteToFile(handle, bytes.data() + done, piece, &taken), VORX_BAO_OK);
        EXPECT_EQ(taken, piece) << name;
        done += piece;
      }
      EXPECT_EQ(VorxBAOCloseFile(handle), VORX_BAO_OK);
      written[name] = bytes;
    };
    const auto vob = [&](const std::string& name) {
      // A set without a menu has no part 0, so a VOB that was not authored is passed over instead
      // of failing the test.
      if (fs::exists(fs::path(folder_.Host("dvd/VIDEO_TS")) / name)) deliver(name, Source(name));
    };
    vob("VIDEO_TS.VOB");
    for (int set = 1; set <= 2; ++set) {
      const std::string prefix = "VTS_0" + std::to_string(set) + "_";
      std::string last_vob;
      // Part 0 is the menu and the titles follow it. Going upwards leaves last_vob at the highest
      // part that exists, behind which the BUP is expected.
      for (int part = 0; part <= 9; ++part) {
        const std::string name = prefix + std::to_string(part) + ".VOB";
        if (!fs::exists(fs::path(folder_.Host("dvd/VIDEO_TS")) / name)) continue;
        vob(name);
        last_vob = name;
      }
      std::string ifo = Source(prefix + "0.IFO");
      uint32_t ifo_at = 0;
      // The IFO is opened after its VOB files although it lies before them on the disc: its
      // contents depend on their addresses. All addresses inside it count from ifo_at, so the
      // subtractions below would wrap around if it lay behind them.
      EXPECT_EQ(VorxBAOOpenFile(handle, (prefix + "0.IFO").c_str(), &ifo_at), VORX_BAO_OK);
      // Worked out before the BUP is opened, since the IFO has to name the set's last sector
      // first. A last VOB at sector 1000 that fills 50 blocks puts the BUP at 1050.
      const uint32_t bup_at = at[last_vob] + Sectors(written[last_vob]);
      const std::string menu = prefix + "0.VOB";
      // Zero says that the set has no menu. Looking the name up without contains() would insert a
      // start of 0, and the difference would wrap to a huge address.
      Put32(ifo, kVtsmVobsStart, at.contains(menu) ? at[menu] - ifo_at : 0);
      Put32(ifo, kTitleVobsStart, at[prefix + "1.VOB"] - ifo_at);
      // The last sector of the set is the last one of its BUP, counted from the IFO: with the IFO
      // at 500, the BUP at 1050 and 10 blocks in each, 1050 + 10 - 1 - 500 = 559.
      Put32(ifo, kLastSector, bup_at + Sectors(ifo) - 1 - ifo_at);
      uint32_t taken = 0;
      // No close follows this write or that of the BUP. The next open arrives while the file is
      // still open and is expected to succeed all the same.
      EXPECT_EQ(VorxBAOWriteToFile(handle, ifo.data(), ifo.size(), &taken), VORX_BAO_OK);
      title_sets_[set] = ifo_at;
      uint32_t bup_answer = 0;
      // The name is given in small letters on purpose of the check: the file is recorded as
      // "0.BUP" below, so it must come out of the image in capitals.
      EXPECT_EQ(VorxBAOOpenFile(handle, (prefix + "0.bup").c_str(), &bup_answer), VORX_BAO_OK);
      EXPECT_EQ(bup_answer, bup_at) << "the BUP lies right behind the VOB files";
      EXPECT_EQ(VorxBAOWriteToFile(handle, ifo.data(), ifo.size(), &taken), VORX_BAO_OK);
      written[prefix + "0.IFO"] = written[prefix + "0.BUP"] = ifo;
    }
    std::string vmg = Source("VIDEO_TS.IFO");
    // Starts at 1 so that the 0 expected below has to come from the open and cannot be left over.
    uint32_t vmg_at = 1;
    EXPECT_EQ(VorxBAOOpenFile(handle, "VIDEO_TS.IFO", &vmg_at), VORX_BAO_OK);
    EXPECT_EQ(vmg_at, 0u);
    const uint32_t menu_at = at["VIDEO_TS.VOB"];
    // Unlike a title set's BUP, this one lies behind the menu VOB rounded up to 16 blocks: a menu
    // at sector 32 that fills 20 blocks puts the BUP at 32 + 32 = 64.
    const uint32_t vmg_bup_at = menu_at + RoundUp16(Sectors(written["VIDEO_TS.VOB"]));
    Put32(vmg, kVmgmVobsStart, menu_at);
    // Nothing is subtracted here because VIDEO_TS.IFO starts at sector 0, which makes its relative
    // and absolute addresses the same.
    Put32(vmg, kLastSector, vmg_bup_at + Sectors(vmg) - 1);
    PutTitleSetStarts(vmg);
    uint32_t taken = 0;
    EXPECT_EQ(VorxBAOWriteToFile(handle, vmg.data(), vmg.size(), &taken), VORX_BAO_OK);
    uint32_t bup_answer = 0;
    EXPECT_EQ(VorxBAOOpenFile(handle, "VIDEO_TS.BUP", &bup_answer), VORX_BAO_OK);
    EXPECT_EQ(bup_answer, vmg_bup_at);
    EXPECT_EQ(VorxBAOWriteToFile(handle, vmg.data(), vmg.size(), &taken), VORX_BAO_OK);
    // The last file is closed with the handle.
    written["VIDEO_TS.IFO"] = written["VIDEO_TS.BUP"] = vmg;
    return written;
  }

  // The title search table names each title's set; its start is that set's IFO.
  void PutTitleSetStarts(std::string& vmg) {
    // The pointer counts blocks from the start of the IFO; the helpers take byte offsets.
    const uint32_t table = Get32(vmg, kTitleTablePointer) * 2048;
    // The number of titles is the upper half of the table's first 32 bits: the bytes 00 02 00 00
    // give 2.
    const uint32_t titles = Get32(vmg, table) >> 16;
    for (uint32_t title = 0; title < titles; ++title) {
      // Entries of 12 bytes follow a header of 8. The second title's entry is at table + 20, with
      // its set number at table + 26 and the set's start at table + 28.
      const uint32_t entry = table + 8 + title * 12;
      // The cast keeps a set number above 127 from becoming a negative key where char is signed.
      // Titles that share a set get the same start.
      Put32(vmg, entry + 8, title_sets_[static_cast<uint8_t>(vmg[entry + 6])]);
    }
  }

  // From the number of a title set to the sector of its IFO; filled by DeliverVideoTs.
  std::map<int, uint32_t> title_sets_;
};

// The data files are named before the handle is created and no open delivers them, so the library
// has to write them itself. DeliverVideoTs returns with VIDEO_TS.BUP still open, which leaves its
// end to the closing of the handle.
TEST_F(HandleFunctions, WriteTheFilesWhereTheOpensSaidAndTheDataFilesAfterThem) {
  AddVideoTs();
  AddDataFile("EXTRA/DEEP/note.txt", "a note below two folders\n");
  AddDataFile("EXTRA/empty.bin", "");
  AddDataFile("AUDIO_TS/readme.txt", "not a video file\n");
  AddDataFile("VIDEO_TS/notes.txt", "beside the video files\n");

  VORX_BAO_HANDLE handle = nullptr;
  ASSERT_EQ(CreateHandle(&handle), VORX_BAO_OK) << log_;
  const std::map<std::string, std::string> written = DeliverVideoTs(handle);
  ASSERT_EQ(VorxBAOCloseHandle(handle, 0), VORX_BAO_OK) << log_;

  ExpectDvdVideoAddressesMatchExtents(folder_.Host("bao.iso"));
  MustRun("cd " + At("") + " && 7zz x -oout bao.iso > /dev/null");
  for (const auto& [name, bytes] : written) {
    EXPECT_EQ(folder_.Read("out/VIDEO_TS/" + name), bytes) << name;
  }
  EXPECT_EQ(folder_.Read("out/EXTRA/DEEP/note.txt"), "a note below two folders\n");
  EXPECT_TRUE(fs::exists(folder_.Host("out/EXTRA/empty.bin")));
  EXPECT_EQ(folder_.Read("out/AUDIO_TS/readme.txt"), "not a video file\n");
  // Names in VIDEO_TS are capitals.
  EXPECT_EQ(folder_.Read("out/VIDEO_TS/NOTES.TXT"), "beside the video files\n");
  // isoinfo lists the ISO 9660 names, which are in capitals, where 7zz gave the names in their own
  // case.
  const std::string listing = MustRun("isoinfo -f -i " + At("bao.iso"));
  EXPECT_NE(listing.find("/EXTRA/DEEP/NOTE.TXT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("/EXTRA/EMPTY.BIN"), std::string::npos) << listing;
  MustRun("isoinfo -i " + At("bao.iso") + " -x '/EXTRA/DEEP/NOTE.TXT' > " + At("note"));
  EXPECT_EQ(folder_.Read("note"), "a note below two folders\n");
  const std::string titles = MustRun("lsdvd " + At("bao.iso") + " 2>&1");
  EXPECT_NE(titles.find("Title: 02"), std::string::npos) << titles;
}

TEST_F(HandleFunctions, RefuseWhatWouldOverwriteAFileOrCrash) {
  AddVideoTs();
  VORX_BAO_HANDLE handle = nullptr;
  ASSERT_EQ(CreateHandle(&handle), VORX_BAO_OK) << log_;
  const std::string block(2048, 'x');
  // Starts at 7 to show that a refused write sets the count to 0 instead of leaving it alone.
  uint32_t taken = 7;
  EXPECT_EQ(VorxBAOWriteToFile(handle, block.data(), block.size(), &taken), VORX_BAO_FAILED);
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(VorxBAOOpenFile(handle, nullptr, nullptr), VORX_BAO_FAILED);
  EXPECT_EQ(VorxBAOWriteToFile(nullptr, block.data(), block.size(), &taken), VORX_BAO_FAILED);
  // A BUP without its title set's VOBs would go to the start of the disc.
  EXPECT_EQ(VorxBAOOpenFile(handle, "VTS_01_0.BUP", nullptr), VORX_BAO_FAILED);
  // No file was opened successfully, so an ordinary close reports failure. The next test closes
  // with VORX_BAO_CLOSE_FAILED, and there the same call answers VORX_BAO_OK.
  EXPECT_EQ(VorxBAOCloseHandle(handle, 0), VORX_BAO_FAILED);
  EXPECT_FALSE(HoldsImage());
}

TEST_F(HandleFunctions, RefuseAnIfoLargerThanItsRoom) {
  AddVideoTs();
  VORX_BAO_HANDLE handle = nullptr;
  ASSERT_EQ(CreateHandle(&handle), VORX_BAO_OK) << log_;
  ASSERT_EQ(VorxBAOOpenFile(handle, "VIDEO_TS.IFO", nullptr), VORX_BAO_OK);
  // Sixteen blocks more than the authored IFO: even a room rounded up to a multiple of 16 blocks
  // gains at most 15, so these bytes cannot fit.
  const std::string too_large(Source("VIDEO_TS.IFO").size() + 16 * 2048, 'x');
  uint32_t taken = 0;
  EXPECT_EQ(VorxBAOWriteToFile(handle, too_large.data(), too_large.size(), &taken),
            VORX_BAO_FAILED);
  EXPECT_EQ(VorxBAOCloseHandle(handle, VORX_BAO_CLOSE_FAILED), VORX_BAO_OK);
  EXPECT_FALSE(HoldsImage());
}

TEST_F(HandleFunctions, TheExampleWritesAFolderWithItsAddressesFilledIn) {
  folder_.Write("dvd/extra/notes.txt", "and a data file\n");
  MustRun(SimulatedDrive::Environment() + Program("burn_at_once") + " " + At("dvd") + " " +
          At("example.iso") + " 2>&1");
  ExpectDvdVideoAddressesMatchExtents(folder_.Host("example.iso"));
  const std::string titles = MustRun("lsdvd " + At("example.iso") + " 2>&1");
  EXPECT_NE(titles.find("Title: 02"), std::string::npos) << titles;
  MustRun("cd " + At("") + " && 7zz x -oout example.iso > /dev/null");
  EXPECT_EQ(folder_.Read("out/extra/notes.txt"), "and a data file\n");
  // Compared inside EXPECT_TRUE, so that a difference does not print a whole VOB.
  EXPECT_TRUE(folder_.Read("out/VIDEO_TS/VTS_01_1.VOB") == Source("VTS_01_1.VOB"));
}

// The room of the file system is what it takes with every file at one made-up start; the file
// system written once the files lie where they were put must fit in it, whatever the tree.
class FileSystemRoom;
// The name becomes part of the test's name, so it may hold letters, digits and underscores and
// must differ between trees. The fill is a plain function pointer, which a lambda converts to as
// long as it captures nothing.
struct Tree {
  const char* name;
  void (*fill)(FileSystemRoom& test);
};

class FileSystemRoom : public HandleFunctions, public testing::WithParamInterface<Tree> {
 public:
  using HandleFunctions::AddDataFile;
  // A file of that size that takes no room on the disk that holds the tests.
  void AddSparseFile(const std::string& path, uint64_t size) {
    // The file is added empty and grown on disk afterwards, so this must happen before
    // CreateHandle. truncate extends it with a hole that takes no blocks where the disk supports
    // sparse files.
    AddDataFile(path, "");
    MustRun("truncate -s " + std::to_string(size) + " " + At("data/" + path));
  }
};

// Reads the number behind the first occurrence of the label and stops at the first character that
// is no digit. A missing label gives 0, which the test must tell from a real value.
uint64_t NumberAfter(const std::string& log, const std::string& label) {
  const size_t at = log.find(label);
  return at == std::string::npos ? 0 : std::stoull(log.substr(at + label.size()));
}

TEST_P(FileSystemRoom, TheFileSystemFitsTheRoomEstimatedForIt) {
  AddVideoTs();
  GetParam().fill(*this);
  VORX_BAO_HANDLE handle = nullptr;
  ASSERT_EQ(CreateHandle(&handle), VORX_BAO_OK) << log_;
  DeliverVideoTs(handle);
  ASSERT_EQ(VorxBAOCloseHandle(handle, 0), VORX_BAO_OK) << log_;
  const std::string log = TakeText(VorxGetErrorLog());
  const uint64_t room = NumberAfter(log, "Estimated filesystem size: ");
  // This line of the log counts bytes and the estimate counts blocks, hence the division.
  const uint64_t written = NumberAfter(log, "Writing filesystem of size ") / 2048;
  // Without this check a missing line would read as 0 and fit any room.
  ASSERT_GT(written, 0u) << log;
  EXPECT_LE(written, room) << log;
  // Not so generous that a DVD loses much room to it.
  EXPECT_LE(room, written + written / 2 + 64) << log;
  MustRun("isoinfo -l -i " + At("bao.iso") + " > /dev/null");
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FileSystemRoom,
    testing::Values(Tree{"ManyFiles",
                         [](FileSystemRoom& room) {
                           // 750 files in each of four folders, so that the folders themselves
                           // grow over many blocks.
                           for (int i = 0; i < 3000; ++i) {
                             room.AddDataFile("MANY/F" + std::to_string(i % 4) + "/file number " +
                                                  std::to_string(i) + ".txt",
                                              std::to_string(i));
                           }
                         }},
                    Tree{"DeepFolders",
                         [](FileSystemRoom& room) {
                           std::string path;
                           // Each level adds 37 or 38 characters, so the deepest folder's path has
                           // 1510, far beyond the 8 levels and 255 characters of plain ISO 9660. A
                           // file at each level keeps every folder in use.
                           for (int level = 0; level < 40; ++level) {
                             path += "a folder with a long name at level " + std::to_string(level) +
                                     "/";
                             room.AddDataFile(path + "file.txt", path);
                           }
                         }},
                    Tree{"LargeFiles",
                         [](FileSystemRoom& room) {
                           // More than 4294967295 bytes, so the size does not fit the 32 bits of
                           // an ISO 9660 extent. The next file passes 2^30 = 1073741824, beyond
                           // the 30 bits of a UDF extent's length. Both therefore need several
                           // extents, which the estimate has to count.
                           room.AddSparseFile("LARGE/over four GiB.bin", 4400000000);
                           room.AddSparseFile("LARGE/over one GiB.bin", 1200000000);
                         }}),
    [](const auto& tree) { return tree.param.name; });

}  // namespace
}  // namespace vorx::test
