// kelgenerator on its own, and the burns of its tracks that fail.
#include <cstring>

#include "tests/audiovideo/audio/memory_audio_item.h"
#include "tests/modules/generator/audio_burn_fixture.h"
#include "tests/support/memory_compilation.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = 2352;
constexpr uint8_t kSourceByte = 0x5A;

// A track of a made-up source, which records what is done with it.
class RecordingTrack : public CTransferItem {
 public:
  RecordingTrack(TrackProperties track, uint64_t source_bytes, std::vector<std::string>& events)
      : track_(track), source_bytes_(source_bytes), events_(events) {}

  std::u16string_view GetName() const override { return u"recorded"; }
  bool Open() override {
    events_.push_back("open " + std::to_string(track_.index_blocks[1]));
    position_ = 0;
    return true;
  }
  bool Read(void* buffer, uint32_t size, uint32_t* read) override {
    largest_read = std::max(largest_read, size);
    *read = static_cast<uint32_t>(std::min<uint64_t>(size, source_bytes_ - position_));
    std::memset(buffer, kSourceByte, *read);
    position_ += *read;
    return true;
  }
  void Close() override { events_.push_back("close " + std::to_string(track_.index_blocks[1])); }
  CTransferItem* GetNextItem() override { return nullptr; }
  bool GetTrackInfo(TrackProperties& track) override {
    track = track_;
    return describable;
  }
  bool PrepareFilters() override { return prepared = can_prepare; }
  bool ResetReader() override {
    prepared = false;
    return true;
  }

  bool describable = true;
  bool can_prepare = true;
  bool prepared = false;
  uint32_t largest_read = 0;

 private:
  TrackProperties track_;
  uint64_t source_bytes_;
  uint64_t position_ = 0;
  std::vector<std::string>& events_;
};

class RecordingCompilation : public CGeneratorCompilation {
 public:
  std::u16string_view GetName() const override { return u"recorded"; }
  int32_t GetItemCount() override { return static_cast<int32_t>(tracks.size()); }
  CTransferItem* GetItem(int32_t index) override {
    return index < GetItemCount() ? tracks[index].get() : nullptr;
  }
  CAbstractCDTextInfo* GetCdTextInfo() override { return nullptr; }
  std::string GetCatalogNumber() override { return catalog_number; }

  // An audio track with these index lengths, the pause first, of a source of `source_blocks`.
  RecordingTrack& Add(std::vector<uint32_t> indexes, uint64_t source_blocks) {
    TrackProperties track = TrackProperties::Of(TRM_AUDIO_NOPRE, 0);
    std::ranges::copy(indexes, track.index_blocks.begin());
    track.last_index = static_cast<int32_t>(indexes.size()) - 1;
    tracks.push_back(std::make_unique<RecordingTrack>(track, source_blocks * kBlock, events));
    return *tracks.back();
  }

  std::vector<std::unique_ptr<RecordingTrack>> tracks;
  std::vector<std::string> events;
  std::string catalog_number;
};

class Generator : public testing::Test {
 protected:
  void SetUp() override {
    ERRClearErrors();
    auto* open = module_.Find<OpenGeneratorFunction>(kOpenGeneratorName);
    ASSERT_TRUE(open);
    generator_.reset(open());
  }

  bool Begin() { return generator_->Init(nullptr, compilation_, settings_) && generator_->Begin(); }
  std::vector<CTransferItem*> Tracks() {
    std::vector<CTransferItem*> tracks;
    for (CTransferItem* t = generator_->GetFirstItem(); t; t = t->GetNextItem())
      tracks.push_back(t);
    return tracks;
  }

  platform::Module module_ = platform::Module::Load(kOtherGeneratorModule);
  std::unique_ptr<CAbstractGenerator> generator_;
  RecordingCompilation compilation_;
  CTransferSettings settings_;
};

