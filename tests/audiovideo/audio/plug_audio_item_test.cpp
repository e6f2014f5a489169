// The plug-in audio item against a manager and decoders whose answers each test sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audiovideo/audio/plug_audio_item.h"
#include "support/errors/error_list.h"

namespace vorx::test {
namespace {

using namespace audio;

// What the decoders that the manager opens answer.
struct DecoderSetup {
  // Lengths and delivered bytes are measured in this format, before any conversion to CD audio.
  audio::AudioFormat format = audio::kCdAudioFormat;
  // Ten seconds, which the tests meet again as 750 blocks.
  int64_t length = 10 * kCdBytesPerSecond;
  int64_t delivers = -1;  // bytes before decoding fails; -1 for the whole length
  int32_t has_audio = 1;
  // Positions in sample frames of the decoder: 44100 is one second at the CD rate.
  std::vector<int64_t> marks;
  std::vector<std::pair<std::string, std::string>> tags;  // of entry 0
  bool extension = false;
  int32_t extension_values[3] = {};
  bool open_fails = false;
  std::string error_text;
};

// 251 is prime, so data displaced by a buffer or block size does not match by chance; a shift goes
// unnoticed only if it is a multiple of 251.
uint8_t PatternByte(int64_t at) { return static_cast<uint8_t>(at % 251); }

// Unlike the decoder, this object starts with one reference, which belongs to whoever receives it,
// and deletes itself at the last Release.
class Error final : public IErrorObject {
 public:
  Error(std::string text, std::string detail)
      : text_(std::move(text)), detail_(std::move(detail)) {}
  bool VORX_COM QueryInterface(const Iid&, void**) override { return false; }
  uint32_t VORX_COM AddRef() override { return ++references_; }
  uint32_t VORX_COM Release() override {
    // The count is copied first, since no member may be touched after `delete this`.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  const char* VORX_COM GetText() override { return text_.c_str(); }
  const char* VORX_COM GetDetail() override { return detail_.c_str(); }

 private:
  uint32_t references_ = 1;
  std::string text_;
  std::string detail_;
};

// One object with every interface the item asks for; the manager keeps it alive.
class Decoder final : public IDecoder,
                      public IControl,
                      public IDescription,
                      public IInfo,
                      public IExtras,
                      public ISeek,
                      public IIndexMarks,
                      public ITags,
                      public IDecoderExtension,
                      public IPlugin {
 public:
  explicit Decoder(const DecoderSetup& setup) : setup_(setup) {}

  // A successful query adds a reference that the caller has to release; an interface that is not
  // offered gives null and false.
  bool VORX_COM QueryInterface(const Iid& iid, void** object) override {
    *object = Find(iid);
    if (*object != nullptr) AddRef();
    return *object != nullptr;
  }
  uint32_t VORX_COM AddRef() override { return ++references_; }
  // Dropping to zero deletes nothing. The manager owns the object, so a test can still read the
  // count after the item has gone.
  uint32_t VORX_COM Release() override { return --references_; }

  bool VORX_COM GetOutputFormat(audio::AudioFormat* format) override {
    *format = setup_.format;
    return true;
  }
  bool VORX_COM Decode(void* buffer, int32_t size, int32_t* delivered, int32_t*, int32_t) override {
    const int64_t end = setup_.delivers < 0 ? setup_.length : setup_.delivers;
    *delivered = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(size, end - at_)));
    for (int32_t i = 0; i < *delivered; ++i) static_cast<uint8_t*>(buffer)[i] = PatternByte(at_++);
    // The end of the data and a decoding failure look the same to the caller: false with nothing
    // delivered.
    return *delivered > 0;
  }
  int64_t VORX_COM GetLength() override { return setup_.length; }

