// Images written here by hand, byte by byte, so that the reader cannot share a mistake with the
// engine's writer.
#include "imagecopy/image/image_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/files/mem_pfile.h"
#include "imagecopy/image/image_errors.h"
#include "imagecopy/image/image_info.h"
#include "imagecopy/image/image_track_layout.h"
#include "support/errors/error_list.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

class Bytes {
 public:
  Bytes& U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  Bytes& Be16(uint16_t value) { return U8(value >> 8).U8(value & 0xFF); }
  Bytes& Be32(uint32_t value) { return Be16(value >> 16).Be16(value & 0xFFFF); }
  Bytes& Be64(uint64_t value) { return Be32(value >> 32).Be32(value & 0xFFFFFFFF); }
  Bytes& Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  Bytes& Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  Bytes& Chunk(std::string_view id, const Bytes& body) {
    return Text(id).Be32(static_cast<uint32_t>(body.size())).Append(body);
  }
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A file of any size that is zero outside the pieces given.
class SparseFile final : public PFile {
 public:
  SparseFile(uint64_t size, std::u16string name) : size_(size), name_(std::move(name)) {}
  void Put(uint64_t at, const std::vector<uint8_t>& bytes) { pieces_[at] = bytes; }

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return 1; }
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
    ++reads_;
    const uint64_t end = std::min(size_, position_ + count);
    auto* out = static_cast<uint8_t*>(buffer);
    std::fill(out, out + count, 0);
    for (const auto& [at, bytes] : pieces_) {
      for (uint64_t i = std::max(at, position_); i < std::min(end, at + bytes.size()); ++i) {
        out[i - position_] = bytes[i - at];
      }
    }
    *read = static_cast<uint32_t>(end > position_ ? end - position_ : 0);
    position_ = std::max(position_, end);
    return kFileOk;
  }
  FileError GetError() override { return kFileOk; }
  FileError GetPosition(uint64_t* position) override {
    *position = position_;
    return kFileOk;
  }
  FileError Seek(SeekOrigin origin, int64_t offset) override {
    if (origin != SeekOrigin::Start || offset < 0 || static_cast<uint64_t>(offset) > size_) {
      return 1;
    }
    position_ = static_cast<uint64_t>(offset);
    return kFileOk;
  }
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return name_.c_str(); }
  FileError GetSize(uint64_t* size) override {
    *size = size_;
    return kFileOk;
  }
  FileError SetEnd() override { return 1; }
  FileError Delete() override { return 1; }

  size_t reads() const { return reads_; }

 private:
  size_t reads_ = 0;
  uint64_t size_;
  std::u16string name_;
  uint64_t position_ = 0;
  std::map<uint64_t, std::vector<uint8_t>> pieces_;
};

constexpr uint32_t kAudioBlock = 2352;
constexpr uint32_t kDataBlock = 2048;
constexpr uint8_t kAudioMode = 7;  // TRM_AUDIO_NOPRE
constexpr uint8_t kMode1 = 0;      // TRM_DATA_MODE1

// A cue line of the old form, its time in BCD.
Bytes OldCueLine(uint8_t track, uint8_t index, uint8_t minute, uint8_t second, uint8_t frame) {
  return Bytes().U8(0x01).U8(track).U8(index).U8(0).U8(0).U8(minute).U8(second).U8(frame);
}

Bytes CueLine(uint8_t control, uint8_t track, uint8_t index, uint8_t state, int32_t address) {
  return Bytes().U8(control).U8(track).U8(index).U8(state).Be32(static_cast<uint32_t>(address));
}

Bytes DaoHeader(uint32_t size, uint8_t first, uint8_t last, uint8_t finalized) {
  return Bytes().Be32(size).Text("0123456789012").U8(0).U8(0x00).U8(finalized).U8(first).U8(last);
}

Bytes DaoiTrack(uint8_t mode, uint16_t block, uint32_t index0, uint32_t index1, uint32_t end) {
  return Bytes()
      .Text("USABC0000001")
      .Be16(block)
      .U8(mode)
      .U8(0)
      .U8(0)
      .U8(1)
      .Be32(index0)
      .Be32(index1)
      .Be32(end);
}

