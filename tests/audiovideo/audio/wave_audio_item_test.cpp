/*
 * These tests feed hand-built wave files to CWaveAudioItem and check what it accepts, what CD
 * audio it yields and which error it leaves. Wave() composes the RIFF bytes from a WaveSpec, the
 * fixture stores them in a temporary folder, and the item scans that path before its size, range
 * or samples are asked for. Refusals are judged by the error list entries added since an
 * ErrorMark. The last test reads an item through CAudioItemReadPFile instead.
 */
#include "audiovideo/audio/wave_audio_item.h"

#include <gtest/gtest.h>

#include "audiovideo/audio/audio_item_read_pfile.h"
#include "foundation/bytes/endian.h"
#include "support/errors/error_list.h"
#include "support/text/text.h"
#include "tests/audiovideo/audio/memory_audio_item.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// The defaults describe CD audio, so a case names just the field in which it differs.
struct WaveSpec {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;
  uint16_t tag = 1;
  std::string before_data;    // whole chunks between "fmt " and "data"
  // A negative value means that the true size is written.
  int64_t claimed_data = -1;  // the data chunk's size field, when it lies
};

// Writes the lowest byte first: Le(0x1234, 2) gives 34 12. Higher bits that do not fit into the
// given bytes are dropped.
std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// Written by hand, not by the engine's own layouts.
std::string Wave(const WaveSpec& spec, const std::string& data) {
  // Bytes for one frame of all channels: 2 * 16 / 8 = 4 for CD audio, 1 for mono with 8 bits.
  const uint16_t align = spec.channels * spec.bits / 8;
  const std::string format = Le(spec.tag, 2) + Le(spec.channels, 2) + Le(spec.rate, 4) +
                             Le(spec.rate * align, 4) + Le(align, 2) + Le(spec.bits, 2);
  const uint64_t claimed = spec.claimed_data < 0 ? data.size() : spec.claimed_data;
  const std::string body =
      "WAVEfmt " + Le(16, 4) + format + spec.before_data + "data" + Le(claimed, 4) + data;
  // The RIFF size covers "WAVE" and the chunks but not its own 8 bytes. It stays true even when
  // claimed_data makes the data chunk lie.
  return "RIFF" + Le(body.size(), 4) + body;
}

std::string Samples16(const std::vector<int16_t>& values) {
  std::string out;
  for (int16_t value : values) out += Le(static_cast<uint16_t>(value), 2);
  return out;
}

std::string Silence(size_t bytes) { return std::string(bytes, '\0'); }

class WaveItemTest : public ::testing::Test {
 protected:
  std::u16string File(const WaveSpec& spec, const std::string& data) {
    // The counter gives a second file in the same test its own name, track2.wav, so the first one
    // is not overwritten.
    return folder_.Write("track" + std::to_string(++count_) + ".wav", Wave(spec, data));
  }

  TempFolder folder_;
  int count_ = 0;
};

bool LatestErrorSays(std::u16string_view text) {
  return GetLatestErrorDescription(true).find(text) != std::u16string::npos;
}

