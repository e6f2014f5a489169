// Backups through VorxBurn, with a disk of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "support/text/text.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_disk.h"
#include "vorx/block_devices.h"

namespace vorx::test {
namespace {

constexpr char kSmallDisc[] = "cd-r:18000";

class BackupBurn : public LibraryTest {
 protected:
  int32_t Burn(VORX_DEVICE_HANDLE device, uint32_t kind, VORX_PROGRESS* progress = nullptr) {
    const VORX_WRITE_BACKUP record = {.kind = kind,
                                      .access = static_cast<IVorxFileSystemBlockAccess*>(&disk_),
                                      .partition = -1,
                                      .media = VORX_MEDIA_CD};
    return VorxBurn(device, VORX_FORMAT_BACKUP, &record, VORX_BURN_WRITE, 0, progress);
  }

  TestDisk disk_{40 << 11, 512};  // 40 MiB
};

TEST_F(BackupBurn, TheLibraryHasNoHardDisksOfItsOwn) {
  EXPECT_EQ(VorxGetNumHarddisks(), 0);
  for (const int32_t mode : {0, 1, 2, 3, 4}) EXPECT_EQ(VorxCreateHarddiskAccess(0, mode), nullptr);
}

TEST_F(BackupBurn, AnAbortEndsTheBackupAsAborted) {
  SimulatedDrive drive(kSmallDisc);
  drive.StackBlanks({kSmallDisc});
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  int percents = 0;
  VORX_PROGRESS progress = {
      .on_percent = [](void* count, uint32_t) -> VORX_BOOL {
        return ++*static_cast<int*>(count) > 3;
      },
      .is_aborted = [](void* count) -> VORX_BOOL { return *static_cast<int*>(count) > 3; },
      .user_data = &percents};
  EXPECT_EQ(Burn(device, VORX_BACKUP_SECTORS, &progress), VORX_BURN_ABORTED) << Errors();
  VorxCloseDevice(device);
}

// The engine asks for a disc with room, which nobody puts in.
TEST_F(BackupBurn, ALaterDiscWithTooLittleRoomEndsTheBackupUnwritten) {
  SimulatedDrive drive(kSmallDisc);
  drive.StackBlanks({"cd-r:3000"});
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  std::vector<intptr_t> waits;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request == VORX_DIALOG_WAIT_FOR_DISC && data != VORX_WAIT_ACCESSING_DISC) {
      waits.push_back(data);
    }
    return VORX_ANSWER_DEFAULT;
  };
  on_idle_ = [&] { return !waits.empty(); };
  EXPECT_NE(Burn(device, VORX_BACKUP_SECTORS), VORX_BURN_OK);
  EXPECT_NE(std::ranges::find(waits, VORX_WAIT_NOT_ENOUGH_SPACE), waits.end());
  VorxCloseDevice(device);
}