Bytes DaoxTrack(uint8_t mode, uint16_t block, uint64_t index0, uint64_t index1, uint64_t end) {
  return Bytes()
      .Text("USABC0000002")
      .Be16(block)
      .U8(mode)
      .U8(0)
      .U8(0)
      .U8(1)
      .Be64(index0)
      .Be64(index1)
      .Be64(end);
}

Bytes Word(uint32_t value) { return Bytes().Be32(value); }

Bytes Etn2(uint64_t offset, uint64_t length, uint16_t mode, uint32_t start, uint32_t state,
           uint32_t blocks) {
  return Bytes().Be64(offset).Be64(length).Be16(0).Be16(mode).Be32(start).Be32(state).Be32(blocks);
}

std::optional<ImageContents> Read(const Bytes& bytes, std::u16string name = u"disc.vrn") {
  SparseFile file(bytes.size(), std::move(name));
  file.Put(0, bytes.bytes());
  return ReadImageFile(&file);
}

// The file: track data, then the chunks, "END!" and a new footer.
Bytes NewImage(const Bytes& data, const Bytes& chunks) {
  Bytes image = Bytes().Append(data).Append(chunks).Chunk("END!", {});
  return image.Text("VOR5").Be64(data.size());
}

int32_t Start(const ImageContents& image, int32_t track, int32_t index) {
  return GetImageTrackStart(image, track, index).value_or(INT32_MIN);
}

TEST(ImageReader, OldFormHoldsASessionAtOnceAndOneTrackAtOnce) {
  // Two audio tracks written at once, the first with two blocks of pre-gap in the file, then a
  // data track of 300 blocks written track at once.
  const uint32_t data_track = 10 * kAudioBlock;
  Bytes data = Bytes().Zeros(data_track + 300 * kDataBlock);
  const Bytes cues = Bytes()
                         .Append(OldCueLine(0x01, 0x00, 0x00, 0x01, 0x73))  // -2
                         .Append(OldCueLine(0x01, 0x01, 0x00, 0x02, 0x00))  // 0
                         .Append(OldCueLine(0x02, 0x01, 0x00, 0x02, 0x04))  // 4
                         .Append(OldCueLine(0xAA, 0x01, 0x00, 0x02, 0x08));
  const Bytes dao =
      DaoHeader(82, 1, 2, 0)
          .Append(DaoiTrack(kAudioMode, kAudioBlock, 0, 2 * kAudioBlock, 6 * kAudioBlock))
          .Append(DaoiTrack(kAudioMode, kAudioBlock, 6 * kAudioBlock, 6 * kAudioBlock, data_track));
  const Bytes tinf = Bytes().Be32(data_track).Be32(300 * kDataBlock).Be16(0).Be16(kMode1);
  Bytes image = Bytes()
                    .Append(data)
                    .Chunk("CUES", cues)
                    .Chunk("DAOI", dao)
                    .Chunk("SINF", Word(2))
                    .Chunk("TINF", tinf)
                    .Chunk("SINF", Word(1))
                    .Chunk("END!", {});
  image.Text("VORX").Be32(static_cast<uint32_t>(data.size()));

  const std::optional<ImageContents> read = Read(image);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 3u);
  EXPECT_EQ(read->sessions, (std::vector<uint32_t>{2, 1}));
  const TrackProperties& first = read->tracks[0].properties;
  EXPECT_EQ(first.track_number, 1);
  EXPECT_EQ(first.mode, TRM_AUDIO_NOPRE);
  EXPECT_EQ(first.block_size, kAudioBlock);
  EXPECT_TRUE(first.delivers_pregap);
  EXPECT_EQ(first.index_blocks[1], 4u);
  EXPECT_EQ(first.last_index, 1);
  EXPECT_EQ(std::string(first.isrc.data(), 12), "USABC0000001");
  EXPECT_EQ(read->tracks[0].data_begin, 0u);
  EXPECT_EQ(read->tracks[0].record.file_offset, 2u * kAudioBlock);
  EXPECT_EQ(read->tracks[1].properties.index_blocks[0], 0u);
  EXPECT_EQ(read->tracks[1].properties.index_blocks[1], 4u);
  const TrackProperties& third = read->tracks[2].properties;
  EXPECT_EQ(third.track_number, 3);
  EXPECT_EQ(third.control, 4);
  EXPECT_EQ(third.index_blocks[0], 150u);
  EXPECT_EQ(third.index_blocks[1], 300u);
  EXPECT_EQ(read->tracks[2].data_begin, data_track);

  EXPECT_EQ(Start(*read, 1, 0), -150);
  EXPECT_EQ(Start(*read, 1, 1), 0);
  EXPECT_EQ(Start(*read, 2, 1), 4);
  EXPECT_EQ(Start(*read, 3, 1), 158);
  EXPECT_EQ(std::string(read->catalog_number.data(), 13), "0123456789012");
  EXPECT_TRUE(read->finalize);  // audio closes the disc whatever the description says
  EXPECT_TRUE(read->dao_layout);
  EXPECT_EQ(GetSessionKind(*read, 0), DISC_TOC_TYPE::CdRom);
}