// A wrong tag, rate, channel count or width leaves a WaveItemError code as the last entry, whereas
// a file that is too short is recognised by the text of its error.
TEST_F(WaveItemTest, RefusesWhatItCannotTurnIntoCdAudio) {
  struct Case {
    WaveSpec spec;
    size_t data_bytes;
    WaveItemError code;  // 0 for the 2-second refusal
  };
  // Comes to 2 * 176400 = 352800 bytes. The last case is one byte short of it, and the item after
  // the loop meets it exactly.
  const size_t two_seconds = 2 * kCdBytesPerSecond;
  for (const Case& c : {
           Case{{.tag = 3}, two_seconds, WaveItemError::NotPcm},
           Case{{.rate = 32000}, two_seconds, WaveItemError::NotAccepted},
           Case{{.rate = 48000, .channels = 1}, two_seconds, WaveItemError::NotAccepted},
           Case{{.bits = 24}, two_seconds, WaveItemError::NotAccepted},
           Case{{.rate = 48000}, two_seconds * 2, WaveItemError{0}},  // no conversion: no length
           Case{{}, two_seconds - 1, WaveItemError{0}},
       }) {
    // Taken anew in each round, so that entries of an earlier case cannot satisfy this one.
    const ErrorMark mark;
    CWaveAudioItem item(File(c.spec, Silence(c.data_bytes)));
    EXPECT_FALSE(item.ScanSource()) << c.spec.rate << " " << c.data_bytes;
    EXPECT_FALSE(item.IsValid());
    if (c.code == WaveItemError{0}) {
      EXPECT_TRUE(LatestErrorSays(u"wave file must be at least 2 seconds long"));
    } else {
      const auto entries = ERRMyList().GetEntries(mark.position());
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(entries.back().GetError(), static_cast<int32_t>(c.code)) << c.spec.rate;
    }
  }
  CWaveAudioItem exactly(File({}, Silence(two_seconds)));
  EXPECT_TRUE(exactly.ScanSource());
  // 352800 bytes in blocks of 2352 make 150.
  EXPECT_EQ(exactly.GetSizeInBlocks(), 150u);
}

// The contents are a RIFF header without chunks, a file with the wrong signature, one cut after
// its format chunk (12 + 8 + 16 = 36 bytes) and an empty one. All four must end in the same error.
TEST_F(WaveItemTest, RefusesFilesWithoutTheirChunks) {
  for (const std::string& content :
       {std::string("RIFF\4\0\0\0WAVE"), std::string("RIFX") + Wave({}, Silence(8)).substr(4),
        Wave({}, Silence(8)).substr(0, 36), std::string()}) {
    const std::u16string path = folder_.Write("broken.wav", content);
    CWaveAudioItem item(path);
    const ErrorMark mark;
    EXPECT_FALSE(item.ScanSource()) << content.size();
    const auto entries = ERRMyList().GetEntries(mark.position());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().GetError(), static_cast<int32_t>(WaveItemError::MissingChunk));
  }
  CWaveAudioItem missing(folder_.Path("missing.wav"));
  EXPECT_FALSE(missing.ScanSource());
  EXPECT_FALSE(missing.Open());
}

// The expectations here do not stop the test, so a failed read can return too few bytes. Check the
// size before indexing into the result.
std::vector<uint8_t> ReadAll(CWaveAudioItem& item) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(item.ScanSource());
  EXPECT_TRUE(ReadTrack(item, bytes, 5000));
  return bytes;
}

// Lower rates are raised by repeating frames, mono by copying the sample to both sides, and 8 bits
// by moving them to the upper byte.
TEST_F(WaveItemTest, RepeatsSamplesOfSlowerAndNarrowerFiles) {
  // Three seconds of each, so that the file is long enough.
  std::vector<int16_t> mono(3 * 22050);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = PatternSample(i, 5);
  CWaveAudioItem slow(File({.rate = 22050, .channels = 1}, Samples16(mono)));
  const std::vector<uint8_t> cd = ReadAll(slow);
  ASSERT_EQ(cd.size(), 3u * kCdBytesPerSecond);
  // Two CD frames come from one source sample, so frame 12345 must hold mono[6172] on both sides.
  // The last frame checks that the end is not cut.
  for (size_t frame : {size_t{0}, size_t{1}, size_t{12345}, mono.size() * 2 - 1}) {
    EXPECT_EQ(SampleOf(cd, frame * 2), mono[frame / 2]) << frame;
    EXPECT_EQ(SampleOf(cd, frame * 2 + 1), mono[frame / 2]) << frame;
  }

  std::string bytes(3 * 11025, '\0');
  // As 37 is odd, the bytes run through all 256 values before they repeat.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37);
  CWaveAudioItem narrow(File({.rate = 11025, .channels = 1, .bits = 8}, bytes));
  const std::vector<uint8_t> widened = ReadAll(narrow);
  // Four times the rate, twice the channels and twice the width make 16.
  ASSERT_EQ(widened.size(), bytes.size() * 16);
  // Frames 0 and 3 share the first source byte, and frame 4 is the first to use the second.
  for (size_t frame : {size_t{0}, size_t{3}, size_t{4}, size_t{40000}}) {
    const auto source = static_cast<uint8_t>(bytes[frame / 4]);
    // 8-bit samples are unsigned with their middle at 0x80. Flipping the top bit makes them
    // signed: 0x25 becomes 0xA5, and shifted up it is -23296.
    EXPECT_EQ(SampleOf(widened, frame * 2), static_cast<int16_t>((source ^ 0x80) << 8)) << frame;
  }
}

