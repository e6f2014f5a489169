// What every class of disk file promises, checked against a byte-vector model.
#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include "foundation/files/buffered_file.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/split_cache_file.h"
#include "foundation/files/split_file.h"
#include "foundation/files/unbuffered_file.h"
#include "foundation/paths/file_system.h"
#include "platform/unicode.h"
#include "platform/volume.h"
#include "tests/foundation/files/file_helpers.h"
#include "tests/support/shell.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

constexpr uint32_t kStaging = SectorBufferPool::kTransferSize;
// Default part size in FileContract::Open and one of the units in Amount, so that random
// operations aim at the seam between two parts.
constexpr uint64_t kSmallPart = 3 * 4096 + kStaging;
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// Tells the tests what to expect of a class. Split files spread over numbered parts; in the walk,
// SplitImage gets no seeks from the current position, and SplitCache keeps its position over a
// Close.
enum class Kind { Whole, SplitImage, SplitCache };

// One row of the test table. The two numbers go into the settings before open is called, so rows
// with the same factory can still take different paths.
struct FileClass {
  const char* name;
  // For reading and writing. Only the split files heed the part size.
  std::function<std::unique_ptr<PFile>(const std::u16string&, uint64_t part_size)> open;
  Kind kind = Kind::Whole;
  int look_ahead = 1;
  int unbuffered_flags = 0;
};

template <typename File, typename... Arguments>
auto Whole(Arguments... arguments) {
  // Captures the arguments by value, because the lambda lives on in kClasses long after this call
  // has returned.
  return [=](const std::u16string& path, uint64_t) {
    return std::make_unique<File>(path, arguments...);
  };
}

template <typename File>
auto Split() {
  return [](const std::u16string& path, uint64_t size) {
    return std::make_unique<File>(path, true, size);
  };
}

// UnBufCached and UnBufDirect share a factory and differ only in the look-ahead setting, as the
// two SplitCache rows differ only in their flags.
const FileClass kClasses[] = {
    {"Portable", Whole<CPortableFile>(OpenMode::ReadWrite)},
    {"PortableDirect", Whole<CPortableFile>(OpenMode::ReadWrite | OpenMode::Unbuffered)},
    {"PortableCached", Whole<CPortableUnBufWinPFile>(FileMode::ReadWrite, ExistingFile::Keep,
                                                     nullptr, Staging::Cached)},
    {"Win", Whole<CWinPFile>(FileMode::ReadWrite)},
    {"UnBufCached", Whole<CUnBufWinPFile>(FileMode::ReadWrite)},
    {"UnBufDirect", Whole<CUnBufWinPFile>(FileMode::ReadWrite), Kind::Whole, 0},
    {"SplitImage", Split<CSplittedImageFile>(), Kind::SplitImage},
    {"SplitCache", Split<CSplittedCachePFile>(), Kind::SplitCache},
    {"SplitCacheUnbuffered", Split<CSplittedCachePFile>(), Kind::SplitCache, 1, 8},
};

// GoogleTest finds this by argument-dependent lookup and builds the test names from it, so each
// name in the table must be unique and free of spaces and punctuation.
void PrintTo(const FileClass& file_class, std::ostream* out) { *out << file_class.name; }

// Applies random operations to a file and to its model.
class RandomWalk {
 public:
  RandomWalk(PFile& file, Kind kind, uint32_t seed) : file_(file), kind_(kind), random_(seed) {}

  const std::string& content() const { return content_; }

  // Of 20 draws, 7 write, 5 read, 6 seek, 1 sets the end and 1 closes. Position and length are
  // compared after each step, so a divergence shows at the operation that caused it.
  void Step() {
    const uint32_t choice = Below(20);
    if (choice < 7) {
      Write();
    } else if (choice < 12) {
      Read();
    } else if (choice < 18) {
      Seek();
    } else if (choice < 19) {
      SetEnd();
    } else {
      ASSERT_EQ(file_.Close(), kFileOk);
      // After a Close the next operation starts at 0, except for SplitCache, which resumes where
      // it was.
      if (kind_ != Kind::SplitCache) position_ = 0;
    }
    ASSERT_EQ(PositionOf(file_), position_);
    ASSERT_EQ(file_.GetLength(), static_cast<int64_t>(content_.size()));
  }

 private:
  // One byte more than two full staging buffers, so a single transfer can fill the buffer twice
  // and still leave a rest.
  static constexpr uint32_t kLargest = 2 * kStaging + 1;

  uint32_t Below(uint32_t limit) { return random_() % limit; }