TEST(ImageReader, NewFormHoldsTwoSessionsAndTheDiscWideChunks) {
  // A mode 1 track and an audio track written at once; then a data track written track at once
  // into a session left open.
  const uint64_t audio_at = 300 * kDataBlock;
  const uint64_t second_session_at = audio_at + 400 * kAudioBlock;
  const Bytes data = Bytes().Zeros(second_session_at + 500 * kDataBlock);
  const Bytes cues = Bytes()
                         .Append(CueLine(0x41, 0x01, 0x00, 0, -150))
                         .Append(CueLine(0x41, 0x01, 0x01, 0, 0))
                         .Append(CueLine(0x01, 0x02, 0x00, 0, 300))
                         .Append(CueLine(0x01, 0x02, 0x01, 0, 450))
                         .Append(CueLine(0x01, 0xAA, 0x01, 0, 850));
  const Bytes dao =
      DaoHeader(22 + 2 * 42, 1, 2, 0)
          .Append(DaoxTrack(kMode1, kDataBlock, 0, 0, audio_at))
          .Append(DaoxTrack(kAudioMode, kAudioBlock, audio_at, audio_at, second_session_at));
  const Bytes chunks =
      Bytes()
          .Chunk("CUEX", cues)
          .Chunk("DAOX", dao)
          .Chunk("SINF", Word(2))
          .Chunk("ETN2", Etn2(second_session_at, 500 * kDataBlock, kMode1, 12000, 2, 0))
          .Chunk("SINF", Word(1))
          .Chunk("DINF", Word(1))
          .Chunk("CDTX", Bytes().Zeros(36))
          .Chunk("HFSI", Bytes().U8(2).U8(0).U8(0).U8(0).Text("HFS!"))
          .Chunk("LBRK", Word(0).Append(Word(7)))  // its surplus is skipped
          .Chunk("MTYP", Word(0x1000))
          .Chunk("ZZZZ", Bytes().Zeros(5));

  const std::optional<ImageContents> read = Read(NewImage(data, chunks));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 3u);
  EXPECT_EQ(read->sessions, (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(read->tracks[0].properties.control, 4);
  EXPECT_EQ(read->tracks[0].properties.index_blocks[0], 150u);
  EXPECT_EQ(read->tracks[0].properties.index_blocks[1], 300u);
  EXPECT_EQ(read->tracks[1].properties.index_blocks[0], 150u);
  EXPECT_EQ(read->tracks[1].properties.index_blocks[1], 400u);
  EXPECT_EQ(read->tracks[2].properties.index_blocks[1], 500u);
  EXPECT_EQ(Start(*read, 2, 1), 450);
  EXPECT_EQ(Start(*read, 3, 1), 1000);
  EXPECT_EQ(read->tracks[2].hfs_data, (std::vector<uint8_t>{'H', 'F', 'S', '!'}));
  EXPECT_EQ(read->cd_text.size(), 36u);
  EXPECT_EQ(read->recorded_medium, 0x1000u);
  EXPECT_FALSE(read->medium.is_mask);
  EXPECT_EQ(read->last_session, LastSessionState::Open);
  EXPECT_EQ(GetImageSessionLength(*read, 0), 150 + 300 + 150 + 400);
  EXPECT_EQ(GetImageTotalBlocks(*read), 1000 + 11400 + 650);

  const std::unique_ptr<CTrackInfo> disc = CreateImageTrackInfo(*read);
  EXPECT_EQ(disc->GetSessionCount(), 2);
  EXPECT_EQ(disc->GetTrackCount(), 3);
  EXPECT_EQ(disc->GetTrackSession(2), 2);
  EXPECT_EQ(disc->GetTrackStart(2), 12000);
  EXPECT_EQ(disc->GetFirstTrackOfSession(2), 3);
  EXPECT_TRUE(disc->IsDataTrack(0));
  EXPECT_TRUE(disc->IsAudioTrack(1));

  // Such a disc lays out as the image that it came from.
  const std::optional<ImageContents> again = LayoutOfDisc(*disc);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sessions, read->sessions);
  EXPECT_EQ(GetImageSessionLength(*again, 0), GetImageSessionLength(*read, 0));
  EXPECT_EQ(GetImageTotalBlocks(*again), GetImageTotalBlocks(*read));
  EXPECT_FALSE(LayoutOfDisc(*CreateImageTrackInfo(ImageContents{})));
}

