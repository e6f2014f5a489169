// A copy by files of an image's UDF volume, read through the image's data reader.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/files/split_file.h"
#include "imagecopy/copy/logical_copy_compilation.h"
#include "imagecopy/image/data_reader.h"
#include "imagecopy/image/image_compilation.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = 2048;

// The bytes of an image file as one track.
class ImageBytes final : public IDataReader {
 public:
  explicit ImageBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  int32_t Read(void* buffer, uint32_t size, uint32_t* read) override {
    *read = static_cast<uint32_t>(std::min<uint64_t>(size, bytes_.size() - position_));
    std::memcpy(buffer, bytes_.data() + position_, *read);
    position_ += *read;
    return 0;
  }
  int32_t Seek(uint64_t position) override {
    if (position > bytes_.size()) return static_cast<int32_t>(FSResult::ReadFailed);
    position_ = position;
    return 0;
  }
  std::unique_ptr<CTrackInfo> GetSessionInfo(bool) override { return nullptr; }
  bool FillTrackInfo(VorxFSBlockTrackInfo& record, int32_t track) override {
    record = {.index = static_cast<uint32_t>(track),
              .block_count = bytes_.size() / kBlock,
              .block_size = kBlock};
    return true;
  }
  int32_t GetTrackCount() override { return 1; }

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};

std::string ReadAll(PFile& file) {
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  uint32_t read = 0;
  EXPECT_EQ(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read), kFileOk);
  bytes.resize(read);
  return bytes;
}

class LogicalImageCopyTest : public LibraryTest {};

TEST_F(LogicalImageCopyTest, ImportsTheVolumeAndReadsItsFilesFromTheImage) {
  const TempFolder temp;
  const std::string data = RandomBytes(300000, 5);
  temp.Write("files/sub/data.bin", data);
  temp.Write("files/empty", "");
  MustRun("genisoimage -quiet -udf -V IMAGED -o " + Quote(temp.Host("udf.iso")) + " " +
          Quote(temp.Host("files")));
  ImageBytes image(temp.Read("udf.iso"));
  CLogicalCopyCompilation copy(image, /*closed=*/true);
  ASSERT_EQ(copy.GetGeneratorLibraryName(nullptr, nullptr), u"keludfgen2.dll");
  EXPECT_EQ(copy.GetUDFVolumeName(), u"IMAGED");
  EXPECT_EQ(copy.GetMultisessionType(), MultisessionType::None);

  CBaseIsoItemInfo* sub = nullptr;
  CBaseIsoItemInfo* empty = nullptr;
  for (auto* item = copy.GetRootItem()->GetFirstChildItem(); item; item = item->GetNextSibling()) {
    (item->GetOwnName() == u"sub" ? sub : empty) = item;
  }
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetOwnName(), u"empty");
  EXPECT_EQ(empty->OpenContentFile(), nullptr);
  CBaseIsoItemInfo* const file = sub->GetFirstChildItem();
  ASSERT_NE(file, nullptr);
  const std::unique_ptr<PFile> content = file->OpenContentFile();
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(ReadAll(*content) == data);
}

TEST_F(LogicalImageCopyTest, AnIso9660ImageHasNoCopyByFiles) {
  const TempFolder temp;
  temp.Write("files/a.txt", "text\n");
  MustRun("xorriso -as mkisofs -quiet -J -o " + Quote(temp.Host("plain.iso")) + " " +
          Quote(temp.Host("files")));
  ImageBytes image(temp.Read("plain.iso"));
  CLogicalCopyCompilation copy(image, /*closed=*/false);
  EXPECT_EQ(copy.GetGeneratorLibraryName(nullptr, nullptr), u"");
}

// Only an image of one open session of one Mode 1 track has a copy by files.
TEST_F(LogicalImageCopyTest, AnImageOfOneOpenSessionHasACopyByItsFiles) {
  const TempFolder temp;
  const std::string data = RandomBytes(100000, 6);
  temp.Write("files/data.bin", data);
  MustRun("genisoimage -quiet -udf -o " + Quote(temp.Host("udf.iso")) + " " +
          Quote(temp.Host("files")));
  CSplittedImageFile source(temp.Path("udf.iso"), /*write=*/false);
  CAPIImageCompilation image;
  ASSERT_TRUE(image.ReadImageFile(&source));
  image.PrepareImage({.block_size = kBlock});
  image.AppendSession(1);

  image.contents().finalize = true;
  EXPECT_EQ(image.GetLogicalCopyCompilation(true), nullptr);
  image.contents().finalize = false;
  CLogicalCopyCompilation* const copy = image.GetLogicalCopyCompilation(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(image.GetLogicalCopyCompilation(true), copy);
  ASSERT_EQ(copy->GetGeneratorLibraryName(nullptr, nullptr), u"keludfgen2.dll");
  CBaseIsoItemInfo* const file = copy->GetRootItem()->GetFirstChildItem();
  ASSERT_NE(file, nullptr);
  const std::unique_ptr<PFile> content = file->OpenContentFile();
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(ReadAll(*content) == data);
  EXPECT_EQ(image.GetLogicalCopyCompilation(false), nullptr);
}

}  // namespace
}  // namespace vorx::test
