/*
 * Runs the disk file classes on real files in a temporary folder and checks their error codes,
 * sharing, staging buffers and temporary files. Bytes go through the class under test with Put and
 * Get, while folder_ prepares files and reads them back by a separate route, so a fault in one is
 * not hidden by the other. The fixture clears the shared error list first, which lets tests count
 * the entries they cause. Staged bytes reach the disk on Close or destruction, so contents are
 * compared only after one of these.
 */
#include <cstdio>
#include <set>
#include <thread>

#include "foundation/files/buffered_file.h"
#include "foundation/files/file_error.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/files/unbuffered_file.h"
#include "foundation/paths/file_system.h"
#include "platform/process.h"
#include "platform/unicode.h"
#include "tests/foundation/files/file_helpers.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

using namespace platform;
using DiskFiles = FolderTest;

// Each value is OR-ed onto an access mode. OpenMode{} adds no bits, so a loop over both runs the
// same expectations with and without buffering.
constexpr OpenMode kBufferings[] = {OpenMode{}, OpenMode::Unbuffered};

TEST_F(DiskFiles, QuestionsOpenNothing) {
  // GetError must stay kFileOk although nothing exists, and Exists, asked last, proves that the
  // earlier questions did not create the file.
  CPortableFile missing(folder_.Path("missing"), OpenMode::ReadWrite);
  EXPECT_EQ(missing.GetError(), kFileOk);
  EXPECT_EQ(missing.GetLength(), -1);
  EXPECT_FALSE(missing.Exists());

  CPortableFile old(folder_.Write("old", "content"), OpenMode::Write);
  EXPECT_EQ(old.GetError(), kFileOk);
  EXPECT_EQ(old.GetLength(), 7);
  // SetEnd on a file that was never opened succeeds without touching it. If it opened the file in
  // Write mode, the seven bytes would be gone.
  EXPECT_EQ(old.SetEnd(), kFileOk);
  EXPECT_EQ(folder_.Read("old"), "content");
}

TEST_F(DiskFiles, FailedOpensGiveWindowsCodes) {
  const struct {
    const char* name;
    OpenMode mode;
    FileError error;
  } cases[] = {
      {"missing", OpenMode::Read, kErrorFileNotFound},
      {"no/folder", OpenMode::Read, kErrorPathNotFound},
      {"no/folder", OpenMode::Write, kErrorPathNotFound},
      {"", OpenMode::ReadWrite, kErrorAccessDenied},
      {"file", OpenMode{3}, kErrorAccessDenied},
  };
  // Written before the loop because the OpenMode{3} case must fail on a file that exists, not for
  // want of one.
  folder_.Write("file", "x");
  for (const auto& c : cases) {
    for (const OpenMode buffering : kBufferings) {
      EXPECT_EQ(CPortableFile(folder_.Path(c.name), c.mode | buffering).Open(), c.error) << c.name;
    }
  }
  // With Read, GetError alone already reports the missing file, unlike the ReadWrite object in the
  // test above.
  EXPECT_EQ(CPortableFile(folder_.Path("missing"), OpenMode::Read).GetError(), kErrorFileNotFound);
  // An interface that stops at the null character would open the existing "file" here, so the full
  // string has to be refused.
  EXPECT_NE(CPortableFile(folder_.Path("file") + u'\0' + u"more", OpenMode::Read).Open(), kFileOk);
  CPortableFile directory(folder_.Path(), OpenMode::Read);
  // The code is checked on the read, since some systems let a directory be opened and refuse only
  // the transfer.
  Get(directory, 1, kErrorAccessDenied);
}

TEST_F(DiskFiles, ReadersShareAndAWriterDoesNot) {
  const std::u16string path = folder_.Write("file", "content");
  CWinPFile reader(path, FileMode::Read);
  // The clone reads to the end, yet the reader below still delivers everything from the start, so
  // the two do not share a position. Asking for 9 of 7 bytes also shows that nothing follows.
  EXPECT_EQ(Get(*reader.Clone(), 9), "content");
  EXPECT_EQ(CWinPFile(path, FileMode::Write).GetError(), kErrorSharingViolation);
  EXPECT_EQ(Get(reader, 9), "content");
  // The reader has to let go first, or the writer below would get the same sharing violation.
  reader.Close();

  CWinPFile writer(path, FileMode::ReadWrite);
  EXPECT_EQ(writer.GetError(), kFileOk);
  EXPECT_EQ(reader.Open(FileMode::Read), kErrorSharingViolation);
  // The path is spelled differently but leads to the same file, so comparing path texts would miss
  // the conflict.
  EXPECT_EQ(CWinPFile(folder_.Path("./file"), FileMode::Write).GetError(), kErrorSharingViolation);
  EXPECT_EQ(Get(writer, 9), "content");
}