TEST_F(Generator, DescribesEachTrackAndReadsItAsLongAsThat) {
  // Index 2 of no length is left out, and the track is padded to 4 seconds.
  RecordingTrack& first = compilation_.Add({150, 100, 0, 50}, 120);
  RecordingTrack& second = compilation_.Add({0, 400}, 400);
  compilation_.catalog_number = "0123456789012";
  ASSERT_TRUE(Begin()) << ToUtf8(GetLatestErrorDescription(false));
  EXPECT_TRUE(first.prepared && second.prepared);
  EXPECT_EQ(generator_->GetCatalogNumber(), "0123456789012");
  EXPECT_TRUE(generator_->GetCdTextPacks().empty());

  const std::vector<CTransferItem*> tracks = Tracks();
  ASSERT_EQ(tracks.size(), 2u);
  TrackProperties track;
  ASSERT_TRUE(tracks[0]->GetTrackInfo(track));
  EXPECT_EQ(track.track_number, 1);
  EXPECT_EQ(track.last_index, 2);
  EXPECT_EQ((std::vector<uint32_t>(track.index_blocks.begin(), track.index_blocks.begin() + 4)),
            (std::vector<uint32_t>{150, 100, 200, 0}));
  ASSERT_TRUE(tracks[1]->GetTrackInfo(track));
  EXPECT_EQ(track.track_number, 2);

  // More than a chain passes at once is asked of the source in pieces; its end is followed by
  // silence up to the track's length, and nothing is read past that.
  std::vector<uint8_t> bytes(400 * kBlock, 0xEE);
  uint32_t read = 0;
  ASSERT_TRUE(tracks[0]->Open());
  ASSERT_TRUE(tracks[0]->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read));
  EXPECT_EQ(read, 300 * kBlock);
  EXPECT_LE(first.largest_read, 65536u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + read, kSourceByte), 120 * kBlock);
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + read, 0), 180 * kBlock);
  ASSERT_TRUE(tracks[0]->Read(bytes.data(), 1, &read));
  EXPECT_EQ(read, 0u);

  // A track that opens closes the one before it.
  ASSERT_TRUE(tracks[1]->Open());
  tracks[1]->Close();
  EXPECT_EQ(compilation_.events,
            (std::vector<std::string>{"open 100", "close 100", "open 400", "close 400"}));
  generator_->End();
  EXPECT_FALSE(first.prepared || second.prepared);
}

