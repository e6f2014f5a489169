// Label pictures, judged by ImageMagick's compare.
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/dib/bitmap_info_header.h"
#include "platform/unicode.h"
#include "robots/labels/label_bitmaps.h"
#include "support/errors/error_list.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Gives a bitmap back through its own Release() instead of delete, also when an ASSERT leaves a
// test early. The tests hold what the factory hands out this way and send it around a loop: a
// picture made by ImageMagick is loaded, copied as a DIB in memory, loaded again from those bytes
// and saved. The saved files are then compared with the first one.
struct Released {
  void operator()(CSimpleVorxBitmap* bitmap) const {
    if (bitmap) bitmap->Release();
  }
};
template <typename Bitmap>
using Held = std::unique_ptr<Bitmap, Released>;

class LabelBitmaps : public testing::Test {
 protected:
  std::string Host(std::string_view name) const { return folder_.Host(name); }

  // The root-mean-square difference of two pictures, from 0 to 1.
  double Difference(std::string_view a, std::string_view b) const {
    // compare prints its metric on the error stream, hence 2>&1, and null: drops the difference
    // picture. Its exit status is not looked at, because it is nonzero for pictures that merely
    // differ.
    const ShellResult result =
        Shell("compare -metric RMSE " + Quote(Host(a)) + " " + Quote(Host(b)) + " null: 2>&1");
    const size_t open = result.output.find('(');
    EXPECT_NE(open, std::string::npos) << result.output;
    // The output looks like "1234.5 (0.0188)"; the part in parentheses is scaled to 0..1, and atof
    // stops at the closing one. Without a parenthesis the answer is 1.0, so a compare that failed
    // cannot pass for equal pictures.
    return open == std::string::npos ? 1.0 : std::atof(result.output.c_str() + open + 1);
  }

  CVorxBitmapFactory& factory_ = CVorxBitmapFactory::Get();
  const TempFolder folder_;
};

TEST_F(LabelBitmaps, APngLoadsItsDibIsCopiedAndSavedAsJpegLikeTheOriginal) {
  // png24: makes ImageMagick write plain RGB without a palette or alpha. The circle is given by
  // its centre and a point on its edge, so its radius is 32 - 12 = 20.
  MustRun(std::string(
              "convert -size 96x64 gradient:red-blue -fill yellow -draw 'circle 48,32 48,12' ") +
          Quote("png24:" + Host("label.png")));
  Held<CVorxBitmap> loaded(factory_.CreateFromFile(folder_.Path("label.png")));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 96);
  EXPECT_EQ(loaded->GetHeight(), 64);

  Held<CSimpleVorxBitmap> copy(loaded->CreateDIBCopy());
  ASSERT_NE(copy, nullptr);
  uint32_t size = 0;
  // The pointer leads into the copy, which must stay held until CreateFromMemory below has read
  // the bytes.
  const uint8_t* dib = copy->LockBits(&size);
  const auto header = dib::BitmapInfoHeader::Parse(ByteView(dib, size));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 96);
  EXPECT_EQ(size, dib::BitmapInfoHeader::kSize + header->PixelBytes());

  Held<CVorxBitmap> from_dib(factory_.CreateFromMemory(dib, size, 2.0));
  ASSERT_NE(from_dib, nullptr);
  EXPECT_EQ(from_dib->GetScale(), 2.0);
  EXPECT_EQ(from_dib->SaveFile(folder_.Path("label.jpg"), u"JPG"), 1);
  EXPECT_EQ(from_dib->SaveFile(folder_.Path("label-again.png"), u"png"), 1);
  // JPEG loses detail, so a small difference is allowed; PNG loses none and must match exactly.
  EXPECT_LT(Difference("label.png", "label.jpg"), 0.03);
  EXPECT_EQ(Difference("label.png", "label-again.png"), 0.0);
}

TEST_F(LabelBitmaps, EveryLoadableKindLoadsAndTheRestFailWithAReason) {
  for (const char* name : {"p.bmp", "p.gif", "p.jpeg", "p.tga"}) {
    MustRun("convert -size 8x4 xc:green " + Quote(Host(name)));
    Held<CVorxBitmap> bitmap(factory_.CreateFromFile(folder_.Path(name)));
    EXPECT_NE(bitmap, nullptr) << name;
  }
  MustRun("convert -size 8x4 xc:green " + Quote(Host("p.tif")));
  // Emptied first, so that the count below covers just the two failures that follow.
  ERRMyList().RemoveAll();
  // The TIFF is a sound picture of a kind that is not loaded, while broken.png has a good
  // extension and bad content. Each leaves one entry in the error list.
  EXPECT_EQ(factory_.CreateFromFile(folder_.Path("p.tif")), nullptr);
  EXPECT_EQ(factory_.CreateFromFile(folder_.Write("broken.png", "not a picture")), nullptr);
  EXPECT_EQ(ERRMyList().GetEntries().size(), 2u);
}

