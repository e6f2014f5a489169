// The decoding ahead of kelaudioplug, over sources whose every sample tells where it lies.
#include "modules/audioplug/read_ahead_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace vorx::audioplug {
namespace {

constexpr int64_t kPieceFrames = 1000;

int16_t SampleAt(int64_t frame, int channel) {
  return static_cast<int16_t>((frame * 7 + channel * 3) % 32749);
}

// Frames whose samples are SampleAt(); it may fail at one frame, each time it reaches it.
class CountingSource final : public PcmSource {
 public:
  CountingSource(int64_t frames, int channels, int64_t failing_frame)
      : frames_(frames), failing_frame_(failing_frame) {
    format_ = {44100, 16, channels};
  }
  const audio::AudioFormat& GetFileFormat() const override { return format_; }
  int64_t GetFrameCount() const override { return frames_; }
  int64_t Read(int16_t* out, int64_t count) override {
    int64_t end = std::min(frames_, position_ + count);
    if (failing_frame_ >= position_ && failing_frame_ < end) {
      if (failing_frame_ == position_) return -1;
      end = failing_frame_;
    }
    for (int64_t frame = position_; frame < end; ++frame) {
      for (int channel = 0; channel < format_.channels; ++channel) {
        *out++ = SampleAt(frame, channel);
      }
    }
    const int64_t read = end - position_;
    position_ = end;
    return read;
  }
  bool Seek(int64_t frame) override {
    if (frame < 0 || frame > frames_) return false;
    position_ = frame;
    return true;
  }
  std::vector<int64_t> GetMarks() const override { return {}; }
  const SourceTags& GetTags() const override { return tags_; }

 private:
  audio::AudioFormat format_;
  int64_t frames_;
  int64_t failing_frame_;
  int64_t position_ = 0;
  SourceTags tags_;
};

struct Reading {
  std::vector<int16_t> samples;
  std::vector<int64_t> failures;  // the frame count read when a read answered -1
};

// Everything up to the end, in reads of `piece` frames.
Reading ReadAll(PcmSource& source, int64_t piece) {
  const int channels = source.GetFileFormat().channels;
  Reading reading;
  std::vector<int16_t> buffer(static_cast<size_t>(piece * channels));
  for (;;) {
    const int64_t read = source.Read(buffer.data(), piece);
    if (read == 0) return reading;
    if (read < 0) {
      reading.failures.push_back(static_cast<int64_t>(reading.samples.size()) / channels);
      continue;
    }
    reading.samples.insert(reading.samples.end(), buffer.begin(), buffer.begin() + read * channels);
  }
}

std::vector<int16_t> Expected(int64_t from, int64_t to, int channels) {
  std::vector<int16_t> samples;
  for (int64_t frame = from; frame < to; ++frame) {
    for (int channel = 0; channel < channels; ++channel)
      samples.push_back(SampleAt(frame, channel));
  }
  return samples;
}

std::unique_ptr<ReadAheadSource> MakeSource(int64_t frames, int channels, int workers,
                                            int64_t failing_frame = -1,
                                            std::atomic<int>* opened = nullptr) {
  auto open = [=] {
    if (opened != nullptr) ++*opened;
    return std::make_unique<CountingSource>(frames, channels, failing_frame);
  };
  return std::make_unique<ReadAheadSource>(open(), open, kPieceFrames, workers);
}

TEST(ReadAheadSource, ReadsAndSeeksAsItsSourceAlone) {
  struct Case {
    int64_t frames;
    int channels;
    int workers;
    int64_t read_frames;
  };
  for (const Case& c : {Case{10500, 2, 3, 333}, Case{10000, 1, 4, 1000}, Case{999, 2, 2, 4096},
                        Case{25000, 2, 1, 77}}) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.workers << " workers");
    auto source = MakeSource(c.frames, c.channels, c.workers);
    EXPECT_EQ(source->GetFrameCount(), c.frames);
    const Reading whole = ReadAll(*source, c.read_frames);
    EXPECT_TRUE(whole.failures.empty());
    EXPECT_TRUE(whole.samples == Expected(0, c.frames, c.channels));
    for (int64_t frame : {c.frames / 2, kPieceFrames - 1, int64_t{1}, c.frames, int64_t{0}}) {
      if (frame > c.frames) continue;
      SCOPED_TRACE(frame);
      ASSERT_TRUE(source->Seek(frame));
      EXPECT_TRUE(ReadAll(*source, c.read_frames).samples == Expected(frame, c.frames, c.channels));
    }
    EXPECT_FALSE(source->Seek(c.frames + 1));
    EXPECT_FALSE(source->Seek(-1));
  }
}

// The frames of a failing piece before the failure, one -1, then the next piece where it lies.
TEST(ReadAheadSource, GoesOnAfterAFailedPiece) {
  auto source = MakeSource(5000, 2, 3, /*failing_frame=*/2500);
  const Reading reading = ReadAll(*source, 700);
  EXPECT_EQ(reading.failures, std::vector<int64_t>{2500});
  std::vector<int16_t> expected = Expected(0, 2500, 2);
  const std::vector<int16_t> rest = Expected(3000, 5000, 2);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_TRUE(reading.samples == expected);
}

TEST(ReadAheadSource, FailsThePiecesOfAWorkerWhoseSourceCannotBeOpened) {
  auto first = std::make_unique<CountingSource>(4000, 2, -1);
  ReadAheadSource source(
      std::move(first), [] { return std::unique_ptr<PcmSource>(); }, kPieceFrames, 2);
  const Reading reading = ReadAll(source, 500);
  EXPECT_EQ(reading.failures, (std::vector<int64_t>{1000, 2000}));
  std::vector<int16_t> expected = Expected(0, 1000, 2);
  const std::vector<int16_t> third = Expected(2000, 3000, 2);
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_TRUE(reading.samples == expected);
}

// Workers are stopped by a seek and by the end of the source object, whether or not they have
// run ahead as far as they may, and a source that is never read starts none.
TEST(ReadAheadSource, StopsItsWorkersAtASeekAndAtItsEnd) {
  std::atomic<int> opened = 0;
  { auto unread = MakeSource(100000, 2, 4, -1, &opened); }
  EXPECT_EQ(opened, 1);
  auto source = MakeSource(100000, 2, 4, -1, &opened);
  std::vector<int16_t> buffer(2 * 10);
  ASSERT_EQ(source->Read(buffer.data(), 10), 10);
  ASSERT_TRUE(source->Seek(50000));
  ASSERT_EQ(source->Read(buffer.data(), 10), 10);
  EXPECT_TRUE(buffer == Expected(50000, 50010, 2));
  source.reset();
  // Each worker opens a source of its own, if it began a piece before the stop, and only once.
  EXPECT_GE(opened, 2);
  EXPECT_LE(opened, 5);
}

}  // namespace
}  // namespace vorx::audioplug
