// A copy by files takes each file's extents on the source as the runs of blocks it reads, and
// refuses a file whose extents do not hold its bytes.
#include <gtest/gtest.h>

#include "contracts/file_system/entry_snapshots.h"
#include "imagecopy/copy/logical_copy_compilation.h"
#include "tests/support/memory_file_system.h"

namespace vorx::test {
namespace {

constexpr uint32_t kPartitionStart = 257;
constexpr uint64_t kHole = VorxUDFDataExtent::kHole;

class NoBlocks final : public IBlockReader {
 public:
  bool Read(void*, uint32_t, uint32_t) override { return false; }
};

TEST(LogicalCopyFileItemTest, TakesTheExtentsFromThePartitionsStart) {
  const struct {
    const char* what;
    size_t size;
    std::vector<VorxUDFDataExtent> extents;
    std::vector<FileFragment> fragments;
    bool complete;
  } cases[] = {
      {"two extents", 4106, {{100, 4096, 0}, {500, 10, 0}}, {{357, 4096}, {757, 10}}, true},
      {"fewer bytes than the file",
       5000,
       {{100, 4096, 0}, {500, 10, 0}},
       {{357, 4096}, {757, 10}},
       false},
      {"a hole", 4106, {{100, 4096, 0}, {0, 10, kHole}}, {{357, 4096}}, false},
      {"empty", 0, {}, {}, true},
      {"data but no extent", 10, {}, {}, false},
  };
  for (const auto& [what, size, extents, fragments, complete] : cases) {
    SCOPED_TRACE(what);
    MemoryFileSystem files;
    MemoryNode& node = files.AddFile(files.root(), u"file", std::string(size, 'x'));
    node.extension = MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>(extents);
    MemoryEntry entry(node);
    NoBlocks reader;
    CLogicalCopyFileItem item(nullptr, entry, kPartitionStart, reader);
    EXPECT_EQ(item.fragments(), fragments);
    EXPECT_EQ(item.IsComplete(), complete);
    EXPECT_EQ(item.FindExtension(VorxFSExtensionsType::UDFFileDataExtents), nullptr);
    EXPECT_EQ(item.GetEntryKind(), EntryKind::New);  // written anew, not left where it lies
    const std::unique_ptr<PFile> content = item.OpenContentFile();
    if (fragments.empty()) {
      EXPECT_EQ(content, nullptr);
    } else {
      ASSERT_NE(content, nullptr);
      uint64_t held = 0;
      for (const FileFragment& fragment : fragments) held += fragment.length;
      EXPECT_EQ(content->GetLength(), static_cast<int64_t>(held));
    }
  }
}

TEST(LogicalCopyCompilationTest, MapsTheRecordedUdfRevision) {
  EXPECT_EQ(RevisionOfRecorded(0x10002), UdfRevision::V102);
  EXPECT_EQ(RevisionOfRecorded(0x20000), UdfRevision::V200);
  EXPECT_EQ(RevisionOfRecorded(0x20001), UdfRevision::V201);
  EXPECT_EQ(RevisionOfRecorded(0x20060), UdfRevision::V260);
  EXPECT_EQ(RevisionOfRecorded(0x20061), std::nullopt);
}

}  // namespace
}  // namespace vorx::test
