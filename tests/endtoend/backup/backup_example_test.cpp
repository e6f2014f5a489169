// The backup example, judged by tools that know nothing of the engine: the disk is made with
// sfdisk and mkfs.fat, the discs are read with xorriso, and what they hold is put back together
// with the tests' own decoder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/backup_decoder.h"
#include "tests/support/dos_floppy.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDiskBytes = 80 << 20;
// Two FAT partitions: 50 MiB from 1 MiB on, and the rest.
constexpr uint64_t kFirstStart = 2048, kFirstSectors = 50 * 2048;
constexpr uint64_t kSecondStart = kFirstStart + kFirstSectors;
constexpr uint64_t kSecondSectors = kDiskBytes / 512 - kSecondStart;
// 35 MiB, of which a backup takes 32 MiB.
constexpr char kSmallDisc[] = "cd-r:18000";

// The restore tool and the boot floppy cannot be had; these stand in for them in the library's
// folder, which is the one that the tests run in.
const char* const kToolStandIns[] = {"VRESTORE.EXE", "VRESTORE.CFG", "VRES_ENG.MSG"};

// Under Wine a program that has just ended may keep its files open for a moment.
void RemoveSoon(const fs::path& path) {
  constexpr int kAttempts = 50;
  std::error_code error;
  for (int attempt = 0; attempt < kAttempts && !fs::remove(path, error) && error; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class BackupExample : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const TempFolder temp;
    MakeDosFloppy(temp, "DosBootimage.IMA");
    fs::copy_file(fs::path(temp.Path("DosBootimage.IMA")), "DosBootimage.IMA",
                  fs::copy_options::overwrite_existing);
    for (const char* name : kToolStandIns) std::ofstream(name) << "stands in for " << name;
  }
  static void TearDownTestSuite() {
    RemoveSoon("DosBootimage.IMA");
    for (const char* name : kToolStandIns) RemoveSoon(name);
  }

  std::string At(std::string_view name) const { return Quote(temp_.Host(name)); }

  // A disk of two FAT partitions, full of files.
  void MakeDisk() const {
    temp_.Write("one/big.bin", RandomBytes(45 << 20, 1));
    temp_.Write("one/small.txt", "a small file\n");
    temp_.Write("two/other.bin", RandomBytes(26 << 20, 2));
    MustRun("truncate -s " + std::to_string(kDiskBytes) + " " + At("disk.img") +
            " && printf 'label: dos\\n" + std::to_string(kFirstStart) + "," +
            std::to_string(kFirstSectors) + ",6,*\\n,,6\\n' | sfdisk -q " + At("disk.img"));
    for (const auto& [start, sectors, label, folder] :
         {std::tuple{kFirstStart, kFirstSectors, "ONE", "one"},
          std::tuple{kSecondStart, kSecondSectors, "TWO", "two"}}) {
      MustRun("mkfs.fat -F 16 -n " + std::string(label) + " --offset " + std::to_string(start) +
              " " + At("disk.img") + " " + std::to_string(sectors / 2) +
              " >/dev/null && mcopy -s -i " + At("disk.img") + "@@" + std::to_string(start * 512) +
              " " + At(folder) + "/* ::");
    }
  }

  std::string Backup(const std::string& arguments) const {
    return SimulatedDrive::Environment() + Program("backup") + " " + arguments + " </dev/null";
  }

  // The piece files below the folder, in the order of their names.
  std::vector<fs::path> PiecesIn(const std::string& folder) const {
    std::vector<fs::path> pieces;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(temp_.Path(folder)))) {
      if (entry.path().extension() == ".DAT") pieces.push_back(entry.path());
    }
    std::ranges::sort(pieces, {}, [](const fs::path& path) { return path.filename(); });
    return pieces;
  }

  // Each partition is sound, and holds the files that were put on it.
  void ExpectPartitions(const std::string& image) const {
    for (const auto& [start, sectors, folder] : {std::tuple{kFirstStart, kFirstSectors, "one"},
                                                 std::tuple{kSecondStart, kSecondSectors, "two"}}) {
      const std::string part = At(std::string(folder) + ".part");
      MustRun("dd status=none if=" + At(image) + " of=" + part +
              " bs=512 skip=" + std::to_string(start) + " count=" + std::to_string(sectors) +
              " && fsck.fat -n " + part + " >/dev/null");
      MustRun("rm -rf " + At("out") + " && mkdir " + At("out") + " && mcopy -s -i " + part +
              " ::* " + At("out") + " && diff -r " + At("out") + " " + At(folder));
    }
  }

  const TempFolder temp_;
};