TEST(ImageReader, ReadsTracksAboveFourGibibytes) {
  constexpr uint64_t kTrackAt = uint64_t{1} << 32;
  constexpr uint64_t kLength = 1000 * kDataBlock;
  const uint64_t first_chunk = kTrackAt + kLength;
  const Bytes chunks = Bytes()
                           .Chunk("ETN2", Etn2(kTrackAt, kLength, kMode1, 0, 0, 0))
                           .Chunk("SINF", Word(1))
                           .Chunk("END!", {});
  Bytes tail = Bytes().Append(chunks).Text("VOR5").Be64(first_chunk);
  SparseFile file(first_chunk + tail.size(), u"big.vrn");
  file.Put(first_chunk, tail.bytes());

  const std::optional<ImageContents> read = ReadImageFile(&file);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 1u);
  EXPECT_EQ(read->tracks[0].data_begin, kTrackAt);
  EXPECT_EQ(read->tracks[0].data_end, first_chunk);
  EXPECT_EQ(read->tracks[0].properties.index_blocks[1], 1000u);
}

// The table of contents costs one read for each chunk, however many tracks its chunks hold.
TEST(ImageReader, ReadsTheTableOfContentsOfOneTrackAndOf99AsFast) {
  const auto reads_for = [](uint32_t tracks) {
    Bytes list;
    for (uint32_t i = 0; i < tracks; ++i) {
      list.Append(Etn2(uint64_t{i} * 300 * kDataBlock, 300 * kDataBlock, kMode1, i * 450, 0, 0));
    }
    const Bytes chunks = Bytes().Chunk("ETN2", list).Chunk("SINF", Word(tracks)).Chunk("END!", {});
    const uint64_t data = uint64_t{tracks} * 300 * kDataBlock;
    const Bytes tail = Bytes().Append(chunks).Text("VOR5").Be64(data);
    SparseFile file(data + tail.size(), u"disc.vrn");
    file.Put(data, tail.bytes());
    const std::optional<ImageContents> read = ReadImageFile(&file);
    EXPECT_EQ(read ? read->tracks.size() : 0u, tracks);
    return file.reads();
  };
  EXPECT_EQ(reads_for(1), reads_for(99));
}

