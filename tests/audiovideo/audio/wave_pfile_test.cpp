/*
 * The tests cover the way from CD audio to smaller wave formats, first the sample arithmetic alone
 * and then the file writer that applies it. CdFrames() builds the stereo 16-bit input for both.
 * The writer takes CD bytes in pieces of any length and its header is read back only after
 * Close(), when the lengths have been filled in. Failures are expected as result codes from
 * GetError(), Write() or Close().
 */
#include "audiovideo/audio/wave_pfile.h"

#include <gtest/gtest.h>

#include "audiovideo/audio/sample_conversion.h"
#include "foundation/bytes/endian.h"
#include "support/text/text.h"
#include "tests/audiovideo/audio/memory_audio_item.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

std::vector<uint8_t> CdFrames(const std::vector<std::pair<int16_t, int16_t>>& frames) {
  std::vector<uint8_t> bytes(frames.size() * 4);
  for (size_t i = 0; i < frames.size(); ++i) {
    WriteLittleEndian16(&bytes[i * 4], static_cast<uint16_t>(frames[i].first));
    WriteLittleEndian16(&bytes[i * 4 + 2], static_cast<uint16_t>(frames[i].second));
  }
  return bytes;
}

// Narrowing keeps the upper byte and rounds down, so -1 gives 0x7F and not the middle. Widening
// fills the lower byte with zero, which is why 0xFF reaches 32512 and not 32767.
TEST(SampleConversion, WidensAndNarrowsAroundTheMiddle) {
  EXPECT_EQ(WidenSample(0x00), -32768);
  EXPECT_EQ(WidenSample(0x80), 0);
  EXPECT_EQ(WidenSample(0xFF), 32512);
  EXPECT_EQ(NarrowSample(-1), 0x7F);
  EXPECT_EQ(NarrowSample(0), 0x80);
  EXPECT_EQ(NarrowSample(32767), 0xFF);
}

