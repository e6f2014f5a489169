/*
 * Masters ISO images with xorriso and checks how the relocator moves them to another start block.
 * The suite's set-up builds two images once: rich.iso with Rock Ridge, Joliet and El Torito, and
 * plain.iso with none of these asked for. Tests read a copy, mostly alter some bytes at fixed ISO
 * 9660 offsets, and pass it through Export or ErrorOf, which walk the track and give back its
 * patches or its error. One test drives the relocator by hand instead and lets xorriso read the
 * moved image.
 */
#include "imagecopy/image/track_relocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "foundation/bytes/endian.h"
#include "foundation/files/mem_pfile.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = 2048;
constexpr uint32_t kRawBlock = 2352;
constexpr uint32_t kRawHeader = 16;
constexpr size_t kVolumeSpaceSize = 80;  // of a volume descriptor, both byte orders

// Tracks mastered by xorriso for block 0, over one tree.
class TrackRelocatorTest : public testing::Test {
 protected:
  // The boot images are copied into the tree as well, so that they are ordinary files of the
  // volume and a test can look up their blocks by name. The first is the initial boot entry, and
  // the two given with -e go into a section behind it. The link is there because Rock Ridge can
  // express it and Joliet cannot.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    folder_->Write("tree/a.txt", RandomBytes(5000));
    folder_->Write("tree/SUB/b.bin", RandomBytes(70000, 2));
    folder_->Write("tree/SUB/DEEP/c.txt", "c");
    folder_->Write("boot/one.img", RandomBytes(4096, 3));
    folder_->Write("boot/two.img", RandomBytes(2048, 4));
    folder_->Write("boot/three.img", RandomBytes(2048, 5));
    MustRun("cd " + Quote(folder_->Host()) +
            " && ln -s a.txt tree/link"
            " && cp boot/*.img tree/"
            " && xorriso -as mkisofs -quiet -R -J -o rich.iso -b one.img -no-emul-boot"
            " -eltorito-alt-boot -e two.img -no-emul-boot"
            " -eltorito-alt-boot -e three.img -no-emul-boot tree"
            " && xorriso -rockridge off -outdev plain.iso -map tree / -commit 2>/dev/null");
  }
  static void TearDownTestSuite() { delete folder_; }

  // Returns the bytes by value, so a test may spoil them without changing the file that the other
  // tests of the suite read.
  static std::string Image(std::string_view name) { return folder_->Read(name); }
  static uint32_t Blocks(const std::string& image) {
    return static_cast<uint32_t>(image.size() / kBlock);
  }

  // The track starts at block 0, and -1 is a different start, so the address fields get recorded.
  // The tests compare where the fields lie and their byte order, not the values written there. The
  // block size must fit the mode, as the track's length is counted in blocks: a raw image is
  // larger in bytes but has just as many blocks.
  static std::vector<CPatchEntry> Export(std::string image, TRACKMODE mode = TRM_DATA_MODE1,
                                         uint32_t block_size = kBlock) {
    CMemPFile reader(image.data(), static_cast<uint32_t>(image.size()));
    CTrackRelocator relocator(&reader, mode, 0, static_cast<uint32_t>(image.size() / block_size),
                              true);
    relocator.Relocate(-1, nullptr);
    std::vector<CPatchEntry> patches;
    relocator.ExportPatches(patches);
    return patches;
  }

  // The error of a walk over the image; none when it records its fields.
  static std::optional<RelocationError> ErrorOf(std::string image) {
    try {
      Export(std::move(image));
      return std::nullopt;
    } catch (const RelocationFailure& failure) {
      return failure.code;
    }
  }

  // The image with every block in a raw mode 1 sector; the header and trailer are not judged.
  static std::string AsRaw(const std::string& image) {
    // Each sector is 16 bytes of header, 2048 of data and 288 of trailer, 2352 in all. The filler
    // bytes are no valid sync pattern or checksum.
    std::string raw;
    for (size_t at = 0; at < image.size(); at += kBlock) {
      raw += std::string(kRawHeader, '\xAA') + image.substr(at, kBlock) +
             std::string(kRawBlock - kRawHeader - kBlock, '\x55');
    }
    return raw;
  }

  static uint32_t Le32At(const std::string& image, size_t at) {
    return ReadLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(image.data() + at));
  }
  // Finds a directory record by its identifier. In a record the identifier's length is byte 32 and
  // the identifier starts at byte 33, so the search is for the two together, such as 3 and then
  // SUB, and the record starts 32 bytes before the match. The length byte keeps longer names that
  // merely contain the text from matching. The first match in the image wins.
  static size_t RecordOf(const std::string& image, std::string_view identifier) {
    const std::string pattern = char(identifier.size()) + std::string(identifier);
    const size_t at = image.find(pattern);
    EXPECT_NE(at, std::string::npos) << identifier;
    return at - 32;
  }

  // Owned by the suite: created before its first test and deleted after its last, because
  // mastering the images for each test would be slow.
  static TempFolder* folder_;
};

