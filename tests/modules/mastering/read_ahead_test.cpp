// The small files that the readers fetch ahead of an image's stream, through a window that is
// filled again many times over.
#include "modules/mastering/read_ahead.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace vorx::mastering {
namespace {

using test::RandomBytes;
using test::TempFolder;

class PathContent final : public Content {
 public:
  explicit PathContent(std::u16string path) : path_(std::move(path)) {}
  std::shared_ptr<PFile> Open() const override { return nullptr; }
  std::u16string Describe() const override { return path_; }
  std::u16string PlainFilePath() const override { return path_; }

 private:
  std::u16string path_;
};

// What the stream should get of each run with content: the bytes, or nothing where it reads the
// run itself.
struct Expected {
  size_t run;
  std::optional<std::string> bytes;
};

class ReadAheadTest : public testing::Test {
 protected:
  // A file of `size` bytes on disk, of which the plan announces `announced`.
  void AddFile(size_t size, std::optional<uint64_t> announced = {}, bool exists = true) {
    const std::string name = "f" + std::to_string(contents_.size());
    const std::string bytes = RandomBytes(size, static_cast<uint32_t>(contents_.size() + 1));
    const std::u16string path = exists ? temp_.Write(name, bytes) : temp_.Path(name);
    const uint64_t size_in_plan = announced.value_or(size);
    AddContent(path, size_in_plan,
               size_in_plan == size && exists && size <= kReadAheadLimit ? std::optional(bytes)
                                                                         : std::nullopt);
  }

  void AddContent(const std::u16string& path, uint64_t size, std::optional<std::string> bytes) {
    const PathContent& content = contents_.emplace_back(path);
    expected_.push_back({plan_.runs().size(), std::move(bytes)});
    plan_.PutContent(plan_.Allocate(BlocksFor(size)), size, content);
  }

  void AddBytes() { plan_.PutBytes(plan_.Allocate(1), std::vector<uint8_t>(10, 1)); }

  void ExpectTaken() {
    plan_.Seal();
    ReadAhead read_ahead(plan_);
    for (const Expected& expected : expected_) {
      const std::optional<std::span<const uint8_t>> taken = read_ahead.Take(expected.run);
      ASSERT_EQ(taken.has_value(), expected.bytes.has_value()) << "run " << expected.run;
      if (!taken) continue;
      ASSERT_EQ(std::string(taken->begin(), taken->end()), *expected.bytes)
          << "run " << expected.run;
    }
  }

  static constexpr size_t kReadAheadLimit = 256 * 1024;
  TempFolder temp_;
  ImagePlan plan_;
  std::deque<PathContent> contents_;
  std::vector<Expected> expected_;
};

TEST_F(ReadAheadTest, HandsOverEverySmallFileInTurn) {
  for (size_t i = 0; i < 900; ++i) {
    if (i % 9 == 0) AddBytes();
    AddFile(i * 37 % 5000 + 1);
  }
  ExpectTaken();
}

// The stream sleeps until the readers are a few dozen files ahead, which a plan may not have.
TEST_F(ReadAheadTest, HandsOverTheFilesOfSmallPlans) {
  for (const size_t count : {1, 2, 9, 33}) {
    SCOPED_TRACE(count);
    plan_ = ImagePlan();
    contents_.clear();
    expected_.clear();
    for (size_t i = 0; i < count; ++i) AddFile(i * 1000 + 1);
    ExpectTaken();
  }
}

// Large files fill the window by their bytes; a slot's buffer then serves smaller files.
TEST_F(ReadAheadTest, KeepsItsWindowOfBytesAndLeavesLargerFilesToTheStream) {
  for (size_t i = 0; i < 160; ++i) {
    AddFile(i % 80 < 60 ? 100 * 1024 + i : i + 1);
    if (i % 50 == 0) AddFile(kReadAheadLimit + 1);
  }
  ExpectTaken();
}

TEST_F(ReadAheadTest, LeavesToTheStreamWhatItCannotReadWhole) {
  for (size_t i = 0; i < 400; ++i) {
    if (i % 50 == 7) {
      AddFile(100, {}, false);  // gone
    } else if (i % 50 == 21) {
      AddFile(100, 200);  // shorter than announced
    } else if (i % 50 == 33) {
      AddContent(u"", 100, std::nullopt);  // no file of its own
    } else {
      AddFile(i + 1);
    }
  }
  ExpectTaken();
}

}  // namespace
}  // namespace vorx::mastering