// Each block of the disc is compared with the disk as it is after the write: a disk that changed
// meanwhile fails the backup, in its middle or at its end, which the write read last; and so does
// a disc that reads back other bytes. Unless the caller asks for it, nothing is read back.
TEST_F(BackupBurn, TheVerificationComparesTheDiscWithTheDiskAsItIsThen) {
  constexpr uint64_t kBlocks = 8 << 11;  // 8 MiB, on one disc
  enum class Fault { None, DiskMiddle, DiskEnd, Disc, DiscUnverified };
  for (const uint32_t kind : {VORX_BACKUP_SECTORS, VORX_BACKUP_USED_SECTORS}) {
    for (const Fault fault :
         {Fault::None, Fault::DiskMiddle, Fault::DiskEnd, Fault::Disc, Fault::DiscUnverified}) {
      SCOPED_TRACE(testing::Message() << kind << " " << static_cast<int>(fault));
      TestDisk disk(kBlocks, 512, {}, {{0, kBlocks}});
      SimulatedDrive drive(kSmallDisc);
      // A block well inside the piece, whatever the file system before it takes.
      const bool verify = fault != Fault::DiscUnverified;
      if (fault == Fault::Disc || !verify) drive.FlipByteWhenWritten(3000, 7);
      struct Watch {
        TestDisk& disk;
        std::optional<uint64_t> changed;
        bool verified = false;
        bool failed = false;
      } watch{disk, fault == Fault::DiskMiddle ? std::optional<uint64_t>(kBlocks / 2 * 512 + 3)
                    : fault == Fault::DiskEnd  ? std::optional<uint64_t>(kBlocks * 512 - 1)
                                               : std::nullopt};
      VORX_PROGRESS progress = {.user_data = &watch,
                                .on_phase = [](void* data, int32_t phase, void*) {
                                  auto& watch = *static_cast<Watch*>(data);
                                  if (phase == VORX_PHASE_VERIFY_STARTED && watch.changed) {
                                    watch.disk.bytes[*watch.changed] ^= 0xFF;
                                  }
                                  watch.verified |= phase == VORX_PHASE_VERIFY_STARTED;
                                  watch.failed |= phase == VORX_PHASE_VERIFY_FAILED;
                                }};
      const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
      ASSERT_NE(device, nullptr);
      const VORX_WRITE_BACKUP record = {.kind = kind,
                                        .access = static_cast<IVorxFileSystemBlockAccess*>(&disk),
                                        .partition = -1,
                                        .media = VORX_MEDIA_CD};
      const uint32_t flags = VORX_BURN_WRITE | (verify ? VORX_BURN_VERIFY : 0u);
      const int32_t result = VorxBurn(device, VORX_FORMAT_BACKUP, &record, flags, 0, &progress);
      VorxCloseDevice(device);
      const bool fails = verify && fault != Fault::None;
      EXPECT_EQ(result == VORX_BURN_OK, !fails) << result << Errors();
      EXPECT_EQ(watch.verified, verify);
      EXPECT_EQ(watch.failed, fails);
    }
  }
}

// ---- File by file

namespace fs = std::filesystem;

// 5.4 MB of room on each disc, beside the 30 MiB that the file system keeps.
constexpr char kFilesDisc[] = "cd-r:18000";
constexpr uint64_t kFatVolumeBytes = 40 << 20;  // the test disk's size

class FileBackupBurn : public BackupBurn {
 protected:
  // A FAT volume that fills the whole disk, made by mkfs.fat and filled by mcopy from `files`.
  void MakeVolume(const std::map<std::string, std::string>& files) {
    for (const auto& [path, content] : files) temp_.Write("source/" + path, content);
    MustRun("mkdir -p " + At("source/EMPTYDIR") + " && mkfs.fat -C " + At("fat.img") + " " +
            std::to_string(kFatVolumeBytes >> 10) + " >/dev/null && mcopy -s -i " + At("fat.img") +
            " " + At("source") + "/* ::");
    disk_.bytes = temp_.Read("fat.img");
  }

  std::string At(std::string_view name) const { return Quote(temp_.Host(name)); }

  // Each file's pieces, disc after disc, put together; folders as empty texts ending in '/'.
  std::map<std::string, std::string> UnionOf(const std::vector<std::string>& discs) {
    std::map<std::string, std::string> found;
    for (size_t i = 0; i < discs.size(); ++i) {
      const std::string folder = "discs/" + std::to_string(i);
      MustRun("mkdir -p " + At(folder) + " && xorriso -osirrox on -indev " + Quote(discs[i]) +
              " -extract / " + At(folder) + " 2>/dev/null");
      const fs::path root(temp_.Path(folder));
      for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
          found[name + "/"];
        } else {
          found[name] += temp_.Read(folder + "/" + name);
        }
      }
    }
    return found;
  }

  // The boot image of the disc, which fsck.fat judges.
  void ExpectSoundBootImage(const std::string& disc) {
    const std::string report =
        MustRun("xorriso -indev " + Quote(disc) + " -report_el_torito plain 2>/dev/null");
    const size_t line = report.find("El Torito boot img");
    ASSERT_NE(line, std::string::npos) << report;
    std::istringstream fields(report.substr(line, report.find('\n', line) - line));
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    ASSERT_GE(words.size(), 2u) << report;
    EXPECT_NE(report.find("UEFI"), std::string::npos) << report;
    const std::string lba = words.back();
    MustRun("dd status=none if=" + Quote(disc) + " of=" + At("boot.img") + " bs=2048 skip=" + lba +
            " count=16384 && fsck.fat -n " + At("boot.img") + " >/dev/null");
  }

  int32_t BurnFiles(SimulatedDrive& drive) {
    const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
    if (!device) return -1;
    const int32_t result = Burn(device, VORX_BACKUP_FILES);
    VorxCloseDevice(device);
    return result;
  }

  TempFolder temp_;
};