  bool VORX_COM Start(int32_t) override { return started_ = true; }
  bool VORX_COM Stop(int32_t) override {
    started_ = false;
    return true;
  }
  bool VORX_COM IsStarted() override { return started_; }
  bool VORX_COM Prepare(intptr_t, int32_t) override { return false; }
  int32_t VORX_COM HasAudio() override { return setup_.has_audio; }
  bool VORX_COM GetPlugin(IUnknownBase** plugin) override {
    *plugin = static_cast<IPlugin*>(this);
    // The pointer handed out counts as a reference of its own, as one from QueryInterface does.
    AddRef();
    return true;
  }
  // Tags are announced here, while QueryInterface hands out ITags whether there are any or not.
  uint32_t VORX_COM GetFlags() override { return setup_.tags.empty() ? 0 : kInfoHasTags; }
  int32_t VORX_COM SeekFrame(int64_t frame) override {
    // Seeks are given in stereo frames but at_ counts bytes, so byte 40000 is reached as frame
    // 10000 at four bytes to the frame.
    at_ = frame * kStereoFrameBytes;
    return 1;
  }
  int32_t VORX_COM GetCount() override { return static_cast<int32_t>(setup_.marks.size()); }
  int64_t VORX_COM GetPosition(int32_t index) override {
    // There is no range check; the index must lie below GetCount.
    return setup_.marks[static_cast<size_t>(index)];
  }
  int32_t VORX_COM GetEntryCount() override { return 1; }
  int32_t VORX_COM GetTagCount(int32_t) override {
    return static_cast<int32_t>(setup_.tags.size());
  }
  const char* VORX_COM GetName(int32_t, int32_t tag) override {
    // The text stays in the setup, so the pointer is valid until a test changes the tags.
    return setup_.tags[static_cast<size_t>(tag)].first.c_str();
  }
  bool VORX_COM HasValue(int32_t, int32_t) override { return true; }
  const char* VORX_COM GetValue(int32_t, int32_t tag, int32_t) override {
    return setup_.tags[static_cast<size_t>(tag)].second.c_str();
  }
  int32_t VORX_COM GetValue(int32_t which) override { return setup_.extension_values[which]; }
  const char* VORX_COM GetName() override { return "Test"; }
  PluginKind VORX_COM GetKind() override { return PluginKind::Decoder; }

  uint32_t references() const { return references_; }

 private:
  // Each interface is a separate base with its own address inside the object, so the cast must
  // name the right one before the pointer becomes void*. IUnknownBase is reached through IDecoder,
  // because a direct conversion would be ambiguous among so many bases.
  void* Find(const Iid& iid) {
    if (iid == kIidUnknown || iid == kIidDecoder) return static_cast<IDecoder*>(this);
    if (iid == kIidControl) return static_cast<IControl*>(this);
    if (iid == kIidDescription) return static_cast<IDescription*>(this);
    if (iid == kIidInfo) return static_cast<IInfo*>(this);
    if (iid == kIidExtras) return static_cast<IExtras*>(this);
    if (iid == kIidSeek) return static_cast<ISeek*>(this);
    // With no marks set the interface itself is missing, which stands for a decoder that does not
    // know index marks.
    if (iid == kIidIndexMarks && !setup_.marks.empty()) return static_cast<IIndexMarks*>(this);
    if (iid == kIidTags) return static_cast<ITags*>(this);
    if (iid == kIidDecoderExtension && setup_.extension) {
      return static_cast<IDecoderExtension*>(this);
    }
    return nullptr;
  }

  // A reference, not a copy: decoders that are already open see later changes to the manager's
  // setup.
  const DecoderSetup& setup_;
  // Counting starts at 0, and the manager adds the first reference when it hands the decoder out.
  uint32_t references_ = 0;
  int64_t at_ = 0;
  bool started_ = false;
};

// Stands in for the plug-in manager. It can open decoders only through OpenDecoderWide; the narrow
// OpenDecoder fails, so an item that relied on it would get no decoder.
class Manager final : public IAudioPluginManagerWide {
 public:
  bool VORX_COM QueryInterface(const Iid& iid, void** object) override {
    *object = iid == kIidManagerWide ? this : nullptr;
    if (*object != nullptr) AddRef();
    return *object != nullptr;
  }
  uint32_t VORX_COM AddRef() override { return ++references_; }
  // Does not delete, because the manager is a plain member of the fixture.
  uint32_t VORX_COM Release() override { return --references_; }
  bool VORX_COM SetPluginFolder(const char*) override { return true; }
  bool VORX_COM Start() override { return true; }
  bool VORX_COM Reserved5() override { return false; }
  bool VORX_COM Shutdown() override { return true; }
  bool VORX_COM Reserved7() override { return false; }
  bool VORX_COM Reserved8() override { return false; }
  bool VORX_COM Reserved9() override { return false; }
  bool VORX_COM Reserved10() override { return false; }
  bool VORX_COM Reserved11() override { return false; }
  bool VORX_COM Reserved12() override { return false; }
  bool VORX_COM OpenDecoder(const char*, const audio::AudioFormat*, IUnknownBase**, int32_t,
                            uint32_t, int32_t, IErrorObject**) override {
    return false;
  }
  bool VORX_COM CreateTargetItem(void*, IUnknownBase**, const int32_t*, int32_t) override {
    return false;
  }
  bool VORX_COM Reserved15() override { return false; }
  bool VORX_COM Reserved16() override { return false; }
  bool VORX_COM Reserved17() override { return false; }
  bool VORX_COM TranslateError(IErrorObject*, IErrorObject**) override { return false; }
  bool VORX_COM SetPluginFolderWide(const char16_t*) override { return true; }
  // A new decoder for each open, as a decoder plug-in makes one.
  bool VORX_COM OpenDecoderWide(const char16_t*, const audio::AudioFormat* format,
                                IUnknownBase** decoder, int32_t plugin, uint32_t flags, int32_t,
                                IErrorObject** error) override {
    // These checks run at each open of each test: the item has to ask for the CD rate, let any
    // plug-in answer and open for decoding.
    EXPECT_EQ(format->sample_rate, kCdSampleRate);
    EXPECT_EQ(plugin, kAnyPlugin);
    EXPECT_EQ(flags, kOpenToDecode);
    // On this path the error object passes to the caller with its one reference, and `*decoder` is
    // not written.
    if (setup.open_fails) {
      *error = new Error(setup.error_text, "/music/missing.mp3");
      return false;
    }
    // Each decoder is allocated on its own, so its address stays the same when the vector grows.
    // They are kept after their last Release, so that their counts can be inspected.
    decoders.push_back(std::make_unique<Decoder>(setup));
    *decoder = static_cast<IDecoder*>(decoders.back().get());
    (*decoder)->AddRef();
    return true;
  }