TEST(ImageReader, TakesAFileWithoutFooterAsOneTrackUnlessItIsNamedAsAnImage) {
  const Bytes plain = Bytes().Zeros(3000);
  const std::optional<ImageContents> iso = Read(plain, u"disc.iso");
  ASSERT_TRUE(iso);
  EXPECT_TRUE(iso->plain);
  ASSERT_EQ(iso->tracks.size(), 1u);
  EXPECT_EQ(iso->tracks[0].DataLength(), 3000u);
  EXPECT_EQ(uint32_t{iso->tracks[0].record.track_mode}, uint32_t{TRM_ILLEGAL_MODE});
  EXPECT_TRUE(iso->sessions.empty());

  const ErrorMark mark;
  EXPECT_FALSE(Read(plain, u"disc.VRN"));
  EXPECT_FALSE(mark.HasNewEntries());
}

TEST(ImageReader, SettlesOpenLengthsFromTheNextStart) {
  const Bytes data = Bytes().Zeros(2000 * kDataBlock);
  // The first track is reserved and starts at block 200; the next one starts at block 1000.
  const Bytes list = Bytes()
                         .Append(Etn2(0, 0, kMode1, 200, 1, 0))
                         .Append(Etn2(800 * kDataBlock, 0, kMode1, 1000, 1, 100));
  const std::optional<ImageContents> read =
      Read(NewImage(data, Bytes().Chunk("ETN2", list).Chunk("SINF", Word(2))));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tracks[0].DataLength(), 800u * kDataBlock);
  EXPECT_EQ(read->tracks[1].DataLength(), 100u * kDataBlock);
}

struct Corruption {
  const char* name;
  Bytes chunks;
  ImageReadError code;
};

TEST(ImageReader, RefusesCorruptDescriptions) {
  const Bytes one_cue = CueLine(0x01, 0x01, 0x01, 0, 0).Append(CueLine(0x01, 0xAA, 0x01, 0, 10));
  const Bytes dao = DaoHeader(64, 1, 1, 0).Append(DaoxTrack(kAudioMode, kAudioBlock, 0, 0, 100));
  const Corruption cases[] = {
      {"DAOX shorter than its tracks",
       Bytes().Chunk("CUEX", one_cue).Chunk("DAOX", DaoHeader(0, 1, 3, 0).Zeros(125)),
       ImageReadError::Layout},
      {"chunk beyond the file", Bytes().Text("ZZZZ").Be32(0x7FFFFFFF), ImageReadError::File},
      {"open length without block count", Bytes().Chunk("ETN2", Etn2(0, 0, kMode1, 0, 1, 0)),
       ImageReadError::OpenLength},
      {"index of 165",
       Bytes()
           .Chunk("CUEX", CueLine(0x01, 0x01, 0xFF, 0, 0).Append(CueLine(0x01, 0xAA, 0x01, 0, 10)))
           .Chunk("DAOX", dao),
       ImageReadError::Items},
      {"track beyond the file", Bytes().Chunk("ETN2", Etn2(0, 1 << 20, kMode1, 0, 0, 0)),
       ImageReadError::Layout},
      {"reversed positions",
       Bytes()
           .Chunk("CUEX", one_cue)
           .Chunk("DAOX",
                  DaoHeader(64, 1, 1, 0).Append(DaoxTrack(kAudioMode, kAudioBlock, 50, 0, 100))),
       ImageReadError::Items},
      {"illegal mode", Bytes().Chunk("ETN2", Etn2(0, 2048, 18, 0, 0, 0)), ImageReadError::Layout},
      {"open length of illegal mode",
       Bytes().Chunk("ETN2", Etn2(0, 0, kMode1, 0, 1, 0).Append(Etn2(0, 2048, 99, 1, 0, 0))),
       ImageReadError::Layout},
      {"short HFSI", Bytes().Chunk("HFSI", Bytes().U8(1)), ImageReadError::Layout},
      {"no track", Bytes().Chunk("SINF", Word(0)), ImageReadError::Layout},
  };
  for (const Corruption& corruption : cases) {
    SCOPED_TRACE(corruption.name);
    ERRClearErrors();
    EXPECT_FALSE(Read(NewImage(Bytes().Zeros(4096), corruption.chunks)));
    const std::vector<CErrorClone> entries = ERRGetAllErrors();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].GetTypeName(), u"IMAGECOMP");
    EXPECT_EQ(entries[0].GetError(), static_cast<int32_t>(corruption.code));
    EXPECT_TRUE(entries[0].Fatal());
  }
}