TempFolder* TrackRelocatorTest::folder_ = nullptr;

// The judge: xorriso reads the track moved to its new place, its files and boot images alike.
TEST_F(TrackRelocatorTest, AMovedTrackReadsAtItsNewStart) {
  constexpr uint32_t kNewStart = 300;
  const std::string image = Image("rich.iso");
  CMemPFile reader(image.data(), static_cast<uint32_t>(image.size()));
  CTrackRelocator relocator(&reader, TRM_DATA_MODE1, 0, Blocks(image), true);
  ASSERT_TRUE(relocator.HasIsoVolume());
  EXPECT_TRUE(relocator.HasJolietVolume());
  EXPECT_TRUE(relocator.HasBootRecord());
  relocator.Relocate(kNewStart, nullptr);

  std::string moved(size_t{kNewStart} * kBlock, '\0');
  // Reading 13 blocks at a time makes the descriptors, from block 16 on, arrive in the middle of
  // the second read, so patches must be placed relative to the piece and not to the track's start.
  std::string piece(13 * kBlock, '\0');
  // The count starts at 1 only to enter the loop. The last piece may be short, and a read that
  // delivers 0 bytes ends the loop.
  for (uint32_t read = 1; read > 0;) {
    ASSERT_EQ(relocator.ReadPatched(piece.data(), static_cast<uint32_t>(piece.size()), &read),
              kFileOk);
    moved.append(piece, 0, read);
  }
  ASSERT_EQ(moved.size(), size_t{kNewStart} * kBlock + image.size());
  // The volume descriptors are also where a reader looks for them first; the addresses in them
  // are all absolute. The volume's size counts from block 0 there, as on a disc whose earlier
  // sessions fill the blocks before the track; the track itself leaves that to its writer.
  moved.replace(0, 32 * kBlock, moved, size_t{kNewStart} * kBlock, 32 * kBlock);
  // Descriptors run from block 16 up to the terminator, whose type byte is 0xFF. The size is
  // stored twice, little-endian at byte 80 and big-endian at 84. The boot record in block 17 gets
  // it too, which does no harm: its catalog pointer takes bytes 71 to 74 and the bytes from 75 on
  // are unused.
  for (size_t descriptor = 16; moved[descriptor * kBlock] != '\xFF'; ++descriptor) {
    auto* size = reinterpret_cast<uint8_t*>(&moved[descriptor * kBlock + kVolumeSpaceSize]);
    WriteLittleEndian<4>(size, moved.size() / kBlock);
    WriteBigEndian<4>(size + 4, moved.size() / kBlock);
  }
  folder_->Write("moved.iso", moved);
  const std::string file = folder_->Host("moved.iso");
  const std::string indev = "xorriso -indev " + Quote(file) + " ";
  // The boot catalog is left out of the comparison, as xorriso adds it to the volume and the
  // source tree has no such file.
  MustRun("cd " + Quote(folder_->Host()) + " && rm -rf out && " + indev +
          "-osirrox on -extract / out 2>/dev/null && diff -r -x boot.catalog tree out");
  // Each boot image, of the initial entry and of both sections, is found where it now lies.
  const std::string report = MustRun(indev + "-report_el_torito plain 2>&1");
  for (const char* name : {"one.img", "two.img", "three.img"}) {
    // The sixth word of the report line is the file's start block. The output keeps its newline,
    // so the search below matches a number only at the end of a report line, and block 34 is not
    // found in 347.
    const std::string lba =
        MustRun(indev + "-find /" + std::string(name) +
                " -exec report_lba -- 2>/dev/null | awk '/File data/ {print $6}'");
    ASSERT_GT(std::stoul(lba), kNewStart) << name;
    EXPECT_NE(report.find(" " + lba), std::string::npos) << name << report;
  }
  EXPECT_EQ(Shell("cd " + Quote(folder_->Host()) + " && " + indev +
                  "-rr_reading off -joliet on -find / -name link 2>/dev/null")
                .output.find("link"),
            std::string::npos)
      << "Joliet has no links";
}