  // Adds the reference for the pointer by hand, since the object was not obtained through a query.
  ComPtr<IAudioPluginManager> Reference() {
    AddRef();
    return ComPtr<IAudioPluginManager>(this);
  }

  // Declared before `decoders`, and so destroyed after the decoders that refer to it.
  DecoderSetup setup;
  std::vector<std::unique_ptr<Decoder>> decoders;

 private:
  uint32_t references_ = 0;
};

class PlugAudioItem : public ::testing::Test {
 protected:
  // Tests change manager_.setup before this call, because the item opens a decoder while it is
  // being made.
  std::unique_ptr<CPlugAudioItem> Make(std::u16string_view path = u"/music/Intro.wav") {
    return std::make_unique<CPlugAudioItem>(path, manager_.Reference());
  }

  // `size` bytes from where the open item stands, as ReadSamples gives them.
  static std::vector<uint8_t> ReadBytes(CPlugAudioItem& item, uint32_t size) {
    // Filled with 0xEE, so that a byte never written is not mistaken for silence.
    std::vector<uint8_t> bytes(size, 0xEE);
    uint32_t read = 0;
    EXPECT_EQ(item.ReadSamples(bytes.data(), size, &read), 0);
    // The full size is expected even where the decoder has stopped, since the item fills the rest
    // itself.
    EXPECT_EQ(read, size);
    return bytes;
  }
  // Compares bytes [from, to) with the pattern beginning at decoder byte `at`. The two positions
  // are separate because the buffer starts at 0 wherever the item stands.
  static bool IsPattern(const std::vector<uint8_t>& bytes, size_t from, size_t to, int64_t at) {
    for (size_t i = from; i < to; ++i) {
      if (bytes[i] != PatternByte(at + static_cast<int64_t>(i - from))) return false;
    }
    return true;
  }