  // Mostly on, or next to, the edge of a sector, the staging buffer or a part.
  uint32_t Amount(uint32_t limit) {
    // The doubled 1 makes a third of the amounts arbitrary, from 0 to 2999; the other units give
    // zero to three whole units.
    const uint32_t units[] = {1, 1, 512, 4096, kStaging, kSmallPart};
    const uint32_t unit = units[Below(std::size(units))];
    const uint32_t edge = unit * Below(unit == 1 ? 3000 : 4);
    // Half of the results are the edge itself, the others lie within one byte of it: an edge of
    // 4096 gives 4095, 4096 or 4097. The max keeps an edge of 0 from wrapping around below zero.
    return std::min(limit, Below(2) ? edge : std::max(edge + Below(3), 1u) - 1);
  }

  // Aligned half of the time, which lets large transfers bypass the staging buffer.
  char* Memory() { return reinterpret_cast<char*>(memory_.GetData()) + Below(2); }

  void Write() {
    // Far into the file, writes shrink to 600 bytes at most, which keeps the file and its model
    // from growing without need.
    const uint32_t count = Amount(position_ > 4 * kStaging ? 600 : kLargest);
    char* const data = Memory();
    noise_.copy(data, count, Below(1000));
    ASSERT_EQ(Put(file_, {data, count}), kFileOk);
    // A write of nothing may not extend the file, even when the position lies behind the end.
    // Without this return the model would grow up to the position.
    if (count == 0) return;
    // A write behind the end leaves a gap, which the file must show as zeros, just as resize fills
    // it here.
    content_.resize(std::max<size_t>(content_.size(), position_ + count));
    content_.replace(position_, count, data, count);
    position_ += count;
  }

  void Read() {
    const uint32_t count = Amount(kLargest);
    // A seek may have gone past the end, where substr would throw. The min turns that into an
    // empty expectation, and the file must likewise succeed with 0 bytes.
    const std::string expected = content_.substr(std::min(position_, content_.size()), count);
    char* const buffer = Memory();
    uint32_t read = 0;
    ASSERT_EQ(file_.Read(buffer, count, &read), kFileOk);
    ASSERT_TRUE(std::string_view(buffer, read) == expected) << count << " bytes at " << position_;
    position_ += read;
  }

  void Seek() {
    // One seek in four goes exactly to the end, where appending starts.
    const size_t target = Below(4) ? Amount(4 * kStaging) : content_.size();
    // Origins are numbered from 1 as start, end and current, so entry 0 of bases is only a filler.
    // The limit of 2 leaves out Current for SplitImage.
    const auto origin = static_cast<SeekOrigin>(1 + Below(kind_ == Kind::SplitImage ? 2 : 3));
    const size_t bases[] = {0, 0, content_.size(), position_};
    const int64_t offset = int64_t(target) - int64_t(bases[ToNumber(origin)]);
    ASSERT_EQ(file_.Seek(origin, offset), kFileOk);
    position_ = target;
  }

  void SetEnd() {
    ASSERT_EQ(file_.Seek(SeekOrigin::Start, position_), kFileOk);  // opens a closed file
    ASSERT_EQ(file_.SetEnd(), kFileOk);
    // The position may lie before or behind the old end, so this either cuts the content or
    // extends it with zeros.
    content_.resize(position_);
  }

  PFile& file_;
  const Kind kind_;
  std::mt19937 random_;
  // The 1000 spare bytes let Write start at a random offset up to 999 and still copy kLargest
  // bytes.
  const std::string noise_ = RandomBytes(kLargest + 1000);
  // The extra byte makes room for the odd start address that Memory returns half of the time.
  CFixedBuffer memory_{kLargest + 1, false, 4096};
  std::string content_;
  size_t position_ = 0;
};

class FileContract : public FolderTest, public ::testing::WithParamInterface<FileClass> {
 protected:
  // Runs before the test body, so the settings are in place when Open creates the file.
  FileContract() {
    settings_.SetInt(u"Cache", u"UseLookAheadBuf", GetParam().look_ahead);
    settings_.SetInt(u"Cache", u"UnBufPFileFlags", GetParam().unbuffered_flags);
  }

  std::unique_ptr<PFile> Open(const std::string& name, uint64_t part_size = kSmallPart) {
    return GetParam().open(folder_.Path(name), part_size);
  }

  // Reads the parts in order up to the first number that does not exist. A file of a whole class
  // counts as part 0 alone, so the same comparison serves all classes.
  std::string JoinedParts(const std::string& name) {
    std::string content;
    for (uint32_t i = 0; PathExists(SplitPartName(folder_.Path(name), i)); ++i) {
      content += folder_.Read(ToUtf8(SplitPartName(FromUtf8(name), i)));
    }
    return content;
  }