TEST_F(LabelBitmaps, TypesOfFilesAreKnownByTheirLastExtension) {
  EXPECT_EQ(factory_.IsSupportedFile(u"cover.JPEG"), 1);
  EXPECT_EQ(factory_.IsSupportedFile(u"cover.v2.png"), 1);
  EXPECT_EQ(factory_.IsSupportedFile(u"cover"), 0);
  EXPECT_EQ(factory_.IsSupportedFile(u"cover.psd"), 0);
  EXPECT_EQ(factory_.FindFormatByExtension(u"JfIf"), 1);
  const char16_t* description = nullptr;
  const char16_t* extensions[3] = {};
  EXPECT_EQ(factory_.GetFormat(3, &description, &extensions[0], &extensions[1], &extensions[2]), 1);
  EXPECT_EQ(std::u16string(description), u"JPEG File");
  EXPECT_EQ(std::u16string(extensions[2]), u"jfif");
  EXPECT_EQ(factory_.GetFormat(0, &description, &extensions[0], &extensions[1], &extensions[2]), 1);
  // A format with a single extension answers null in the second place, so a caller must test the
  // pointer before reading it.
  EXPECT_EQ(extensions[1], nullptr);
  EXPECT_EQ(factory_.GetFormat(11, &description, nullptr, nullptr, nullptr), 0);
}

TEST_F(LabelBitmaps, OnlyJpegAndPngAreSaved) {
  // The lowest byte of the colour is red, as in a COLORREF: 0x0000FF comes out as srgb(255,0,0)
  // below.
  Held<CVorxBitmap> blank(factory_.CreateBlank(4, 3, 0x0000FF, 1.0));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->SaveFile(folder_.Path("blank.bmp"), u"bmp"), 0);
  // The refused type must not leave even an empty file behind.
  EXPECT_FALSE(Shell("test -e " + Quote(Host("blank.bmp"))).ok());
  EXPECT_EQ(blank->SaveFile(folder_.Path("blank.png"), u"png"), 1);
  EXPECT_EQ(MustRun("convert " + Quote(Host("blank.png")) + " -format '%[pixel:p{0,0}]' info:"),
            "srgb(255,0,0)");
  EXPECT_EQ(factory_.CreateBlank(0, 3, 0, 1.0), nullptr);
}

TEST_F(LabelBitmaps, ADibInMemoryMustBeWhatItsHeaderSays) {
  Held<CVorxBitmap> blank(factory_.CreateBlank(5, 2, 0x123456, 1.0));
  uint32_t size = 0;
  const uint8_t* locked = blank->LockBits(&size);
  uint32_t again = 0;
  EXPECT_EQ(blank->LockBits(&again), locked);
  EXPECT_EQ(again, size);  // the real size, also while it is locked
  // A copy of the test's own, taken while the bits are locked, which can be altered and outlives
  // the lock.
  std::vector<uint8_t> dib(locked, locked + size);
  blank->UnlockBits();

  EXPECT_EQ(factory_.CreateFromMemory(dib.data(), size - 1, 1.0), nullptr);  // rows cut short
  // 20 bytes do not even hold the header of 40.
  EXPECT_EQ(factory_.CreateFromMemory(dib.data(), 20, 1.0), nullptr);
  EXPECT_EQ(factory_.CreateFromMemory(nullptr, size, 1.0), nullptr);
  auto header = *dib::BitmapInfoHeader::Parse(ByteView(dib.data(), dib.size()));
  // Each change alone spoils a header that was good. The width asks for far more pixel bytes than
  // are there, and the huge header size would wrap to 24 if 40 were added to it in 32 bits. The
  // unary plus turns each lambda into a plain function pointer, which gives the list one element
  // type.
  for (auto change : {+[](dib::BitmapInfoHeader& h) { h.width = 1 << 20; },
                      +[](dib::BitmapInfoHeader& h) { h.bit_count = 8; },
                      +[](dib::BitmapInfoHeader& h) { h.compression = 1; },
                      +[](dib::BitmapInfoHeader& h) { h.header_size = 0xFFFFFFF0; }}) {
    dib::BitmapInfoHeader wrong = header;
    change(wrong);
    std::vector<uint8_t> bytes = dib;
    const auto written = wrong.Write();
    std::copy(written.begin(), written.end(), bytes.begin());
    EXPECT_EQ(factory_.CreateFromMemory(bytes.data(), size, 1.0), nullptr);
  }
  // A negative height only turns the order of the rows, so the same number of bytes still fits,
  // and the bitmap reports 2.
  header.height = -2;  // rows from the top
  const auto top_down = header.Write();
  std::copy(top_down.begin(), top_down.end(), dib.begin());
  Held<CVorxBitmap> flipped(factory_.CreateFromMemory(dib.data(), size, 1.0));
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(flipped->GetHeight(), 2);
}

}  // namespace
}  // namespace vorx::test