  Manager manager_;
};

TEST_F(PlugAudioItem, SizesTheTrackAtTheRateOfTheDecodersOutput) {
  // `length` is in bytes of the decoder's format and `blocks` in whole CD blocks. An incomplete
  // block is dropped: 2351 spare bytes add nothing, and the 176399 bytes of the second case make
  // 74 blocks, not 75. At 22050 Hz the 88200 bytes double to 176400, exactly 75.
  struct Case {
    audio::AudioFormat format;
    int64_t length;
    uint32_t blocks;
  };
  for (const Case& c : {Case{audio::kCdAudioFormat, 2352 * 100 + 2351, 100},
                        // 176400 / 192000 held in single precision is 0.918749988…: 176399 bytes.
                        Case{audio::AudioFormat{48000, 16, 2}, 192000, 74},
                        Case{audio::AudioFormat{22050, 16, 2}, 88200, 75}}) {
    SCOPED_TRACE(c.format.sample_rate);
    manager_.setup.format = c.format;
    manager_.setup.length = c.length;
    auto item = Make();
    ASSERT_TRUE(item->IsValid());
    EXPECT_EQ(item->GetSizeInBlocks(), c.blocks);
    EXPECT_EQ(ToCdFrames(item->GetEffectiveEnd()), static_cast<int32_t>(c.blocks));
  }
}

TEST_F(PlugAudioItem, IsValidOnlyWhenADecoderOpensTheFileWithSoundOfAKnownLength) {
  struct Case {
    const char* what;
    bool open_fails;
    int32_t has_audio;
    int64_t length;
  };
  for (const Case& c : {Case{"no decoder", true, 1, 176400}, Case{"no sound", false, 0, 176400},
                        Case{"unknown length", false, 1, kUnknownLength}}) {
    SCOPED_TRACE(c.what);
    manager_.setup.open_fails = c.open_fails;
    manager_.setup.has_audio = c.has_audio;
    manager_.setup.length = c.length;
    manager_.setup.error_text = "No decoder reads this.";
    const ErrorMark mark;
    auto item = Make(u"/music/missing.mp3");
    if (c.open_fails) {
      // Looked up right after the item is made, before the failing calls below can add entries of
      // their own. The decoder's detail, here the path, follows its text on a second line in
      // brackets.
      EXPECT_EQ(GetLatestErrorDescription(false), u"No decoder reads this.\n(/music/missing.mp3)");
    }
    // An invalid item refuses each later step instead of crashing without a decoder, and
    // ReadSamples reports it with -1.
    EXPECT_FALSE(item->IsValid());
    EXPECT_FALSE(item->ScanSource());
    EXPECT_FALSE(item->Open());
    uint32_t read = 0;
    uint8_t byte = 0;
    EXPECT_EQ(item->ReadSamples(&byte, 1, &read), -1);
  }
  EXPECT_FALSE(CPlugAudioItem(u"", manager_.Reference()).ScanSource());
}

TEST_F(PlugAudioItem, SaysThatAFileIsMissingWhenTheDecoderGaveNoText) {
  const CPlugAudioItemError error(1, PlugItemError::Failed, u"", u"/nowhere/song.mp3");
  EXPECT_EQ(GetErrorDescription(error, false),
            u"The audio file cannot be found.\n(/nowhere/song.mp3)");
  EXPECT_TRUE(error.Fatal());
}

TEST_F(PlugAudioItem, KeepsTheFilesIndexMarksSortedOnceAndAfterTheStart) {
  // The second 44100 is a repeat, 0 is the start itself, kNoIndexMark is no position, and frame
  // 100 is less than one CD frame (100 * 75 / 44100 = 0.17) and so falls on the start. That leaves
  // 44100 and 88200, at 75 and 150.
  manager_.setup.marks = {88200, 44100, 0, kNoIndexMark, 44100, 100};
  auto item = Make();
  ASSERT_EQ(item->GetIndexMarks().size(), 2u);
  EXPECT_EQ(ToCdFrames(item->GetIndexMarks()[0]), 75);  // {75, 75, 1}
  EXPECT_EQ(ToCdFrames(item->GetIndexMarks()[1]), 150);
  TrackProperties track;
  ASSERT_TRUE(item->GetTrackInfo(track));
  EXPECT_EQ(track.mode, TRM_AUDIO_NOPRE);
  // Two marks make three indexes, and their lengths 75 + 75 + 600 add up to the 750 blocks of the
  // track.
  EXPECT_EQ(track.last_index, 3);
  EXPECT_EQ(track.index_blocks[0], kStandardPauseBlocks);
  EXPECT_EQ(track.index_blocks[1], 75u);
  EXPECT_EQ(track.index_blocks[2], 75u);
  EXPECT_EQ(track.index_blocks[3], 750u - 150u);
}

TEST_F(PlugAudioItem, DescribesItselfByItsFileName) {
  auto item = Make(u"/music/Intro.wav");
  uint32_t length = 0;
  EXPECT_EQ(item->GetDescription(&length), u"Track 01 - 'Intro.wav'");
  EXPECT_EQ(length, 750u);
  EXPECT_EQ(item->GetTitle(), u"Intro");
  EXPECT_EQ(item->GetExtension(), u"wav");
  // The format text is the name that the decoder's plug-in gives.
  EXPECT_EQ(item->GetFormatText(), u"Test");
  EXPECT_EQ(ToCdFrames(item->GetPause()), 150);
}

// A request of 81920 bytes or more once got silence, and above 91920 overran the buffer.
TEST_F(PlugAudioItem, ReadsLargeRequestsInPiecesAndSilenceWhereTheDecoderStops) {
  // The decoder stops in the middle of the second request: that one covers bytes 200000 to 400000,
  // so its first half is pattern and its second half zeros.
  manager_.setup.delivers = 300000;
  auto item = Make();
  ASSERT_TRUE(item->Open());
  const std::vector<uint8_t> first = ReadBytes(*item, 200000);
  EXPECT_TRUE(IsPattern(first, 0, first.size(), 0));
  const std::vector<uint8_t> second = ReadBytes(*item, 200000);
  EXPECT_TRUE(IsPattern(second, 0, 100000, 200000));
  EXPECT_EQ(std::count(second.begin() + 100000, second.end(), 0), 100000);
  item->Close();
}

TEST_F(PlugAudioItem, StartsEachPassAndEachSeekAtItsOwnByte) {
  auto item = Make();
  // The second pass must begin at byte 0 again, although the first one left off after 1000 bytes.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(item->Open());
    EXPECT_TRUE(IsPattern(ReadBytes(*item, 1000), 0, 1000, 0)) << pass;
    item->Close();
  }
  ASSERT_TRUE(item->Open());
  ReadBytes(*item, 1000);
  // 40000 is no multiple of 251, so data from the start of the file would not match here. The same
  // holds for the 176400 bytes at which the later range starts.
  ASSERT_TRUE(item->SeekBytes(40000));
  EXPECT_TRUE(IsPattern(ReadBytes(*item, 1000), 0, 1000, 40000));
  item->Close();
  // A range that starts later starts there.
  ASSERT_TRUE(item->SetRange(CRational::FromFrames(75), CRational::FromFrames(750)));
  ASSERT_TRUE(item->Open());
  EXPECT_TRUE(IsPattern(ReadBytes(*item, 1000), 0, 1000, kCdBytesPerSecond));
  item->Close();
  EXPECT_FALSE(item->SeekBytes(0));  // closed
}