TEST_F(DiskFiles, WriteModeEmptiesAFileOnlyOnce) {
  for (const OpenMode buffering : kBufferings) {
    CPortableFile file(folder_.Write("file", "a long old content"), OpenMode::Write | buffering);
    ASSERT_EQ(Put(file, "new"), kFileOk);
    ASSERT_EQ(file.Close(), kFileOk);
    EXPECT_EQ(folder_.Read("file"), "new");
    // This write reopens the file after Close. It starts at position 0 and must not empty the file
    // again, so "new" becomes "few" and not "f".
    ASSERT_EQ(Put(file, "f"), kFileOk);
    ASSERT_EQ(file.Close(), kFileOk);
    // The clone opens the file for itself and must not empty it either, which the read of "few"
    // below confirms.
    EXPECT_EQ(file.Clone()->Seek(SeekOrigin::End, 0), kFileOk);
    ASSERT_EQ(file.SetOpenMode(OpenMode::Read | buffering), kFileOk);
    EXPECT_EQ(Get(file, 9), "few");
    EXPECT_NE(Put(file, "x"), kFileOk);
  }
}

TEST_F(DiskFiles, ShortReadZeroFillsAndBadSeeksDoNotMove) {
  for (const OpenMode buffering : kBufferings) {
    CPortableFile file(folder_.Write("file", "abc"), OpenMode::Read | buffering);
    std::string buffer = "?????";
    uint32_t read = 0;
    // With nowhere to report a count of 3, a short read has to fail. It also leaves the position
    // at 0, because the next read still finds "abc".
    EXPECT_EQ(file.Read(buffer.data(), 5, nullptr), kFileFailed);
    EXPECT_EQ(file.Read(buffer.data(), 5, &read), kFileOk);
    EXPECT_EQ(buffer, std::string("abc\0\0", 5));
    // From position 3 this would lead to -1. Neither this seek nor the one with an undefined
    // origin may move the position.
    EXPECT_EQ(file.Seek(SeekOrigin::Current, -4), kErrorNegativeSeek);
    EXPECT_EQ(file.Seek(SeekOrigin{7}, 0), DiskFile::kUnknownOrigin);
    EXPECT_EQ(PositionOf(file), 3u);
  }
}

TEST_F(DiskFiles, FailuresBecomeFatalEntriesThatNameTheFile) {
  const std::u16string path = folder_.Path("missing");
  // No sink is set yet, so this failure leaves the error list empty.
  CPortableFile(path, OpenMode::Read).Open();
  EXPECT_TRUE(ERRMyList().IsEmpty());

  SetPortableFileErrorSink(&CVorxMainErrorReporter::Shared());
  CPortableFile(path, OpenMode::Read).Open();
  // The sink is set for all portable files, not for one object, so it is taken back before
  // anything else can report to it.
  SetPortableFileErrorSink(nullptr);
  // Construction already tries to open and adds the second entry, without needing the sink. The
  // failure does not stick: once the file exists, the read below opens it.
  CWinPFile file(path, FileMode::Read);
  folder_.Write("missing", "here now");
  EXPECT_EQ(Get(file, 4), "here");

  const auto entries = ERRGetAllErrors();
  ASSERT_EQ(entries.size(), 2u);
  for (const CErrorClone& entry : entries) {
    EXPECT_TRUE(entry.Fatal());
    EXPECT_EQ(entry.GetTypeName(), u"WINPFILE");
    EXPECT_EQ(GetErrorDescription(entry, false),
              SystemErrorText(kErrorFileNotFound) + u"\n" + path);
  }
  // Without this check, an empty system text would let the comparisons above pass with a message
  // that explains nothing.
  EXPECT_FALSE(SystemErrorText(kErrorFileNotFound).empty());
}

TEST_F(DiskFiles, ExhaustedPoolRefusesTransfersButLosesNothing) {
  std::vector<std::unique_ptr<CUnBufWinPFile>> files;
  // The loop runs one past the number of buffers. Each file keeps its buffer while bytes are
  // staged, so just the last Put is refused.
  for (size_t i = 0; i <= SectorBufferPool::kBufferCount; ++i) {
    files.push_back(
        std::make_unique<CUnBufWinPFile>(folder_.Path(std::to_string(i)), FileMode::Write));
    EXPECT_EQ(Put(*files[i], "staged"), i < SectorBufferPool::kBufferCount ? kFileOk : kFileFailed);
  }
  // Closing one file gives its buffer back, and the file that was refused can then write without
  // being reopened.
  EXPECT_EQ(files[0]->Close(), kFileOk);
  EXPECT_EQ(Put(*files.back(), "late"), kFileOk);
  files.clear();
  // The names match a pool of five: files 0 to 4 got a buffer at once, and file 5 holds only the
  // later bytes, with no trace of the refused ones.
  EXPECT_EQ(folder_.Read("0") + folder_.Read("4") + folder_.Read("5"), "stagedstagedlate");
}