  TestSettings settings_;
};

TEST_P(FileContract, RandomOperationsMatchTheModel) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const std::string name = "file" + std::to_string(seed);
    const auto file = Open(name);
    RandomWalk walk(*file, GetParam().kind, seed);
    ASSERT_EQ(file->Seek(SeekOrigin::Start, 0), kFileOk);  // creates a lazy file
    for (int step = 0; step < 300; ++step) {
      // An ASSERT inside Step leaves only that function. This wrapper also ends the test, because
      // every step after a divergence would fail too.
      ASSERT_NO_FATAL_FAILURE(walk.Step()) << "seed " << seed << ", step " << step;
    }
    // Staged bytes must be on disk before the parts are read behind the object's back.
    ASSERT_EQ(file->Close(), kFileOk);
    EXPECT_TRUE(JoinedParts(name) == walk.content()) << "seed " << seed;
  }
  EXPECT_TRUE(ERRMyList().IsEmpty());
}

TEST_P(FileContract, NoSequenceWithAFailedWriteEndsInSuccess) {
  // Longer than the staging buffer, so the seeds divisible by 3 cannot merely stage their bytes.
  const std::string bytes = RandomBytes(kStaging + 100);
  // A split file fails in its second part only.
  const bool is_split = GetParam().kind != Kind::Whole;
  // On Linux, /dev/full can be opened and read, but every write to it fails for lack of space.
  Link(is_split ? "full.001" : "full", "/dev/full");
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    const auto file = Open("full", 1000);
    // Fills the first part of 1000 bytes exactly, so the next Put lands in the linked second part.
    if (is_split) Put(*file, bytes.substr(0, 1000));
    // A short write may only be staged and report success. The failure then surfaces in a later
    // step, which is why the result of this Put is not checked.
    Put(*file, bytes.substr(0, seed % 3 ? 1 + random() % 5000 : bytes.size()));
    for (uint32_t steps = random() % 4; steps > 0; --steps) {
      char byte = 0;
      uint32_t read = 0;
      const uint32_t choice = random() % 4;
      if (choice == 0) file->Seek(SeekOrigin::Start, 0);
      if (choice == 1) file->Read(&byte, 1, &read);
      if (choice == 2) file->Close();
      if (choice == 3 && !is_split) file->SetEnd();
    }
    // Even if a Close among the random steps has already reported the error, this one must fail as
    // well, and GetError must keep it afterwards.
    EXPECT_NE(file->Close(), kFileOk) << "seed " << seed;
    EXPECT_NE(file->GetError(), kFileOk) << "seed " << seed;
  }
}

TEST_P(FileContract, SparseFileWorksBeyond4GiB) {
  const auto file = Open("sparse", platform::kFat32MaxFileSize);
  ASSERT_EQ(Put(*file, "start"), kFileOk);
  // The 15 bytes written here start 4 bytes before the 4 GiB line and end 11 behind it, so an
  // offset cut to 32 bits would show.
  ASSERT_EQ(file->Seek(SeekOrigin::Start, k4GiB - 4), kFileOk);
  ASSERT_EQ(Put(*file, "across the line"), kFileOk);
  EXPECT_EQ(PositionOf(*file), k4GiB + 11);
  // Moves to 4 GiB + 6, so SetEnd cuts "across the line" down to "across the".
  ASSERT_EQ(file->Seek(SeekOrigin::End, -5), kFileOk);
  ASSERT_EQ(file->SetEnd(), kFileOk);
  ASSERT_EQ(file->Close(), kFileOk);

  // Reads the result through another object that opens whole and split files alike, so the check
  // does not rely on the state of the writer.
  CSplittedImageFile image(folder_.Path("sparse"), false);
  EXPECT_EQ(image.GetLength(), static_cast<int64_t>(k4GiB + 6));
  EXPECT_EQ(Get(image, 6), std::string("start\0", 6));
  ASSERT_EQ(image.Seek(SeekOrigin::End, -10), kFileOk);
  EXPECT_EQ(Get(image, 10), "across the");
  const char* tail = GetParam().kind == Kind::Whole ? "sparse" : "sparse.001";
  // Asks the host for the last bytes, which split classes must have put into their second part.
  EXPECT_EQ(MustRun("tail -c 7 " + folder_.Host(tail)), "oss the");
}

INSTANTIATE_TEST_SUITE_P(, FileContract, ::testing::ValuesIn(kClasses),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace vorx::test