TEST_F(PlugAudioItem, LetsEveryDecoderGoAfterEachUse) {
  {
    auto item = Make();
    ASSERT_TRUE(item->Open());
    item->Close();
    // The item still counts as bound after Close; the count falls when the item is destroyed at
    // the end of this block.
    EXPECT_EQ(CPlugAudioItem::GetBoundItemCount(), 1);
  }
  EXPECT_EQ(CPlugAudioItem::GetBoundItemCount(), 0);
  // Without a decoder in the list the loop below would check nothing.
  ASSERT_FALSE(manager_.decoders.empty());
  for (const auto& decoder : manager_.decoders) EXPECT_EQ(decoder->references(), 0u);
}

TEST_F(PlugAudioItem, TakesTitleAndArtistFromTheTagsOfAnEntry) {
  // Tag names are compared with their case, so "Title" is passed over and "title" is taken.
  manager_.setup.tags = {{"Title", "wrong case"}, {"title", "Névé"}, {"artist", "Someone"}};
  auto item = Make();
  EXPECT_TRUE(item->HasTags());
  // Cleared first, so that the values checked at the end can only come from ReadEntryTags.
  item->SetTrackTitle(u"");
  item->SetTrackArtist(u"");
  // The decoder has a single entry, number 0; the numbers on both sides of it are refused and
  // leave the title alone.
  EXPECT_FALSE(item->ReadEntryTags(-1));
  EXPECT_FALSE(item->ReadEntryTags(1));
  EXPECT_EQ(item->GetTrackTitle(), u"");
  EXPECT_TRUE(item->ReadEntryTags(0));
  EXPECT_EQ(item->GetTrackTitle(), u"Névé");
  EXPECT_EQ(item->GetTrackArtist(), u"Someone");
}

TEST_F(PlugAudioItem, PassesTheDecoderExtensionsValuesNoLowerThanMinusTwo) {
  int32_t first = 99, second = 99;
  EXPECT_FALSE(Make()->GetDecoderValues(&first, &second));
  manager_.setup.extension = true;
  // Value 2 comes back first and value 1 second. The -7 is raised to -2, while the 5 passes
  // unchanged.
  manager_.setup.extension_values[1] = -7;
  manager_.setup.extension_values[2] = 5;
  auto item = Make();
  EXPECT_TRUE(item->HasDecoderExtension());
  EXPECT_TRUE(item->GetDecoderValues(&first, &second));
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, -2);
}

}  // namespace
}  // namespace vorx::test