TEST_F(FileBackupBurn, FilesSpreadOverDiscsComeBackWhole) {
  const std::string big = RandomBytes(12 << 20, 7);  // more than two discs take
  const std::string one = RandomBytes(3 << 20, 8), two = RandomBytes(3 << 20, 9);
  MakeVolume({{"EMPTY.TXT", ""},
              {"Long file name one.txt", one},
              {"Long file name two.txt", two},
              {"SUB/BIG.BIN", big},
              {"SUB/DEEP/NOTE.TXT", "a note\n"}});
  SimulatedDrive drive(kFilesDisc);
  drive.StackBlanks({kFilesDisc, kFilesDisc, kFilesDisc});
  ASSERT_EQ(BurnFiles(drive), VORX_BURN_OK) << Errors();
  EXPECT_EQ(drive.Refused(), "");

  const std::vector<std::string> discs = {drive.StackedDiscHostFile(1),
                                          drive.StackedDiscHostFile(2),
                                          drive.StackedDiscHostFile(3), drive.HostFile()};
  for (const std::string& disc : discs) {
    SCOPED_TRACE(disc);
    EXPECT_LE(fs::file_size(disc), 18000u * 2048);
    ExpectSoundBootImage(disc);
    // The backup chooses no UDF, so its discs carry none beside ISO 9660.
    EXPECT_FALSE(Shell("udfinfo " + Quote(disc) + " >/dev/null 2>&1").ok());
    EXPECT_NE(MustRun("7zz l " + Quote(disc)).find("Type = Iso"), std::string::npos);
  }
  const std::map<std::string, std::string> expected = {
      {"EMPTY.TXT", ""},     {"EMPTYDIR/", ""},
      {"LONG_FIL.TXT", one}, {"LONG_F~1.TXT", two},
      {"SUB/", ""},          {"SUB/BIG.BIN", big},
      {"SUB/DEEP/", ""},     {"SUB/DEEP/NOTE.TXT", "a note\n"}};
  const std::map<std::string, std::string> found = UnionOf(discs);
  for (const auto& [name, content] : expected) {
    ASSERT_TRUE(found.contains(name)) << name;
    EXPECT_TRUE(found.at(name) == content) << name << ": " << found.at(name).size() << " bytes";
  }
  EXPECT_EQ(found.size(), expected.size());
}

// Into files on a hard disk, each disc is an image, whose name the image recorder asks for.
TEST_F(FileBackupBurn, IntoFilesEachDiscBecomesAnImage) {
  const std::string one = RandomBytes(3 << 20, 8);
  MakeVolume({{"EMPTY.TXT", ""}, {"SUB/ONE.BIN", one}});
  std::vector<std::string> names;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t size) -> int32_t {
    if (request != VORX_DIALOG_IMAGE_FILE_NAME) return VORX_ANSWER_DEFAULT;
    names.push_back("disc" + std::to_string(names.size() + 1) + ".iso");
    CopyText({reinterpret_cast<char16_t*>(data), static_cast<size_t>(size)},
             temp_.Path(names.back()));
    return VORX_ANSWER_YES;
  };
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  ASSERT_NE(recorder, nullptr);
  ASSERT_EQ(Burn(recorder, VORX_BACKUP_FILES), VORX_BURN_OK) << Errors();
  ASSERT_EQ(names, std::vector<std::string>{"disc1.iso"});
  const std::string image = temp_.Host("disc1.iso");
  ExpectSoundBootImage(image);
  const std::map<std::string, std::string> expected = {
      {"EMPTY.TXT", ""}, {"EMPTYDIR/", ""}, {"SUB/", ""}, {"SUB/ONE.BIN", one}};
  EXPECT_EQ(UnionOf({image}), expected);

  // The flag that puts a backup block by block into files of its own is not for this one.
  const VORX_WRITE_BACKUP record = {.kind = VORX_BACKUP_FILES,
                                    .access = static_cast<IVorxFileSystemBlockAccess*>(&disk_),
                                    .media = VORX_MEDIA_CD,
                                    .flags = VORX_BACKUP_TO_HARD_DISK};
  EXPECT_NE(VorxBurn(recorder, VORX_FORMAT_BACKUP, &record, VORX_BURN_WRITE, 0, nullptr),
            VORX_BURN_OK);
}