TEST_F(TrackRelocatorTest, RawBlocksExportTheSameFieldsBehindTheirHeaders) {
  const std::string image = Image("rich.iso");
  const std::vector<CPatchEntry> plain = Export(image);
  const std::vector<CPatchEntry> raw = Export(AsRaw(image), TRM_DATA_RAW_MODE1, kRawBlock);
  ASSERT_FALSE(plain.empty());
  ASSERT_EQ(raw.size(), plain.size());
  // Both exports must list the fields in the same order. Offsets count from the start of the block
  // as stored, so a field at byte 158 of a plain block is at 174 of a raw one.
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(raw[i].block, plain[i].block);
    EXPECT_EQ(raw[i].offset, plain[i].offset + kRawHeader);
    EXPECT_EQ(raw[i].order, plain[i].order);
  }

  // Raw blocks are delivered as read.
  const std::string raw_image = AsRaw(image);
  CMemPFile reader(raw_image.data(), static_cast<uint32_t>(raw_image.size()));
  CTrackRelocator relocator(&reader, TRM_DATA_RAW_MODE1, 0, Blocks(image), true);
  relocator.Relocate(1000, nullptr);
  // The whole track is read in one call, and although the move to block 1000 changes its
  // addresses, the bytes must equal the source.
  std::string read_back(raw_image.size(), '\0');
  uint32_t read = 0;
  ASSERT_EQ(relocator.ReadPatched(read_back.data(), static_cast<uint32_t>(read_back.size()), &read),
            kFileOk);
  EXPECT_EQ(read_back, raw_image);
}

TEST_F(TrackRelocatorTest, NothingIsRecordedWhereNothingMoves) {
  const std::string image = Image("rich.iso");
  CMemPFile reader(image.data(), static_cast<uint32_t>(image.size()));
  // The reader is put in the middle of the track first, so that the position of 0 found after the
  // walk shows that the relocator rewound it, even with nothing to move. The position variable
  // starts at 1 for the same reason.
  ASSERT_EQ(reader.Seek(SeekOrigin::Start, 5000), kFileOk);
  CTrackRelocator same(&reader, TRM_DATA_MODE1, 0, Blocks(image), true);
  same.Relocate(0, nullptr);
  EXPECT_TRUE(same.patches().empty());
  uint64_t position = 1;
  ASSERT_EQ(reader.GetPosition(&position), kFileOk);
  EXPECT_EQ(position, 0u);

  CTrackRelocator audio(&reader, TRM_AUDIO_NOPRE, 0, Blocks(image), true);
  try {
    audio.Relocate(10, nullptr);
    ADD_FAILURE() << "an audio track cannot be walked";
  } catch (const RelocationFailure& failure) {
    EXPECT_EQ(failure.code, RelocationError::UnsupportedMode);
  }
  // The last argument decides what happens to a track that cannot be walked: with true Relocate
  // throws, with false it returns and records nothing.
  CTrackRelocator optional(&reader, TRM_AUDIO_NOPRE, 0, Blocks(image), false);
  optional.Relocate(10, nullptr);
  EXPECT_TRUE(optional.patches().empty());

  std::string no_volume = image;
  no_volume[16 * kBlock] = '\xFF';  // the terminator first
  EXPECT_EQ(ErrorOf(no_volume), std::nullopt);
  EXPECT_TRUE(Export(no_volume).empty());
}

// Section headers say 0x90 while more follow and 0x91 for the last (El Torito 2.4).
TEST_F(TrackRelocatorTest, EveryBootSectionOfTheCatalogIsMoved) {
  // Byte 71 of the boot record in block 17 holds the catalog's block. The catalog consists of
  // 32-byte slots: 0 is the validation entry, 1 the initial entry, 2 the section header, 3 and 4
  // its two entries.
  std::string image = Image("rich.iso");
  const size_t catalog = size_t{Le32At(image, 17 * kBlock + 71)} * kBlock;
  // xorriso writes one section of two entries; these are two sections of one.
  const std::string first = image.substr(catalog + 3 * 32, 32);
  const std::string second = image.substr(catalog + 4 * 32, 32);
  const std::string header = image.substr(catalog + 2 * 32, 32);
  std::string more = header;
  // Byte 0 of a section header is its indicator, and byte 2 the low byte of its entry count.
  more[0] = '\x90';
  more[2] = 1;
  std::string last = more;
  last[0] = '\x91';
  // Slots 2 to 5 become header, entry, header, entry. The 128 bytes replace as many, so nothing
  // behind them moves.
  image.replace(catalog + 2 * 32, 4 * 32, more + first + last + second);

  std::set<uint32_t> load_fields;
  for (const CPatchEntry& patch : Export(image)) {
    // An export covers the whole volume, so only patches in the catalog's block count. The load
    // address is at byte 8 of an entry, which gives offsets 40, 104 and 168 for slots 1, 3 and 5.
    if (patch.block * kBlock == catalog) load_fields.insert(patch.offset);
  }
  EXPECT_EQ(load_fields, (std::set<uint32_t>{1 * 32 + 8, 3 * 32 + 8, 5 * 32 + 8}));
}