TEST_F(WaveItemTest, ReadsCdAudioAsItIsPastOtherChunksAndWithinTheFile) {
  const std::string audio = Samples16(std::vector<int16_t>(3 * 44100 * 2, 0x1234));
  const std::string list = "LIST" + Le(3, 4) + "abc" + '\0';  // an odd size is padded
  // The claimed size reaches far beyond the file, so the item has to stop where the file ends.
  CWaveAudioItem item(File({.before_data = list, .claimed_data = 0x7FFFFFFF}, audio));
  const std::vector<uint8_t> cd = ReadAll(item);
  EXPECT_EQ(cd, std::vector<uint8_t>(audio.begin(), audio.end()));

  TrackProperties track;
  // Fifteen characters go in and the first twelve are kept.
  item.SetISRC("DEA123456789XYZ");
  EXPECT_EQ(item.GetISRC(), "DEA123456789");
  ASSERT_TRUE(item.GetTrackInfo(track));
  EXPECT_EQ(std::string(track.isrc.begin(), track.isrc.end()), "DEA123456789");
  EXPECT_EQ(track.index_blocks[0], 150u);
  EXPECT_EQ(track.index_blocks[1], 300u);  // 3 seconds, raised to 4
}

TEST_F(WaveItemTest, CutsAnEarlierRangeToTheFile) {
  CWaveAudioItem item(File({}, Silence(3 * kCdBytesPerSecond)));
  ASSERT_TRUE(item.ScanSource());
  // The first file has 225 frames, so this range fits until the shorter file is bound.
  ASSERT_TRUE(item.SetRange(CRational::FromFrames(1), CRational::FromFrames(200)));
  // 357504 bytes are 152 frames. The new scan pulls the end from 200 back to 152 and leaves the
  // start alone.
  item.BindFile(File({}, Silence(2 * kCdBytesPerSecond + 4704)));
  ASSERT_TRUE(item.ScanSource());
  EXPECT_EQ(ToCdFrames(item.GetRangeEnd()), 152);
  EXPECT_EQ(ToCdFrames(item.GetRangeStart()), 1);
  EXPECT_EQ(item.GetTitle(), u"track2");
  EXPECT_EQ(item.GetDisplayName(), u"track2.wav");
}

TEST_F(WaveItemTest, ReadsAsAFileFromAnyByte) {
  std::vector<int16_t> values(3 * 44100 * 2);
  for (size_t i = 0; i < values.size(); ++i) values[i] = PatternSample(i, 9);
  // The reader takes ownership through owns_item, so the test must not delete the item.
  auto* item = new CWaveAudioItem(File({}, Samples16(values)));
  CAudioItemReadPFile file(u"track", item, /*owns_item=*/true);
  ASSERT_EQ(file.GetError(), kFileOk);
  uint64_t size = 0;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 3u * kCdBytesPerSecond);
  // Byte 4000 lies inside a 2352-byte block. At two bytes a sample it is where values[2000]
  // begins.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 4000), kFileOk);
  std::vector<uint8_t> bytes(8);
  uint32_t read = 0;
  ASSERT_EQ(file.Read(bytes.data(), 8, &read), kFileOk);
  EXPECT_EQ(read, 8u);
  EXPECT_EQ(SampleOf(bytes, 0), values[2000]);
  // A seek relative to the current position is refused.
  EXPECT_EQ(file.Seek(SeekOrigin::Current, 4), kFileFailed);
}

}  // namespace
}  // namespace vorx::test