TEST_F(BackupExample, ADiskGoesOntoThreeDiscsAndComesBack) {
  MakeDisk();
  for (const bool used_only : {false, true}) {
    SCOPED_TRACE(used_only ? "used blocks only" : "every block");
    SimulatedDrive drive(kSmallDisc);
    drive.StackBlanks({kSmallDisc, kSmallDisc});
    MustRun(Backup((used_only ? "--used " : "") + At("disk.img") + " " + drive.letter() + ":"));
    EXPECT_EQ(drive.Refused(), "");

    const std::string discs[] = {drive.StackedDiscHostFile(1), drive.StackedDiscHostFile(2),
                                 drive.HostFile()};
    MustRun("rm -rf " + At("discs"));
    for (size_t i = 0; i < std::size(discs); ++i) {
      const std::string out = At("discs/" + std::to_string(i + 1));
      MustRun("mkdir -p " + out + " && xorriso -osirrox on -indev " + Quote(discs[i]) +
              " -extract / " + out + " 2>/dev/null");
      // Only the first disc starts the computer, from a floppy.
      const std::string boot =
          Shell("xorriso -indev " + Quote(discs[i]) + " -report_el_torito plain 2>&1").output;
      EXPECT_EQ(boot.find("El Torito boot img") != std::string::npos, i == 0) << boot;
    }
    EXPECT_TRUE(fs::exists(fs::path(temp_.Path("discs/1/VRESTORE.EXE"))));
    EXPECT_FALSE(fs::exists(fs::path(temp_.Path("discs/2/VRESTORE.EXE"))));

    const std::vector<fs::path> pieces = PiecesIn("discs");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces.back().filename(), "BK_03_03.DAT");
    fs::remove(fs::path(temp_.Path("restored.img")));
    ASSERT_EQ(RestoreBackup(pieces, temp_.Path("restored.img"), kDiskBytes), "");
    if (used_only) {
      ExpectPartitions("restored.img");
    } else {
      MustRun("cmp " + At("disk.img") + " " + At("restored.img"));
    }
  }
}

// A volume of its own, since the restore settings go into the root folder of the target's.
class Volume {
 public:
  Volume(const TempFolder& temp, std::string_view name, int mebibytes) : root_(temp.Host(name)) {
    MustRun("mkdir -p " + Quote(root_) + " && mount -t tmpfs -o size=" + std::to_string(mebibytes) +
            "M vorx-backup-test " + Quote(root_));
  }
  ~Volume() { Shell("umount " + Quote(root_)); }

 private:
  std::string root_;
};

TEST_F(BackupExample, FilesOnAHardDiskAreNotedInTheRestoreSettings) {
  MakeDisk();
  const Volume volume(temp_, "vol", 400);
  temp_.Write("vol/VRESTORE.INI", "\"\\Old\\Backup\",2(100)\n\n");
  temp_.MakeFolder("vol/Backups");

  // Only the extension of the name goes.
  temp_.MakeFolder("vol/Backups.bak");
  MustRun(Backup(At("disk.img") + " " + At("vol/Backups.bak/Server.bak")));
  EXPECT_TRUE(fs::exists(fs::path(temp_.Path("vol/Backups.bak/Server_001.DAT"))));
  MustRun(Backup(At("disk.img") + " " + At("vol/Backups/Server.bak")));
  MustRun(Backup(At("disk.img") + " " + At("vol/Backups/Other")));
  // A disc of no known kind holds a CD's worth, so each backup is one piece.
  const std::vector<fs::path> pieces = PiecesIn("vol/Backups");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].filename(), "Other_001.DAT");
  EXPECT_EQ(pieces[1].filename(), "Server_001.DAT");
  ASSERT_EQ(RestoreBackup({pieces[1]}, temp_.Path("restored.img"), kDiskBytes), "");
  MustRun("cmp " + At("disk.img") + " " + At("restored.img"));
  EXPECT_EQ(temp_.Read("vol/VRESTORE.EXE"), "stands in for VRESTORE.EXE");

  const std::string kib = std::to_string(fs::file_size(pieces[1]) / 1024);
  const std::string kept = "\"\\Old\\Backup\",2(100)\n\"\\Backups.bak\\Server\",1(" + kib + ")\n";
  EXPECT_EQ(temp_.Read("vol/VRESTORE.INI"),
            kept + "\"\\Backups\\Server\",1(" + kib + ")\n\"\\Backups\\Other\",1(" + kib + ")\n");

  // Again under a name that is there: it is overwritten, and its line moves to the end.
  MustRun(Backup(At("disk.img") + " " + At("vol/Backups/Server")));
  EXPECT_EQ(temp_.Read("vol/VRESTORE.INI"),
            kept + "\"\\Backups\\Other\",1(" + kib + ")\n\"\\Backups\\Server\",1(" + kib + ")\n");
}