TEST_F(DiskFiles, ThreadsNeverShareAStagingBuffer) {
  // A jthread joins when destroyed, so the threads end before the fixture removes the folder they
  // write to.
  std::vector<std::jthread> threads;
  for (uint32_t i = 0; i < 4; ++i) {
    threads.emplace_back([this, i] {
      const std::string bytes = RandomBytes(700, i);
      CPortableUnBufWinPFile file(folder_.Path(std::to_string(i)), FileMode::ReadWrite);
      for (int round = 0; round < 50; ++round) {
        Put(file, bytes);
        // Goes back to the start of the bytes just written. The read then ends where the write
        // did, so each round works on the next 700 bytes.
        file.Seek(SeekOrigin::Current, -700);
        EXPECT_TRUE(Get(file, 700) == bytes);
      }
    });
  }
}

TEST_F(DiskFiles, TemporaryFilesAreDistinctAndGoAway) {
  TestSettings settings;
  std::vector<std::unique_ptr<DiskFile>> files;
  for (const bool unbuffered : {false, true}) {
    // CreateTempPFile has no parameter for buffering, so the setting must be in place before the
    // call. CreatePortableTempFile is told directly.
    settings.SetInt(u"Cache", u"UnBufPFileFlags", unbuffered ? 0x200 : 0);
    files.push_back(CreateTempPFile(folder_.Path()));
    files.push_back(CreatePortableTempFile(folder_.Path(), unbuffered));
  }
  std::set<std::u16string> names;
  for (const auto& file : files) {
    ASSERT_NE(file, nullptr);
    names.insert(file->GetFileName());
    EXPECT_EQ(Put(*file, "scratch"), kFileOk);
    // Opening again moves the position back to the start; otherwise the read would begin behind
    // "scratch".
    EXPECT_EQ(file->Open(FileMode::Read), kFileOk);
    EXPECT_EQ(Get(*file, 99), "scratch");
  }
  EXPECT_EQ(names.size(), files.size());
  // Destroying the objects has to delete their files, so the folder holds no entry afterwards.
  files.clear();
  EXPECT_FALSE(CDirEntry(folder_.Path()).IsValid());
  EXPECT_TRUE(ERRMyList().IsEmpty());

  EXPECT_EQ(CreateTempPFile(folder_.Path("missing")), nullptr);
  EXPECT_EQ(ERRGetAllErrors().size(), 1u);
  EXPECT_TRUE(PathExists(CreateEmptyTempFile(folder_.Path(), u"Vorx")));
  EXPECT_TRUE(MakeTempName(folder_.Path(), u"pre").starts_with(folder_.Path("pre")));
}

TEST_F(DiskFiles, OnlyEmptyTemporaryFilesOfEndedProcessesAreRemoved) {
  constexpr uint32_t kEnded = 0x7FFFFFF0;  // above the numbers that the systems give out
  // Builds the name from a process number and a second number, both as eight hex digits: kEnded
  // gives VOR7FFFFFF000001234.tmp.
  const auto name = [](uint32_t process) {
    char text[32];
    std::snprintf(text, sizeof text, "VOR%08X%08X.tmp", process, 0x1234u);
    return std::string(text);
  };
  const std::u16string left = folder_.Write(name(kEnded), "");
  // Its process has ended as well, so only its content keeps this file from being removed.
  const std::u16string kept = folder_.Write(name(kEnded + 1), "data");
  const std::u16string own = folder_.Write(name(platform::CurrentProcessId()), "");
  // This name has eight digits instead of sixteen, so it does not fit the pattern and has to stay
  // although it is empty.
  const std::u16string foreign = folder_.Write("VOR12345678.tmp", "");
  const std::u16string made = CreateEmptyTempFile(folder_.Path(), u"Vorx");

  RemoveEmptyTempFilesOfEndedProcesses(folder_.Path());
  EXPECT_FALSE(PathExists(left));
  for (const std::u16string& path : {kept, own, foreign, made}) EXPECT_TRUE(PathExists(path));
}

TEST_F(DiskFiles, TemporaryFileLeavesAForeignFileAlone) {
  const std::u16string path = folder_.Write("taken", "precious");
  EXPECT_EQ(CWinPTmpPFile(path).GetError(), kErrorFileExists);
  EXPECT_EQ(CTmpUnBufWinPFile(path).GetError(), kErrorFileExists);
  // An object that did not create the file may not delete it, neither on request nor in the
  // destructors of the three temporaries.
  EXPECT_NE(CPortableWinPTmpPFile(path).Delete(), kFileOk);
  EXPECT_EQ(folder_.Read("taken"), "precious");
}

TEST_F(DiskFiles, LocationIsTheDriveWhereThereAreDrives) {
  const PFileLocation on_drive{PFileLocation::Kind::LocalDrive, u'D'};
  // No such file needs to exist, as the location comes from the path. Without drive letters the
  // same text yields the default location.
  EXPECT_EQ(CPortableFile(u"D:\\x\\y", OpenMode::Read).GetDriveLocation(),
            kHasDriveLetters ? on_drive : PFileLocation{});
}

}  // namespace
}  // namespace vorx::test
