/*
 * Runs the directory, path and volume functions against real files in the folder that the fixture
 * supplies as folder_. Files are made through folder_ or by shell commands, then listed with
 * CDirEntry or opened with CPortableFile, and the shell also reads some results back as a second
 * opinion. Tests that change the current directory save it first and restore it before they read,
 * because the whole process shares it.
 */
#include <set>

#include "foundation/files/portable_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/entry_names.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/volumes.h"
#include "platform/system_info.h"
#include "platform/unicode.h"
#include "tests/foundation/files/file_helpers.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

using Directories = FolderTest;

// Sorted and joined with spaces.
std::string NamesOf(CDirEntry&& entry) {
  // The set sorts by bytes, so B.TXT comes before a.txt in whatever order the file system lists
  // them.
  std::set<std::string> names;
  for (; entry.IsValid(); entry.Next()) names.insert(ToUtf8(entry.GetInfo().name));
  // An enumeration that broke off would end the loop too, and the error tells it from a proper
  // end.
  EXPECT_EQ(entry.GetError(), 0u);
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

TEST_F(Directories, EnumerationFiltersByPatternAndAttributes) {
  // The last name makes sub.txt a directory that fits *.txt, which gives the attribute filters
  // something to tell apart.
  for (const char* name : {"a.txt", "B.TXT", "plain", "sub.txt/inner"}) folder_.Write(name, "x");
  const std::u16string path = folder_.Path();
  // As on Windows, *.* also matches a name without a dot.
  EXPECT_EQ(NamesOf(CDirEntry(path, u"*.*")), "B.TXT a.txt plain sub.txt");
  EXPECT_EQ(NamesOf(CDirEntry(path, u"?.txt")), "B.TXT a.txt");
  EXPECT_EQ(NamesOf(CDirEntry(path, u"plain")), "plain");
  EXPECT_EQ(NamesOf(CDirEntry(path, u"none")), "");
  EXPECT_EQ(NamesOf(std::move(*FindFiles(JoinPath(path, u"*.txt")))), "B.TXT a.txt");
  EXPECT_EQ(NamesOf(std::move(*FindDirectories(JoinPath(path, u"*")))), "sub.txt");
  EXPECT_EQ(NamesOf(std::move(*FindWithBrowserOptions(JoinPath(path, u"*.txt")))),
            IsMultiByteOrSpecialLanguageSystem() ? "B.TXT a.txt sub.txt" : "B.txt a.txt sub.txt");

  CDirEntry missing(folder_.Path("missing"));
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetError(), platform::kErrorPathNotFound);
  // An invalid entry still hands out a file object, with an empty path.
  EXPECT_EQ(missing.GetFile()->GetPath(), u"");
}

TEST_F(Directories, AnEntrysFileIsOnlyRead) {
  folder_.Write("gone", "x");
  CDirEntry entry(folder_.Path(), u"gone");
  ASSERT_TRUE(entry.IsValid());
  ASSERT_TRUE(DeleteFileByName(folder_.Path("gone")));
  // The file was listed before it was deleted, so this read must fail and must not create it anew.
  Get(*entry.GetFile(), 1, platform::kErrorFileNotFound);
  EXPECT_FALSE(PathExists(folder_.Path("gone")));
}

TEST_F(Directories, NameRulesNeedAReason) {
  constexpr auto kFlags = EnumerationFlags::ShortNameIfUnusable | EnumerationFlags::FoldCapitals;
  const auto spelled = [&](platform::FolderEntry entry) {
    ApplyNameRules(folder_.Path(), kFlags, &entry);
    return ToUtf8(entry.name);
  };
  // A name in capitals is folded when the entry has no creation time, while one with a creation
  // time or in mixed case stays. The short name steps in for what?, as Windows allows no question
  // mark in a name.
  EXPECT_EQ(spelled({u"READ.ME"}), "Read.me");
  EXPECT_EQ(spelled({u"READ.ME", u"", {.creation_time = platform::FileStamp{1}}}), "READ.ME");
  EXPECT_EQ(spelled({u"ReadMe"}), "ReadMe");
  EXPECT_EQ(spelled({u"what?", u"WHAT~1", {.creation_time = platform::FileStamp{1}}}), "WHAT~1");
}