TEST_F(BackupExample, AFullTargetAndASourceThatCannotBeReadFailTheBackup) {
  MakeDisk();
  {
    const Volume volume(temp_, "small", 16);
    const ShellResult full = Shell(Backup(At("disk.img") + " " + At("small/Server")));
    EXPECT_EQ(full.exit_code, 1) << full.output;
    EXPECT_NE(full.output.find("not enough room"), std::string::npos) << full.output;
    EXPECT_TRUE(PiecesIn("small").empty());
    EXPECT_FALSE(fs::exists(fs::path(temp_.Path("small/VRESTORE.INI"))));
  }
  // The second partition is said to reach beyond the end of the image.
  MustRun("truncate -s " + std::to_string(kDiskBytes - (8 << 20)) + " " + At("disk.img"));
  SimulatedDrive drive(kSmallDisc);
  drive.StackBlanks({kSmallDisc, kSmallDisc});
  const ShellResult unreadable =
      Shell(Backup("--partition 1 " + At("disk.img") + " " + drive.letter() + ":"));
  EXPECT_EQ(unreadable.exit_code, 1) << unreadable.output;
  EXPECT_NE(unreadable.output.find("cannot be read"), std::string::npos) << unreadable.output;
}

// 5.4 MB beside the 30 MiB that each disc keeps for its file systems.
constexpr char kFilesDisc[] = "cd-r:18000";

// The files of the discs' images, each file's pieces put together.
std::map<std::string, std::string> FilesOn(const TempFolder& temp,
                                           const std::vector<std::string>& discs) {
  std::map<std::string, std::string> found;
  for (size_t i = 0; i < discs.size(); ++i) {
    const std::string out = "discs/" + std::to_string(i + 1);
    MustRun("rm -rf " + Quote(temp.Host(out)) + " && mkdir -p " + Quote(temp.Host(out)) +
            " && xorriso -osirrox on -indev " + Quote(discs[i]) + " -extract / " +
            Quote(temp.Host(out)) + " 2>/dev/null");
    const fs::path root(temp.Path(out));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (!entry.is_directory()) found[name] += temp.Read(out + "/" + name);
    }
  }
  return found;
}

class FolderBackup : public BackupExample {
 protected:
  void MakeFolder() {
    temp_.Write("folder/Long name one.txt", "one\n");
    temp_.Write("folder/Long name two.txt", "two\n");
    temp_.Write("folder/empty", "");
    temp_.Write("folder/sub/big.bin", big_);
  }

  void ExpectTheFolder(std::map<std::string, std::string> found) {
    // The clashing names are numbered in the order in which the folder lists them.
    if (found["LONG_NAM.TXT"] == "two\n") std::swap(found["LONG_NAM.TXT"], found["LONG_N~1.TXT"]);
    const std::map<std::string, std::string> expected = {
        {"LONG_NAM.TXT", "one\n"}, {"LONG_N~1.TXT", "two\n"}, {"EMPTY", ""}, {"SUB/BIG.BIN", big_}};
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, content] : expected) {
      ASSERT_TRUE(found.contains(name)) << name;
      EXPECT_TRUE(found.at(name) == content) << name;
    }
  }

  const std::string big_ = RandomBytes(7 << 20, 3);
};

TEST_F(FolderBackup, AFolderGoesOntoDiscsFileByFile) {
  MakeFolder();
  SimulatedDrive drive(kFilesDisc);
  drive.StackBlanks({kFilesDisc});
  MustRun(Backup("--files " + At("folder") + " " + drive.letter() + ":"));
  EXPECT_EQ(drive.Refused(), "");
  ExpectTheFolder(FilesOn(temp_, {drive.StackedDiscHostFile(1), drive.HostFile()}));
}

// The same files, read from the first partition of a disk, on which mtools put them.
TEST_F(FolderBackup, AFatDiskGoesOntoDiscsFileByFile) {
  MakeFolder();
  MustRun("truncate -s 32M " + At("disk.img") +
          " && printf 'label: dos\\n2048,,6\\n' | sfdisk -q " + At("disk.img") +
          " && mkfs.fat -F 16 --offset 2048 " + At("disk.img") +
          " 31744 >/dev/null && mcopy -s -i " + At("disk.img") + "@@1M " + At("folder") + "/* ::");
  SimulatedDrive drive(kFilesDisc);
  drive.StackBlanks({kFilesDisc});
  MustRun(Backup("--files " + At("disk.img") + " " + drive.letter() + ":"));
  EXPECT_EQ(drive.Refused(), "");
  ExpectTheFolder(FilesOn(temp_, {drive.StackedDiscHostFile(1), drive.HostFile()}));
}

// On a hard disk each disc is an image; one that finds no room is not left half written.
TEST_F(FolderBackup, AFolderGoesIntoImagesOnAHardDisk) {
  MakeFolder();
  {
    const Volume volume(temp_, "vol", 64);
    temp_.MakeFolder("vol/Backups");
    MustRun(Backup("--files " + At("folder") + " " + At("vol/Backups/Home")));
    EXPECT_EQ(MustRun("ls " + At("vol/Backups")), "Home_001.iso\n");
    ExpectTheFolder(FilesOn(temp_, {temp_.Host("vol/Backups/Home_001.iso")}));
  }
  const Volume small(temp_, "small", 4);
  const ShellResult full = Shell(Backup("--files " + At("folder") + " " + At("small/Home")));
  EXPECT_EQ(full.exit_code, 1) << full.output;
  EXPECT_EQ(MustRun("ls -A " + At("small")), "");
}

}  // namespace
}  // namespace vorx::test