// A directory named by one byte of 0x80 or more is no self or parent entry, and is walked.
TEST_F(TrackRelocatorTest, OneByteNamesAboveTheAsciiRangeAreDirectories) {
  const std::string image = Image("plain.iso");
  const size_t fields = Export(image).size();
  std::string renamed = image;
  const size_t sub = RecordOf(renamed, "SUB");
  // The record keeps its length, and only its identifier shrinks to one byte. Self and parent
  // entries are named 0 and 1. As a signed char 0xC1 is -63, which a signed comparison would put
  // below both. Were the folder skipped, the fields of its contents would be missing and the
  // counts would differ.
  renamed[sub + 32] = 1;
  renamed[sub + 33] = '\xC1';
  EXPECT_EQ(ErrorOf(renamed), std::nullopt);
  EXPECT_EQ(Export(renamed).size(), fields);
}

TEST_F(TrackRelocatorTest, InconsistentTracksFailWithTheirError) {
  const std::string image = Image("plain.iso");
  // The root directory's record is at byte 156 of the primary descriptor. From its byte 2 on it
  // holds the extent's block in both byte orders, 8 bytes, and from byte 10 the length.
  const size_t root_extent = 16 * kBlock + 156 + 2;
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    RelocationError error;
  };
  // Each case breaks one thing. The descriptor case turns the identifier CD001, which starts at
  // byte 1, into XD001.
  const std::vector<Case> cases = {
      {"a folder that is its own ancestor",
       [&](std::string& bytes) {
         // DEEP gets the root's extent in both byte orders, so the walk would go from root to SUB
         // to DEEP and back to root without end.
         const size_t deep = RecordOf(bytes, "DEEP");
         std::memcpy(&bytes[deep + 2], &bytes[root_extent], 8);
       },
       RelocationError::Inconsistent},
      {"a folder longer than the track",
       [&](std::string& bytes) {
         const size_t sub = RecordOf(bytes, "SUB");
         WriteLittleEndian<4>(reinterpret_cast<uint8_t*>(&bytes[sub + 10]), 0x7FFFFFF0);
       },
       RelocationError::Inconsistent},
      {"a folder behind the track",
       [&](std::string& bytes) {
         const size_t sub = RecordOf(bytes, "SUB");
         WriteLittleEndian<4>(reinterpret_cast<uint8_t*>(&bytes[sub + 2]), 0xFFFFFF00);
       },
       RelocationError::OutsideTrack},
      {"a file behind the track",
       [&](std::string& bytes) {
         // Multiplied by 2048 this block number has 32 zero bits at the bottom, so a byte offset
         // cut to 32 bits would be 0 and seem to lie inside the track.
         const size_t file = RecordOf(bytes, "A.TXT;1");
         WriteLittleEndian<4>(reinterpret_cast<uint8_t*>(&bytes[file + 2]), 0x90000000);
       },
       RelocationError::OutsideTrack},
      {"a record longer than its folder",
       [&](std::string& bytes) {
         // The self and parent records take 34 bytes each, which leaves 32 of the 100, while the
         // record of A.TXT;1 needs 33 + 7 = 40.
         WriteLittleEndian<4>(reinterpret_cast<uint8_t*>(&bytes[root_extent + 8]), 100);
       },
       RelocationError::Inconsistent},
      {"a descriptor that is none", [&](std::string& bytes) { bytes[17 * kBlock + 1] = 'X'; },
       RelocationError::Inconsistent},
      {"a path table longer than the track",
       [&](std::string& bytes) {
         // Byte 132 of the primary descriptor is the path table's size, here a gigabyte.
         WriteLittleEndian<4>(reinterpret_cast<uint8_t*>(&bytes[16 * kBlock + 132]), 0x40000000);
       },
       RelocationError::Inconsistent},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no fault carries over into the next.
    std::string spoilt = image;
    c.spoil(spoilt);
    EXPECT_EQ(ErrorOf(spoilt), c.error) << c.what;
  }
}

}  // namespace
}  // namespace vorx::test