TEST(ImageLayout, CountsPregapsSessionsAndTransitions) {
  // One mode 1 track of 307200 bytes written track at once.
  const Bytes data = Bytes().Zeros(307200);
  const Bytes list = Bytes().Be32(0).Be32(307200).Be16(0).Be16(kMode1);
  const std::optional<ImageContents> read = Read(NewImage(data, Bytes().Chunk("TINF", list)));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tracks[0].properties.block_size, kDataBlock);
  EXPECT_EQ(read->tracks[0].properties.index_blocks[0], 150u);
  EXPECT_EQ(read->tracks[0].properties.index_blocks[1], 150u);
  EXPECT_EQ(Start(*read, 1, 1), 0);
  EXPECT_FALSE(GetImageTrackStart(*read, 1, 100));
  EXPECT_EQ(GetImageSessionLength(*read, 0), 450);  // a track counts at least 300 blocks

  ImageContents three = *read;
  three.tracks = {read->tracks[0], read->tracks[0], read->tracks[0]};
  for (ImageTrack& track : three.tracks) track.properties.index_blocks = {0, 1000};
  three.sessions = {1, 1, 1};
  EXPECT_EQ(GetImageTotalBlocks(three), 3000 + 11400 + 6900);

  EXPECT_EQ(GetTransitionPregap(TRM_AUDIO_PRE, TRM_DATA_MODE1), 225);
  EXPECT_EQ(GetTransitionPregap(TRM_DATA_MODE1, TRM_AUDIO_NOPRE), 150);
  EXPECT_EQ(GetTransitionPregap(TRM_DATA_MODE2_2336, TRM_DATA_MODE2_FORM1_SUB), 150);
  EXPECT_FALSE(GetTransitionPregap(TRM_DATA_RAW_MODE1, TRM_DATA_MODE1));
}

TEST(ImageInfo, TakesIsoImagesOfWholeBlocksAsOneDataTrack) {
  const TempFolder folder;
  struct Case {
    const char* name;
    size_t size;
    bool data_at_end;
    std::optional<uint32_t> blocks;  // none: refused
    uint32_t block_size;
  };
  const Case cases[] = {
      {"raw.iso", 2352 * 1000, false, 1000, 2352},
      {"raw-with-data.iso", 2352 * 1000, true, 1150, 2352},
      {"cooked.iso", 2048 * 1000, false, 1000, 2048},
      {"odd.iso", 2048 * 1000 + 1, false, std::nullopt, 0},
      {"cooked.img", 2048 * 1000, false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, '\0');
    if (c.data_at_end) bytes.back() = 1;
    const std::u16string path = folder.Write(c.name, bytes);
    ERRClearErrors();
    const TrackedPtr<VORX_DISC_INFO> info = DescribeDiscImage(path);
    EXPECT_TRUE(ERRGetAllErrors().empty());
    ASSERT_EQ(info != nullptr, c.blocks.has_value());
    if (!info) continue;
    ASSERT_EQ(info->track_count, 1u);
    EXPECT_EQ(info->tracks[0].number, 1u);
    EXPECT_EQ(info->tracks[0].session, 1u);
    EXPECT_EQ(info->tracks[0].type, VORX_TRACK_DATA);
    EXPECT_EQ(info->tracks[0].block_count, *c.blocks);
    EXPECT_EQ(info->tracks[0].block_size, c.block_size);
    EXPECT_EQ(info->kind, VORX_DISC_READ_ONLY);
  }
}