// For mono the mean runs over both sides of all frames in the group. Eight samples of -32768 add
// up to -262144, so the sum needs more than 16 bits.
TEST(SampleConversion, ReducesGroupsOfFramesToTheirMeans) {
  struct Case {
    std::vector<std::pair<int16_t, int16_t>> frames;
    int32_t channels, rate, bits;
    std::vector<uint8_t> expected;
  };
  const auto le16 = [](int16_t value) {
    return std::vector<uint8_t>{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  };
  for (const Case& c : {
           Case{{{-32768, -32768}, {-32768, -32768}, {-32768, -32768}, {-32768, -32768}},
                1,
                11025,
                16,
                le16(-32768)},
           Case{
               {{1000, -1000}, {1000, -1000}, {1000, -1000}, {1000, -1000}}, 1, 11025, 16, le16(0)},
           Case{{{100, 300}, {300, 500}}, 2, 22050, 8, {0x80, 0x81}},  // 200 and 400 narrowed
           Case{{{7, 8}}, 2, 44100, 16, {7, 0, 8, 0}},
       }) {
    const std::vector<uint8_t> cd = CdFrames(c.frames);
    // 0xEE occurs in none of the expected results, so a byte that was counted but not written
    // shows up.
    std::vector<uint8_t> out(c.expected.size() + 4, 0xEE);
    uint64_t bytes = 0;
    uint32_t unit = 0;
    ReduceCdAudio(cd.data(), static_cast<uint32_t>(c.frames.size()), c.channels, c.rate, c.bits,
                  out.data(), &bytes, &unit);
    EXPECT_EQ(bytes, c.expected.size()) << c.rate;
    out.resize(bytes);
    EXPECT_EQ(out, c.expected) << c.rate << " " << c.channels << " " << c.bits;
  }
  // Both start at 1 to prove that an unsupported rate sets them to zero. The null buffers must not
  // be touched in that case.
  uint64_t bytes = 1;
  uint32_t unit = 1;
  ReduceCdAudio(nullptr, 100, 2, 48000, 16, nullptr, &bytes, &unit);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(unit, 0u);
}

// The factor is the growth to CD audio: 44100 / 22050 * 4 / 2 = 4 for the first format and 4 * 4 =
// 16 for the second. A format without a conversion gives null.
TEST(SampleConversion, KnowsTheSizeFactorOfEachWaveFormat) {
  EXPECT_EQ(FindReplication(22050, 2, 1)->size_factor, 4u);
  EXPECT_EQ(FindReplication(11025, 1, 1)->size_factor, 16u);
  EXPECT_EQ(FindReplication(44100, 4, 2)->size_factor, 1u);
  EXPECT_EQ(FindReplication(48000, 4, 2), nullptr);
  EXPECT_EQ(FindReplication(44100, 3, 1), nullptr);
}

// Does not check the bounds, so the caller must make sure that four bytes follow.
uint32_t Le32At(const std::string& bytes, size_t at) {
  return ReadLittleEndian32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

TEST(WavePFile, WritesCdAudioUnchangedAndPatchesTheLengths) {
  TempFolder folder;
  CWavePFile file(folder.Path("cd.wav"), 44100, 2, 16);
  const std::string data(100, '\x5A');
  uint32_t written = 0;
  ASSERT_EQ(file.Write(data.data(), 100, &written), kFileOk);
  EXPECT_EQ(written, 100u);
  ASSERT_EQ(file.Close(), kFileOk);
  const std::string bytes = folder.Read("cd.wav");
  // A header of 44 bytes and 100 of data. The RIFF length leaves out its first 8 bytes, hence 136.
  ASSERT_EQ(bytes.size(), 144u);
  EXPECT_EQ(Le32At(bytes, 4), 136u);
  EXPECT_EQ(Le32At(bytes, 40), 100u);
  EXPECT_EQ(bytes.substr(44), data);
}

// At half the rate, two CD frames of 4 bytes become one output frame.
TEST(WavePFile, KeepsWhatDoesNotFillAFrameForTheNextWrite) {
  TempFolder folder;
  CWavePFile file(folder.Path("slow.wav"), 22050, 2, 16);
  const std::vector<uint8_t> cd = CdFrames({{10, 20}, {30, 40}, {50, 60}});
  uint32_t written = 0;
  ASSERT_EQ(file.Write(cd.data(), 10, &written), kFileOk);  // one unit of 8, and 2 left over
  // The count tells how many input bytes were taken, including the 2 that are held back, and not
  // the 4 that reached the file.
  EXPECT_EQ(written, 10u);
  uint64_t position = 0;
  ASSERT_EQ(file.GetPosition(&position), kFileOk);
  EXPECT_EQ(position, 44u + 4);
  ASSERT_EQ(file.Write(cd.data() + 10, 2, &written), kFileOk);  // completes nothing yet
  ASSERT_EQ(file.Close(), kFileOk);
  const std::string bytes = folder.Read("slow.wav");
  // The means are (10 + 30) / 2 and (20 + 40) / 2. The third frame has no partner and does not
  // appear in the file.
  EXPECT_EQ(bytes.substr(44), std::string("\x14\0\x1E\0", 4));  // 20 and 30
}

TEST(WavePFile, RefusesFormatsItCannotWrite) {
  TempFolder folder;
  for (auto [channels, bits] : {std::pair{3, 16}, std::pair{2, 24}, std::pair{0, 16}}) {
    CWavePFile file(folder.Path("bad.wav"), 44100, channels, bits);
    // A constructor has no result, so the refusal is kept in the object and repeated by Write().
    EXPECT_EQ(file.GetError(), kFileFailed);
    uint32_t written = 0;
    EXPECT_EQ(file.Write("abcd", 4, &written), kFileFailed);
  }
}

TEST(WavePFile, AnswersAFullDiskWhenClosed) {
  // On Linux this device opens normally but answers writes with "no space left".
  CWavePFile file(u"/dev/full", 44100, 2, 16);
  const std::vector<uint8_t> data(1 << 16);
  uint32_t written = 0;
  // The result is ignored because buffering may delay the failure. Close() is the call that has to
  // report it.
  file.Write(data.data(), static_cast<uint32_t>(data.size()), &written);
  EXPECT_EQ(file.Close(), kFileFailed);
}

}  // namespace
}  // namespace vorx::test