TEST_F(Generator, RefusesWhatNoCdHolds) {
  const struct {
    const char* what;
    std::function<void(RecordingCompilation&)> make;
  } cases[] = {
      {"no tracks", [](RecordingCompilation&) {}},
      {"100 tracks",
       [](RecordingCompilation& c) {
         for (int i = 0; i < 100; ++i) c.Add({150, 300}, 300);
       }},
      {"an ISRC that is none",
       [](RecordingCompilation& c) {
         TrackProperties track = TrackProperties::Of(TRM_AUDIO_NOPRE, 300);
         std::ranges::copy(std::string_view("US-XY-26-00001"), track.isrc.begin());
         c.tracks.push_back(std::make_unique<RecordingTrack>(track, 0, c.events));
       }},
      {"a catalogue number that is none",
       [](RecordingCompilation& c) {
         c.Add({150, 300}, 300);
         c.catalog_number = "12345";
       }},
      // A free-style record's data track is written in its mode's blocks; one of no mode is not.
      {"a track of no mode",
       [](RecordingCompilation& c) {
         c.tracks.push_back(std::make_unique<RecordingTrack>(
             TrackProperties::Of(TRM_ILLEGAL_MODE, 300), 0, c.events));
       }},
      {"filters that cannot be prepared",
       [](RecordingCompilation& c) {
         c.Add({150, 300}, 300).can_prepare = false;
       }},
      {"a track without a description",
       [](RecordingCompilation& c) {
         c.Add({150, 300}, 300).describable = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    compilation_.tracks.clear();
    compilation_.catalog_number.clear();
    c.make(compilation_);
    EXPECT_FALSE(Begin());
    EXPECT_EQ(generator_->GetFirstItem(), nullptr);
  }
}

// The data part's own generator makes the first track; the audio follows while the mixed-mode
// switch is on.
TEST_F(Generator, PutsTheDataPartOfAMixedModeCompilationFirst) {
  struct Mixed : CCompilation {
    std::u16string_view GetName() const override { return u"mixed"; }
    bool GetMixedModeFlag() override { return mixed; }
    CISO9660Compilation* GetIsoCompilation() override { return &data; }
    CCompilation* GetTrackCompilation() override { return audio; }
    MemoryCompilation data;
    CCompilation* audio = nullptr;
    bool mixed = true;
  } mixed;
  mixed.data.AddFile("file", "data");
  mixed.audio = &compilation_;
  compilation_.Add({150, 300}, 300);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    mixed.mixed = on;
    ASSERT_TRUE(generator_->Init(nullptr, mixed, settings_) && generator_->Begin())
        << ToUtf8(GetLatestErrorDescription(true));
    std::vector<TRACKMODE> modes;
    for (CTransferItem* track : Tracks()) {
      TrackProperties properties;
      ASSERT_TRUE(track->GetTrackInfo(properties));
      modes.push_back(properties.mode);
    }
    EXPECT_EQ(modes,
              on ? (std::vector{TRM_DATA_MODE1, TRM_AUDIO_NOPRE}) : std::vector{TRM_DATA_MODE1});
    generator_->End();
  }
}

// Two tracks of a pattern, the second fading over the first's last 2 seconds.
struct FadedDisc {
  FadedDisc() {
    first = &compilation.Add(std::make_unique<MemoryAudioItem>(600, 1));
    second = &compilation.Add(std::make_unique<MemoryAudioItem>(600, 2));
    second->SetPositions(CRational::FromFrames(0));
    second->SetCrossFadeLength(150, 75, 1);
  }
  HandBuiltCompilation compilation;
  MemoryAudioItem* first;
  MemoryAudioItem* second;
};

// The source of the faded track fails on its reader thread, or the caller stops the burn while
// the fade is read: either ends the burn with a failure, and the next burn is whole.
TEST(GeneratedBurn, AFailureOrAnAbortInACrossFadeEndsTheBurn) {
  // A write carries at most 1 MB, 445 blocks of audio: the write that reaches block 600, in the
  // second track, comes after one that ends past block 300.
  constexpr uint32_t kHeldBlock = 600;
  constexpr uint32_t kStopAt = 300;
  constexpr uint32_t kHeldWrites = 50;
  for (bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "abort" : "source fails");
    FadedDisc disc;
    {
      AudioBurn burn;
      burn.settings.buffer_size = 2 * burn.settings.chunk_size;
      if (abort) {
        // That write is held up ("long write in progress") for about a second, so that the burn
        // cannot end before the progress that asks to stop has been shown.
        burn.rig.drive.Inject({.opcode = Opcode::Write10,
                               .sense = Sense::LongWriteInProgress,
                               .block = kHeldBlock,
                               .times = kHeldWrites});
        burn.progress.abort_at = kStopAt;
      } else {
        disc.second->FailAt(100 * kBlock);
      }
      burn.rig.expects_refusals = true;
      EXPECT_FALSE(burn.Burn(disc.compilation));
      if (!abort) {
        EXPECT_NE(burn.LastError().find("pattern cannot be read"), std::string::npos)
            << burn.LastError();
      }
    }
    disc.second->FailAt(UINT64_MAX);
    AudioBurn burn({.verify = true});
    EXPECT_TRUE(burn.Burn(disc.compilation)) << burn.LastError();
  }
}

// Audio has no error detection of its own: its bytes are compared as they are.
TEST(GeneratedBurn, VerifyingFindsAChangedSample) {
  FadedDisc disc;
  AudioBurn burn;
  ASSERT_TRUE(burn.Burn(disc.compilation)) << burn.LastError();
  EXPECT_TRUE(burn.transfer->Run(TransferPass::Verify)) << burn.LastError();
  // The drive keeps a CD's audio as raw blocks from block 0 on.
  MustRun("printf '\\377' | dd of=" + Quote(burn.rig.drive.HostBinFile()) +
          " bs=1 seek=" + std::to_string(700 * kBlock + 1000) + " conv=notrunc status=none");
  EXPECT_FALSE(burn.transfer->Run(TransferPass::Verify));
  EXPECT_NE(burn.LastError().find("block 700 "), std::string::npos) << burn.LastError();
}

}  // namespace
}  // namespace vorx::test