TEST(ImageInfo, DescribesAnImageOfTheEnginesFormatTrackByTrack) {
  const TempFolder folder;
  const Bytes data = Bytes().Zeros(300 * kDataBlock + 400 * kAudioBlock);
  const Bytes list = Bytes()
                         .Append(Etn2(0, 300 * kDataBlock, kMode1, 0, 0, 0))
                         .Append(Etn2(300 * kDataBlock, 400 * kAudioBlock, kAudioMode, 450, 0, 0));
  const Bytes image = NewImage(data, Bytes().Chunk("ETN2", list));
  const std::u16string path =
      folder.Write("disc.vrn", std::string(image.bytes().begin(), image.bytes().end()));
  const TrackedPtr<VORX_DISC_INFO> info = DescribeDiscImage(path);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->track_count, 2u);
  EXPECT_EQ(info->tracks[1].number, 2u);
  EXPECT_EQ(info->tracks[1].type, VORX_TRACK_AUDIO);
  EXPECT_EQ(info->tracks[1].start_block, 450u);
  EXPECT_EQ(info->tracks[1].block_count, 400u);
  EXPECT_EQ(info->tracks[1].block_size, kAudioBlock);
  EXPECT_FALSE(IsImageMediumSwitchable(path));
}

TEST(ImageErrors, TellTheirCodesAndDumpADescription) {
  const CImgCompError read_error(u"ImgComp", 1, -3);
  EXPECT_TRUE(read_error.Fatal());
  EXPECT_EQ(read_error.GetErrorIcon(), ErrorKind::Error);
  const CImgCompError unknown(u"ImgComp", 1, 5);
  EXPECT_FALSE(unknown.Fatal());
  EXPECT_EQ(unknown.GetErrorIcon(), ErrorKind::None);

  // A track list whose size names no whole entry beyond the first, and a DAOX whose track numbers
  // name more tracks than it holds: the dump stays inside each chunk.
  const Bytes description =
      Bytes()
          .Chunk("CUEX", CueLine(0x41, 0x01, 0x01, 0x04, 4500))
          .Chunk("DAOX", DaoHeader(64, 1, 9, 1).Append(DaoxTrack(kMode1, kDataBlock, 0, 0, 99)))
          .Chunk("TINF", Bytes().Be32(0).Be32(2048).Be16(0).Be16(kMode1).Zeros(5))
          .Chunk("LBRK", Word(2086912));
  const CImageGenError entry(u"ImgGen", 1, CImageGenError::kDescribed, {}, description.bytes(),
                             /*written_at_once=*/true, u"disc.vrn");
  const CVorxError::Lines lines = entry.Describe({.detail = true});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"Image was written as DAO.");
  const auto has = [&lines](std::u16string_view text) {
    return std::ranges::find(lines, text) != lines.end();
  };
  EXPECT_TRUE(has(u" First/Last Track =  1 /  9"));
  EXPECT_TRUE(has(u"     Index0FilePos = 0, Index1FilePos = 0, NextTrackFilePos = 99"));
  EXPECT_TRUE(
      has(u"   0: Ctrl=0x41 Trk=  1 (0x01) Index=01 Start=01:00.00 (     4500) RecDep=0x04"
          u" [open track]"));
  EXPECT_TRUE(
      has(u" 1: Start=00:00.00 (        0) Length=2048 DataMode=0x0000 "
          u"TrackMode=TRM_DATA_MODE1"));
  EXPECT_TRUE(has(u"LBRK: Last LBA on layer 0 =  2086912 / 0x1FD800 / 4076MB"));
  EXPECT_TRUE(has(u"Image file name: <disc.vrn>"));
  EXPECT_EQ(std::ranges::count(lines, u"     Blocksize = 2048"), 1);
  EXPECT_TRUE(entry.Describe({.detail = false}).empty());
  EXPECT_EQ(entry.GetErrorIcon(), ErrorKind::None);
}

}  // namespace
}  // namespace vorx::test