TEST_F(Directories, ListingAndQueryTellTheSameFacts) {
  const CPortableFile file(folder_.Write("d/größe", "12345"), OpenMode::Read);
  // Times and mode change after the file object was made, so its answer has to reflect what the
  // disk holds now.
  MustRun("cd " + folder_.Host("d") + " && touch -d @1234567890 * && chmod 440 *");
  FileInfoRecord info;
  ASSERT_TRUE(file.GetFileInfo(&info));
  EXPECT_EQ(info, CDirEntry(folder_.Path("d")).GetInfo());
  EXPECT_EQ(info.name, u"größe");
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.last_write_time.GetTime64(), 1234567890);
  EXPECT_TRUE(info.is_regular && (info.attributes & kFileAttributeReadOnly));
  // 0100440 is the regular-file type with permissions 0440. Where there is no POSIX data, the
  // check passes.
  EXPECT_TRUE(!info.posix || info.posix->mode == 0100440);
  file.SetAttributes(kFileAttributeNormal);
  ASSERT_TRUE(file.GetAttributes(&info.attributes));
  EXPECT_FALSE(info.attributes & kFileAttributeReadOnly);

  const CPortableFile directory(folder_.Path("d/"), OpenMode::Read);
  ASSERT_TRUE(directory.GetFileInfo(&info));
  EXPECT_EQ(directory.GetPath(), folder_.Path("d"));
  EXPECT_EQ(info.size, FileInfoRecord::kDirectorySize);
  // The path ends in d without a slash, and still it has no file name, because d is a directory.
  EXPECT_EQ(GetFileName(directory.GetPath()), u"");
  EXPECT_EQ(GetFileDirectory(file.GetPath()), directory.GetPath());
}

TEST_F(Directories, LinksShowTheirTargetAndAreNeverFollowedIntoATree) {
  folder_.Write("outside/precious", "1000 bytes");
  folder_.Write("tree/a.bin", "123");
  folder_.Write("tree/sub/b.bin", "4567");
  folder_.Write("tree/sub/c.txt", "89");
  Link("tree/out", "../outside");
  // This leads back to tree itself, so a walk that followed links would go round in circles.
  Link("tree/sub/loop", "..");
  Link("tree/sub/gone.bin", "nowhere");  // an entry whose size cannot be read

  FileInfoRecord tree;
  ASSERT_EQ(QueryFileInfo(folder_.Path("tree"), &tree), 0u);
  const FileInfoRecord loop = CDirEntry(folder_.Path("tree/sub"), u"l*").GetInfo();
  EXPECT_TRUE(loop.is_link && loop.IsDirectory() && !tree.is_link && tree.identity.known());
  EXPECT_EQ(loop.identity, tree.identity);
  EXPECT_TRUE(
      platform::IsSameFile(folder_.Path("tree/a.bin"), folder_.Path("tree/sub/loop/a.bin")));
  EXPECT_FALSE(platform::IsSameFile(folder_.Path("tree/a.bin"), folder_.Path("tree/sub/b.bin")));

  // 3 + 4 + 2 bytes: neither the 10 bytes behind tree/out nor the files seen again through loop
  // are counted.
  EXPECT_EQ(GetDirectoryTreeSize(folder_.Path("tree")), 9u);
  // The pattern picks files, not the folders to enter: b.bin counts although sub does not match.
  EXPECT_EQ(GetDirectoryTreeSize(folder_.Path("tree"), u"*.bin"), 7u);
  // Wine cannot remove the host's links.
  EXPECT_TRUE(RemoveDirectoryTree(folder_.Path("tree")) || platform::kHasDriveLetters);
  // The file must be gone even where the links keep the whole tree from being removed.
  EXPECT_FALSE(PathExists(folder_.Path("tree/sub/b.bin")));
  EXPECT_EQ(folder_.Read("outside/precious"), "1000 bytes");
}

TEST_F(Directories, PathsLongerThanMaxPathWork) {
  std::u16string directory = folder_.Path();
  // Twelve names of 100 characters pass the 260 of MAX_PATH, while each name stays within the
  // usual limit of 255.
  for (char16_t c = u'a'; c <= u'l'; ++c) directory = JoinPath(directory, std::u16string(100, c));
  ASSERT_TRUE(CreateDirectoryTree(directory));
  for (const OpenMode buffering : {OpenMode{}, OpenMode::Unbuffered}) {
    // The dot segment has to be resolved beforehand, because the long form of Windows paths takes
    // it literally.
    CPortableFile file(directory + u"/./far", OpenMode::Write | buffering);
    ASSERT_EQ(Put(file, "away"), kFileOk);
    ASSERT_EQ(file.Close(), kFileOk);
    EXPECT_EQ(Get(*CDirEntry(directory).GetFile(), 9), "away");
  }
  // A single away shows that both rounds wrote to the same file, the second replacing the first.
  EXPECT_EQ(MustRun("find " + folder_.Host() + " -name far -exec cat {} +"), "away");
  EXPECT_GT(GetFreeDiskSpace(directory), 0u);
  EXPECT_TRUE(RemoveDirectoryTree(folder_.Path(std::string(100, 'a'))));
  EXPECT_FALSE(CDirEntry(folder_.Path()).IsValid());
}

TEST_F(Directories, EveryPosixNameCanBeReachedAndAPipeDoesNotBlock) {
  if (platform::kHasDriveLetters) return;  // Windows has no such names
  MustRun("cd " + folder_.Host() + " && printf x > $'a\\\\b\\xff\\\\' && mkfifo pipe");
  CDirEntry entry(folder_.Path(), u"a*");
  ASSERT_TRUE(entry.IsValid());
  // The byte 0xFF is not valid UTF-8 and is carried as the lone surrogate U+DCFF, from which the
  // byte can be restored to open the file. The backslashes belong to the name and separate
  // nothing.
  EXPECT_EQ(entry.GetFile()->GetLeafName(), u"a\\b\xDCFF\\");
  EXPECT_EQ(Get(*entry.GetFile(), 9), "x");

  EXPECT_FALSE(CDirEntry(folder_.Path(), u"pipe").GetInfo().is_regular);
  // Opening a pipe to read normally waits for a writer, and none comes here, so a blocking open
  // would hang the test.
  CPortableFile pipe(folder_.Path("pipe"), OpenMode::Read);
  Get(pipe, 1, platform::kErrorSeekOnDevice);
}