// A volume of many folders has them named on several threads; each folder's names still come
// from its own children alone, and each name keeps its file.
TEST_F(FileBackupBurn, EveryFolderNamesItsOwnChildren) {
  constexpr int kFolders = 300;
  std::map<std::string, std::string> files;
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "F" + std::to_string(i);
    files[folder + "/Long file name one.txt"] = folder + " one";
    files[folder + "/Long file name two.txt"] = folder + " two";
  }
  MakeVolume(files);
  SimulatedDrive drive(kFilesDisc);
  ASSERT_EQ(BurnFiles(drive), VORX_BURN_OK) << Errors();

  const std::map<std::string, std::string> found = UnionOf({drive.HostFile()});
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "F" + std::to_string(i);
    SCOPED_TRACE(folder);
    ASSERT_TRUE(found.contains(folder + "/LONG_FIL.TXT") &&
                found.contains(folder + "/LONG_F~1.TXT"));
    const std::set<std::string> contents = {found.at(folder + "/LONG_FIL.TXT"),
                                            found.at(folder + "/LONG_F~1.TXT")};
    EXPECT_EQ(contents, (std::set<std::string>{folder + " one", folder + " two"}));
  }
  EXPECT_EQ(found.size(), 1 + 3 * kFolders);  // EMPTYDIR, and each folder with its two files
}

// Each fails the burn: a disc too small for the file system, a later disc with too little room,
// a block of a file that cannot be read, and an abort.
struct FailureCase {
  const char* name;
  const char* first_disc;
  const char* later_disc;
  bool unreadable;
  bool abort;
  int32_t result;
  const char* logged;  // a part of the error log
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FileBackupFailure : public FileBackupBurn, public testing::WithParamInterface<FailureCase> {};

TEST_P(FileBackupFailure, EndsTheBackupAsFailed) {
  const FailureCase& c = GetParam();
  const std::string big = RandomBytes(8 << 20, 7);
  MakeVolume({{"BIG.BIN", big}, {"SMALL.TXT", "small\n"}});
  const size_t big_at = disk_.bytes.find(big.substr(0, 4096));
  ASSERT_NE(big_at, std::string::npos);
  if (c.unreadable) disk_.fail_block = big_at / 512 + 100;
  SimulatedDrive drive(c.first_disc);
  drive.StackBlanks({c.later_disc});
  std::vector<intptr_t> waits;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request == VORX_DIALOG_WAIT_FOR_DISC && data != VORX_WAIT_ACCESSING_DISC) {
      waits.push_back(data);
    }
    return VORX_ANSWER_DEFAULT;
  };
  on_idle_ = [&] { return !waits.empty(); };
  int percents = 0;
  VORX_PROGRESS progress = {
      .on_percent = [](void* count, uint32_t) -> VORX_BOOL {
        return ++*static_cast<int*>(count) > 3;
      },
      .is_aborted = [](void* count) -> VORX_BOOL { return *static_cast<int*>(count) > 3; },
      .user_data = &percents};
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Burn(device, VORX_BACKUP_FILES, c.abort ? &progress : nullptr), c.result);
  VorxCloseDevice(device);
  const std::string log = TakeText(VorxGetErrorLog());
  EXPECT_NE(log.find(c.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBackupFailure,
    testing::Values(FailureCase{"NoRoomBesideTheFileSystem", "cd-r:15000", kFilesDisc, false, false,
                                VORX_BURN_FAILED, "too small"},
                    FailureCase{"ALaterDiscTooSmall", kFilesDisc, "cd-r:500", false, false,
                                VORX_BURN_FAILED, "Not enough free discspace"},
                    FailureCase{"AnUnreadableBlock", kFilesDisc, kFilesDisc, true, false,
                                VORX_BURN_FAILED, "\"/BIG.BIN\" cannot be read"},
                    FailureCase{"AnAbort", kFilesDisc, kFilesDisc, false, true, VORX_BURN_ABORTED,
                                ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorx::test