TEST_F(Directories, RelativePathsAreResolvedAtConstruction) {
  std::u16string before;
  ASSERT_TRUE(GetCurrentDirectoryPath(&before));
  folder_.Write("file", "content");
  ASSERT_TRUE(SetCurrentDirectoryPath(folder_.Path()));
  CPortableFile file(u"file", OpenMode::Read);
  EXPECT_TRUE(FindPathEntry(u"file")->IsValid());
  // From here the bare name no longer leads to the file, so the read below depends on the path
  // fixed at construction.
  ASSERT_TRUE(SetCurrentDirectoryPath(before));
  EXPECT_EQ(Get(file, 9), "content");
}

// Other systems, and programs that use the "\\?\" form, make files whose names Windows would
// otherwise trim or take for a device.
TEST_F(Directories, NamesThatWindowsWouldChangeAreFilesLikeAnyOther) {
  const std::string names[] = {"NUL", "aux.txt", "CoM1.log", "trail.", "blank ", "sub./CON"};
  MustRun("mkdir -p " + folder_.Host("sub.") + " " + folder_.Host("copies/sub."));
  for (const std::string& name : names) {
    MustRun("printf %s " + Quote(name) + " > " + Quote(folder_.Host(name)));
    CPortableFile file(folder_.Path(name), OpenMode::Read);
    // Each file holds its own name, so a mix-up between them would show.
    EXPECT_EQ(Get(file, 99), name);

    CPortableFile copy(folder_.Path("copies/" + name), OpenMode::Write);
    ASSERT_EQ(Put(copy, name), kFileOk) << name;
    ASSERT_EQ(copy.Close(), kFileOk);
  }
  EXPECT_EQ(NamesOf(CDirEntry(folder_.Path("sub."), u"*")), "CON");
  // The shell reads the copies by their exact names. Reading them back through CPortableFile would
  // not notice names that were trimmed alike both ways.
  EXPECT_EQ(MustRun("cd " + folder_.Host("copies") +
                    " && cat NUL aux.txt CoM1.log trail. 'blank ' sub./CON"),
            "NULaux.txtCoM1.logtrail.blank sub./CON");

  std::u16string before;
  ASSERT_TRUE(GetCurrentDirectoryPath(&before));
  ASSERT_TRUE(SetCurrentDirectoryPath(folder_.Path("sub.")));
  // The dot segments must go while the dot at the end of sub. stays.
  CPortableFile relative(u"./../sub./CON", OpenMode::Read);
  ASSERT_TRUE(SetCurrentDirectoryPath(before));
  EXPECT_EQ(Get(relative, 99), "sub./CON");
}

TEST_F(Directories, TemporaryAndShortPathsLeadToTheSameFile) {
  TempFileName temporary(/*registered=*/false);
  const std::u16string path = temporary.MakeTempFileName();
  EXPECT_TRUE(platform::IsSameFile(GetParentPath(path), GetTempDirectory()));
  // The second call to MakeTempFileName() has to name the file already made, not a new one.
  EXPECT_TRUE(platform::IsSameFile(GetShortPath(path), temporary.MakeTempFileName()));
  EXPECT_TRUE(DeleteFileByName(path));
  EXPECT_EQ(GetShortPath(path), u"");
}

TEST_F(Directories, VolumeAnswersForAFileThatIsYetToCome) {
  uint64_t limit = 0;
  // Neither the folder nor the image exists, so the limit has to come from the volume that would
  // hold them. GetFreeDiskSpace gives 0 for a missing path instead.
  EXPECT_TRUE(GetMaxFileSize(folder_.Path("new/image.iso"), &limit));
  EXPECT_EQ(limit, platform::kUnlimitedFileSize);
  EXPECT_EQ(GetFreeDiskSpace(folder_.Path("missing")), 0u);

  uint32_t sectors = 0, bytes = 0, free = 0, total = 0;
  ASSERT_TRUE(GetDiskFreeClusters(folder_.Path(), &sectors, &bytes, &free, &total));
  EXPECT_TRUE(sectors > 0 && bytes >= 512 && free > 0 && free <= total);
  EXPECT_GT(GetPathDriveType(folder_.Path()), platform::DriveType::NoRoot);
  EXPECT_TRUE(IsDirectoryPath(GetTempDirectory()));
  std::u16string documents;
  // A system that names no Documents folder passes, but one that is named has to exist.
  EXPECT_TRUE(!GetSpecialFolder(SpecialFolder::Documents, &documents) ||
              IsDirectoryPath(documents));
}

}  // namespace
}  // namespace vorx::test
