// Audio CDs through the simulated drive at the level of command blocks: written at once, raw and
// track-at-once, read back with their sub-channels, and judged by outside readers of cue sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "formats/cd/address.h"
#include "formats/cd/cd_text.h"
#include "formats/cd/cue_sheet.h"
#include "formats/cd/sub_channel.h"
#include "formats/cd/sub_channel_numbers.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/configuration.h"
#include "formats/mmc/mode_pages.h"
#include "formats/mmc/sub_channel_data.h"
#include "formats/mmc/toc.h"
#include "platform/optical_drives.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

using Bytes = std::vector<uint8_t>;
using cd::CueSheetEntry;
using Page = mmc::WriteParametersPage;

// 588 stereo samples of four bytes. At 44100 samples a second that is 75 blocks a second, the rate
// behind the times and frame counts expected below.
constexpr uint32_t kAudioBlock = 2352;
constexpr int32_t kLeadInStart = -11634;  // as the ATIP gives it
// Two seconds of 75 blocks. Block 0 therefore stands at 00:02:00, and a block's time in a table of
// contents is its number plus 150.
constexpr int32_t kPause = -150;
// Sense values are packed as Host::Send returns them: key, then code, then qualifier, one byte
// each. Here the key is 5, the code 0x26 and the qualifier 0.
constexpr uint32_t kInvalidParameters = 0x052600;
constexpr uint32_t kBadAddress = 0x052102;
// Host::Write fits whole blocks into this: 27 of 2352 bytes, 32 of 2048, 26 of 2448 with their
// sub-channels, or 682 of 96 in a lead-in.
constexpr size_t kLargestTransfer = 64 * 1024;
constexpr uint8_t kDataControl = 4;

// The samples of a track: each block differs, and the two bytes of a sample differ.
Bytes Samples(uint8_t track, uint32_t first, uint32_t count) {
  // The value depends on a byte's place in the track, not in this call, so Samples(2, 5, 3) equals
  // blocks 5 to 7 of Samples(2, 0, 450). From one block to the next the pattern moves by 81: 2352
  // * 7 is 80 modulo 256, and the block number adds 1. A shift by a byte or a block, or another
  // track's samples, therefore shows up in a comparison.
  Bytes samples(size_t{count} * kAudioBlock);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] =
        static_cast<uint8_t>(track * 31 + (first * kAudioBlock + i) * 7 + first + i / kAudioBlock);
  }
  return samples;
}

// The single-byte CD-TEXT of a disc, in one block: titles, then performers, then size information.
std::vector<cd::PackBytes> MakeCdText(const std::vector<std::string>& titles,
                                      const std::vector<std::string>& performers) {
  // Entry 0 of both lists belongs to the whole disc and entry n to track n, so three titles make
  // last_track 2. Texts of one type run on across packs without padding between them, and only the
  // last pack of a type is filled up with zeros.
  std::vector<cd::PackBytes> packs;
  cd::SizeInformation size{.last_track = static_cast<uint8_t>(titles.size() - 1), .languages = {9}};
  for (const auto& [type, texts] : {std::pair{cd::CdTextPack::kTitle, &titles},
                                    std::pair{cd::CdTextPack::kPerformer, &performers}}) {
    // One pack object is reused for all packs of a type. The flush below numbers it by the packs
    // made so far, so sequence numbers run on from titles to performers, and then clears its text
    // so that nothing is left behind a shorter end.
    cd::CdTextPack pack{.type = type};
    size_t filled = 0;
    const auto flush = [&] {
      pack.sequence = static_cast<uint8_t>(packs.size());
      packs.push_back(pack.Write());
      ++size.pack_counts[type - cd::CdTextPack::kFirstType];
      pack.text = {};
      filled = 0;
    };
    for (size_t track = 0; track < texts->size(); ++track) {
      // The closing zero is part of the text, so an empty performer still takes one byte and the
      // texts behind it stay with their tracks.
      const std::string text = (*texts)[track] + '\0';
      for (size_t i = 0; i < text.size(); ++i) {
        if (filled == 0) {
          // A pack names the track of its first character and how many characters of that text
          // came in earlier packs, 15 at most. "Album \xC9t\xE9" takes 10 bytes with its zero, so
          // the first pack ends with "Fi" and the second begins at track 1, position 2.
          pack.track = static_cast<uint8_t>(track);
          pack.character_position = static_cast<uint8_t>(std::min<size_t>(i, 15));
        }
        pack.text[filled++] = static_cast<uint8_t>(text[i]);
        if (filled == pack.text.size()) flush();
      }
    }
    // Without this the end of the last text would be lost unless it filled its pack exactly. With
    // AudioDisc's texts, 25 bytes of titles make three packs and 16 bytes of performers make two.
    if (filled > 0) flush();
  }
  // The size information counts its own three packs as well, so these totals must stand before it
  // is written. With five text packs, the last sequence number is 5 + 2 = 7.
  size.pack_counts[cd::CdTextPack::kSizeInformation - cd::CdTextPack::kFirstType] = 3;
  size.last_sequences[0] = static_cast<uint8_t>(packs.size() + 2);
  for (const cd::CdTextPack& pack : size.Write(0, static_cast<uint8_t>(packs.size()), false)) {
    packs.push_back(pack.Write());
  }
  return packs;
}

// A host that speaks to the first simulated drive in bare command blocks.
class Host {
 public:
  // The simulated drive has to exist before this runs, so the tests construct SimulatedDrive
  // first, and set its traits before the host too.
  Host() : transport_(platform::OpenOpticalDrive(0)) {
    EXPECT_TRUE(transport_);
    // Six zero bytes are TEST UNIT READY. The result is left unchecked because the attention
    // condition is expected; otherwise the first real command of a test would get it as its
    // answer.
    Send(Bytes(6));  // takes the unit attention of the new drive
  }

  // The sense key, code and qualifier, or 0.
  uint32_t Send(std::span<const uint8_t> cdb, std::span<const uint8_t> out = {}, size_t in = 0) {
    // The size of the buffer is the size of the transfer asked for. Each command replaces the
    // former answer, so a caller of answer() must use it before the next Send.
    answer_.assign(in, 0);
    const platform::ScsiResult result = transport_->Execute({cdb, answer_, out});
    // The transferred count covers both directions, so the bytes sent are taken off before the
    // answer is cut to what the drive gave. After a failed command the answer keeps its full
    // length.
    if (result.ok()) answer_.resize(result.transferred - out.size());
    // Bytes 2, 12 and 13 of fixed-format sense data hold the key, the code and the qualifier. Key
    // 5 with 0x21 and 0x02 gives 0x052102, which is kBadAddress.
    return result.ok() ? 0 : result.sense[2] << 16 | result.sense[12] << 8 | result.sense[13];
  }
  uint32_t Send(const mmc::Cdb& cdb, std::span<const uint8_t> out = {}, size_t in = 0) {
    return Send(cdb.bytes(), out, in);
  }
  const Bytes& answer() const { return answer_; }

  uint32_t SetParameters(const Page& page) {
    const Bytes list = mmc::WriteModeSelectList(page.Write());
    return Send(mmc::ModeSelectCommand{.list_size = static_cast<uint16_t>(list.size())}.Write(),
                list);
  }
  uint32_t SendCueSheet(const cd::CueSheet& sheet) {
    const Bytes bytes = sheet.Write();
    return Send(mmc::SendCueSheetCommand{.size = static_cast<uint32_t>(bytes.size())}.Write(),
                bytes);
  }
  // Writes `blocks` of `block_size` bytes from `first` on, in transfers as large as allowed.
  uint32_t Write(int32_t first, ByteView blocks, uint32_t block_size) {
    // Division rounds down, so no block is split between two commands: 65536 / 2352 gives 27
    // blocks, or 63504 bytes.
    const uint32_t per_write = kLargestTransfer / block_size;
    const uint32_t count = blocks.size() / block_size;
    for (uint32_t done = 0; done < count; done += per_write) {
      const uint32_t now = std::min(per_write, count - done);
      // Lead-in addresses are negative and travel as their unsigned 32-bit form: -11634 becomes
      // 0xFFFFD28E. Adding `done` wraps through zero, so a single call can run from the lead-in
      // into the program area, as the raw test does.
      const mmc::BlockTransfer write{.opcode = mmc::Opcode::Write10,
                                     .block = static_cast<uint32_t>(first) + done,
                                     .count = now};
      // The first refusal ends the loop and becomes the result. Transfers before it have already
      // been taken by the drive.
      if (const uint32_t sense = Send(
              write.Write(), blocks.Sub(uint64_t{done} * block_size, uint64_t{now} * block_size)))
        return sense;
    }
    return 0;
  }
  uint32_t Synchronize() { return Send(mmc::SynchronizeCacheCommand{}.Write()); }

  Bytes ReadCd(uint32_t block, uint32_t count, uint8_t sub_channel, size_t block_size) {
    // `block_size` must count the sub-channel bytes that follow the samples: 2352 alone, 16 more
    // for the formatted Q channel, or 96 more for raw P to W and for R to W.
    EXPECT_EQ(Send(mmc::ReadCdCommand{.block = block,
                                      .count = count,
                                      .fields = mmc::ReadCdCommand::kUserData,
                                      .sub_channel = sub_channel}
                       .Write(),
                   {}, count * block_size),
              0u);
    return answer_;
  }
  // Most blocks carry a position in Q, but some carry a catalogue number or an ISRC in its place.
  // This and NumberAt read the same 16 bytes and parse them as one or the other, so a test has to
  // ask for blocks of the right kind.
  std::optional<cd::SubChannelQ> QAt(uint32_t block) {
    const Bytes read = ReadCd(block, 1, mmc::ReadCdCommand::kFormattedQ, kAudioBlock + 16);
    return cd::SubChannelQ::Parse(ByteView(read).Sub(kAudioBlock));
  }
  std::optional<cd::SubChannelNumber> NumberAt(uint32_t block) {
    const Bytes read = ReadCd(block, 1, mmc::ReadCdCommand::kFormattedQ, kAudioBlock + 16);
    return cd::SubChannelNumber::Parse(ByteView(read).Sub(kAudioBlock));
  }
  mmc::SubChannelData ReadSubChannel(mmc::ReadSubChannelCommand::Format format, uint8_t track = 0) {
    EXPECT_EQ(Send(
                  mmc::ReadSubChannelCommand{
                      .format = static_cast<uint8_t>(format), .track = track, .size = 24}
                      .Write(),
                  {}, 24),
              0u);
    // An answer that does not parse becomes an empty structure, so the caller's comparisons fail
    // in the ordinary way instead of the test reading a missing value.
    return mmc::SubChannelData::Parse(answer_).value_or(mmc::SubChannelData{});
  }
  mmc::FullToc FullToc() {
    EXPECT_EQ(Send(mmc::MakeReadToc(mmc::TocFormat::FullToc, 0, true, 2048), {}, 2048), 0u);
    return mmc::FullToc::Parse(answer_).value_or(mmc::FullToc{});
  }

 private:
  std::unique_ptr<platform::ScsiTransport> transport_;
  Bytes answer_;
};

// The default control of 0 means audio; the entries of data tracks pass kDataControl.
CueSheetEntry Position(uint8_t track, uint8_t index, uint8_t form, int32_t block,
                       uint8_t control = 0) {
  return {.control = control, .track = track, .index = index, .data_form = form, .block = block};
}

// Two audio tracks: a catalogue number, CD-TEXT, track 1 with its ISRC and an index 2, and track 2
// whose pause the drive makes.
struct AudioDisc {
  // The host sends blocks 0 to 599 for track 1, with index 2 at 400, and 750 to 1199 for track 2.
  // Blocks 600 to 749 are the pause, which it never sends.
  static constexpr int32_t kTrack2Pause = 600, kTrack2 = 750, kLeadOut = 1200, kIndex2 = 400;
  static constexpr char kCatalog[] = "0123456789012";
  static constexpr char kIsrc[] = "USXYZ2600001";

  std::vector<cd::PackBytes> packs =
      MakeCdText({"Album \xC9t\xE9", "First \xFC", "Second"}, {"Band", "Band", "Guest"});

  // The order of the entries matters beyond the drive: the test of refused cue sheets changes them
  // by position. The catalogue number takes entries 0 and 1, the lead-in 2, the ISRC 3 and 4,
  // track 1 with its pause 5 to 7, track 2 with its pause 8 and 9, and the lead-out 10.
  cd::CueSheet Sheet() const {
    cd::CueSheet sheet;
    const auto add = [&](const auto& entries) {
      sheet.entries.insert(sheet.entries.end(), entries.begin(), entries.end());
    };
    add(cd::CatalogNumberEntries(kCatalog));
    sheet.entries.push_back(Position(0, 0, cd::kLeadInWithCdText, kPause));
    add(cd::IsrcEntries(0, 1, kIsrc));
    add(std::array{Position(1, 0, cd::kGeneratedAudio, kPause), Position(1, 1, cd::kAudio, 0),
                   Position(1, 2, cd::kAudio, kIndex2),
                   Position(2, 0, cd::kGeneratedAudio, kTrack2Pause),
                   Position(2, 1, cd::kAudio, kTrack2),
                   Position(CueSheetEntry::kLeadOut, 1, cd::kGeneratedAudio, kLeadOut)});
    return sheet;
  }

  Bytes LeadIn() const {
    Bytes rw;
    // Covers the whole lead-in, 11634 - 150 = 11484 blocks of 96 bytes. No samples go with them,
    // which is why Burn writes them with a block size of kRwBlockSize.
    for (int32_t block = kLeadInStart; block < kPause; ++block) {
      const cd::RwBlock bytes = cd::LeadInRw(packs, static_cast<uint32_t>(block - kLeadInStart));
      rw.insert(rw.end(), bytes.begin(), bytes.end());
    }
    return rw;
  }

  // The order is fixed: parameters, cue sheet, lead-in, tracks by rising address, then the flush.
  // The second write jumps from block 600 to 750 because the sheet leaves the pause to the drive.
  // A failed ASSERT here leaves only this function, and the calling test goes on.
  void Burn(Host& host) const {
    ASSERT_EQ(host.SetParameters({.write_type = Page::WriteType::SessionAtOnce,
                                  .track_mode = Page::kAudioTrack,
                                  .block_type = Page::kRaw}),
              0u);
    ASSERT_EQ(host.SendCueSheet(Sheet()), 0u);
    ASSERT_EQ(host.Write(kLeadInStart, LeadIn(), cd::kRwBlockSize), 0u);
    ASSERT_EQ(host.Write(0, Samples(1, 0, kTrack2Pause), kAudioBlock), 0u);
    ASSERT_EQ(host.Write(kTrack2, Samples(2, 0, kLeadOut - kTrack2), kAudioBlock), 0u);
    ASSERT_EQ(host.Synchronize(), 0u);
  }
};

// A file that cannot be opened gives no bytes. SplitTracks relies on this to pass over track
// numbers without a WAV file.
Bytes FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// cd-info reads the layout from the cue sheet file.
void ExpectCdInfo(const SimulatedDrive& drive, const std::vector<std::string>& lines) {
  // Each expected line has to occur somewhere in the output; their order is not checked.
  const std::string info =
      MustRun("cd-info --no-device-info --no-cddb --cue-file " + Quote(drive.HostCueFile()));
  for (const std::string& line : lines)
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
}

// cd-info reads the CD-TEXT from FILE.cdt alone, when the cue sheet gives no texts of its own.
void ExpectCdTextFile(const SimulatedDrive& drive, const std::vector<std::string>& lines) {
  // The folder has to outlive the cd-info run below, since it holds the files that cd-info reads.
  const TempFolder folder;
  // cd-info looks for the sectors beside the cue sheet, under its name. Copies, not links: under
  // Wine, removing the folder would remove what links lead to.
  MustRun("grep -Ev '^ *(TITLE|PERFORMER) ' " + Quote(drive.HostCueFile()) + " > " +
          Quote(folder.Host("packs.cue")) + " && cp " + Quote(drive.HostBinFile()) + " " +
          Quote(folder.Host("packs.bin")) + " && cp " + Quote(drive.HostCdTextFile()) + " " +
          Quote(folder.Host("disc.img.cdt")));
  const std::string info =
      MustRun("cd-info --no-device-info --no-cddb --cue-file " + Quote(folder.Host("packs.cue")));
  for (const std::string& line : lines) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
}

// The samples of each audio track, as bchunk cuts them from the BIN into WAV files. bchunk
// begins a track at its last INDEX line, so it reads the cue sheet without the index marks.
std::map<int, Bytes> SplitTracks(const SimulatedDrive& drive) {
  constexpr size_t kWavHeaderSize = 44;
  const TempFolder folder;
  // Drops INDEX 02 to 99 and keeps INDEX 00 and 01, so that every track is cut at its index 1.
  MustRun("grep -Ev 'INDEX (0[2-9]|[1-9][0-9])' " + Quote(drive.HostCueFile()) + " > " +
          Quote(folder.Host("marks.cue")));
  // bchunk puts its files in the working directory, hence the change into the temporary folder,
  // which takes them along when it goes.
  MustRun("cd " + Quote(folder.Host()) + " && bchunk -w " + Quote(drive.HostBinFile()) +
          " marks.cue track");
  std::map<int, Bytes> tracks;
  // Tries all numbers instead of stopping at the first gap: on a mixed-mode disc the data track
  // yields no WAV file, while the audio track behind it does. The map's keys are the disc's own
  // track numbers.
  for (int number = 1; number <= 99; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "track%02d.wav", number);
    const Bytes wav = FileBytes(folder.Host(name));
    if (wav.empty()) continue;
    // sox judges the WAV file that bchunk made: CD audio.
    const std::string wav_file = Quote(folder.Host(name));
    // Each sox call prints one value and a line end: the rate, the channels and the bits of a
    // sample, joined here in that order.
    EXPECT_EQ(MustRun("sox --i -r " + wav_file) + MustRun("sox --i -c " + wav_file) +
                  MustRun("sox --i -b " + wav_file),
              "44100\n2\n16\n");
    // The smaller of the two sizes keeps the iterator within a file shorter than its header; such
    // a track comes out empty.
    tracks[number] = Bytes(wav.begin() + std::min(wav.size(), kWavHeaderSize), wav.end());
  }
  return tracks;
}

TEST(SimulatedAudioCd, WrittenAtOnceKeepsItsLayoutNumbersAndCdText) {
  SimulatedDrive drive("cd-r");
  Host host;
  const AudioDisc disc;
  disc.Burn(host);
  EXPECT_EQ(drive.Refused(), "");

  // The table of contents, and each track's start.
  const mmc::FullToc toc = host.FullToc();
  // Three entries come first, for the first track, the last track and the lead-out, and then one
  // for each of the two tracks. That is why the lead-out is at 2 and track 2 at 4.
  ASSERT_EQ(toc.entries.size(), 5u);
  EXPECT_EQ(toc.entries[2].point_time, (mmc::Msf{0, 18, 0}));  // the lead-out at 1200 + 150
  EXPECT_EQ(toc.entries[4].point_time, (mmc::Msf{0, 12, 0}));  // track 2 at 750 + 150
  EXPECT_TRUE(
      std::ranges::all_of(toc.entries, [](const auto& entry) { return entry.control == 0; }));
  ASSERT_EQ(host.Send(mmc::MakeReadToc(mmc::TocFormat::CdText, 0, false, 4096), {}, 4096), 0u);
  const auto text = mmc::CdTextAnswer::Parse(host.answer());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->packs, disc.packs);

  // Samples and the Q channel: positions with their index, and now and then a number.
  EXPECT_EQ(host.ReadCd(AudioDisc::kTrack2 + 5, 3, 0, kAudioBlock), Samples(2, 5, 3));
  // The host never sent block 600; the drive made it from the cue sheet's generated form, as
  // silence.
  EXPECT_EQ(host.ReadCd(AudioDisc::kTrack2Pause, 1, 0, kAudioBlock), Bytes(kAudioBlock));
  // Behind index 1 the frame count runs from the start of the track, also past index 2: block 401
  // still reads 401. In a pause it counts down to index 1: 750 - 601 = 149.
  const struct {
    uint32_t block;
    uint8_t track, index;
    uint32_t track_frames;
  } positions[] = {{5, 1, 1, 5},
                   {AudioDisc::kIndex2 + 1, 1, 2, AudioDisc::kIndex2 + 1},
                   {AudioDisc::kTrack2Pause + 1, 2, 0, 149},
                   {AudioDisc::kTrack2 + 3, 2, 1, 3}};
  for (const auto& p : positions) {
    const auto q = host.QAt(p.block);
    ASSERT_TRUE(q) << p.block;
    EXPECT_EQ(q->track, p.track) << p.block;
    EXPECT_EQ(q->index, p.index) << p.block;
    EXPECT_EQ(q->track_frames, p.track_frames) << p.block;
    EXPECT_EQ(q->block, static_cast<int32_t>(p.block));
  }
  const auto catalog = host.NumberAt(110), isrc = host.NumberAt(160),
             none = host.NumberAt(AudioDisc::kTrack2 + 110);
  ASSERT_TRUE(catalog && isrc);
  EXPECT_EQ(catalog->number, AudioDisc::kCatalog);
  EXPECT_EQ(isrc->number, AudioDisc::kIsrc);
  // A number in the Q channel leaves room for just the frame of the absolute time. The 150 blocks
  // before block 0 are two whole seconds, so block 160 gives 160 % 75 = 10 with or without them.
  EXPECT_EQ(isrc->frame, 160 % 75);
  EXPECT_FALSE(none);  // track 2 has no ISRC
  // Raw P to W: P marks the pause.
  const Bytes raw = host.ReadCd(AudioDisc::kTrack2Pause, 1, mmc::ReadCdCommand::kRawPw,
                                kAudioBlock + cd::kSubChannelSize);
  EXPECT_TRUE(
      std::all_of(raw.begin() + kAudioBlock, raw.end(), [](uint8_t b) { return b & 0x80; }));

  // The lead-in as drives give it: CD-TEXT in R to W, the table of contents in Q.
  const Bytes rw = host.ReadCd(static_cast<uint32_t>(kLeadInStart + 1), 1, mmc::ReadCdCommand::kRw,
                               kAudioBlock + cd::kRwBlockSize);
  // 96 symbols of six bits make 72 bytes, which is four packs of 18. The disc's eight packs thus
  // fill two lead-in blocks, and the second one starts with pack 4.
  const auto lead_in_packs =
      cd::RwToPacks(std::span<const uint8_t, cd::kRwBlockSize>(rw.data() + kAudioBlock, 96));
  EXPECT_EQ(lead_in_packs[0], disc.packs[4]);  // the second block's first pack
  std::vector<uint8_t> points;
  // One read for every three blocks gives each of the five points once. Byte 2 of the formatted Q
  // channel is the point, and the lead-in names the tracks before A0, A1 and A2.
  for (int32_t block = kLeadInStart; block < kLeadInStart + 15; block += 3) {
    const Bytes q = host.ReadCd(static_cast<uint32_t>(block), 1, mmc::ReadCdCommand::kFormattedQ,
                                kAudioBlock + 16);
    points.push_back(q[kAudioBlock + 2]);
  }
  EXPECT_EQ(points, (std::vector<uint8_t>{0x01, 0x02, 0xA0, 0xA1, 0xA2}));

  using Format = mmc::ReadSubChannelCommand::Format;
  EXPECT_EQ(host.ReadSubChannel(Format::CatalogNumber).number, AudioDisc::kCatalog);
  const mmc::SubChannelData track_isrc = host.ReadSubChannel(Format::Isrc, 1);
  EXPECT_TRUE(track_isrc.valid);
  EXPECT_EQ(track_isrc.number, AudioDisc::kIsrc);
  EXPECT_FALSE(host.ReadSubChannel(Format::Isrc, 2).valid);
  // Track 2 at index 0 matches block 600, the last block of the program area read above. Another
  // read put in between could change what is expected here.
  const mmc::SubChannelData position = host.ReadSubChannel(Format::CurrentPosition);
  EXPECT_EQ(position.track, 2);
  EXPECT_EQ(position.index, 0);

  // Outside readers: the cue sheet with its CD-TEXT, and the tracks split from the BIN.
  ExpectCdInfo(drive,
               {"  1: 00:02:00  000000 audio", "  2: 00:12:00  000750 audio",
                "170: 00:18:00  001200 leadout", "Media Catalog Number (MCN): 0123456789012",
                "TITLE: Album \xC3\x89t\xC3\xA9", "TITLE: First \xC3\xBC", "PERFORMER: Guest"});
  EXPECT_EQ(SplitTracks(drive),
            (std::map<int, Bytes>{{1, Samples(1, 0, AudioDisc::kTrack2Pause)},
                                  {2, Samples(2, 0, AudioDisc::kLeadOut - AudioDisc::kTrack2)}}));
  ExpectCdTextFile(drive, {"TITLE: Album \xC3\x89t\xC3\xA9", "PERFORMER: Guest"});
  const Bytes cd_text = FileBytes(drive.HostCdTextFile());
  ASSERT_EQ(cd_text.size(), disc.packs.size() * cd::CdTextPack::kSize);
  EXPECT_EQ(cd::ParsePacks(cd_text).size(), disc.packs.size());  // every CRC checks
}

TEST(SimulatedAudioCd, RefusesCueSheetsThatMmcRefuses) {
  using Entries = std::vector<CueSheetEntry>;
  // Positions in the list that AudioDisc::Sheet makes; they must be kept in step with it.
  constexpr size_t kLeadIn = 2, kTrack1Pause = 5, kTrack1 = 6, kIndex2 = 7, kTrack2Pause = 8,
                   kTrack2 = 9, kLeadOut = 10;
  // Each change breaks one rule by a small margin. Track 2 at 500 lies before its pause at 600, a
  // first pause from -75 lasts one second, and a lead-out at 1000 leaves track 2 with 250 blocks
  // where four seconds need 300.
  const struct {
    const char* what;
    void (*change)(Entries&);
    uint32_t sense = kInvalidParameters;
  } cases[] = {
      {"no lead-in", [](Entries& e) { e.erase(e.begin() + kLeadIn); }},
      {"no lead-out", [](Entries& e) { e.pop_back(); }},
      {"an entry behind the lead-out", [](Entries& e) { e.push_back(e[kTrack2]); }},
      {"a track number that does not rise",
       [](Entries& e) { e[kTrack2Pause].track = e[kTrack2].track = 3; }},
      {"a time out of order", [](Entries& e) { e[kTrack2].block = 500; }},
      {"an index left out", [](Entries& e) { e[kIndex2].index = 3; }},
      {"no index 1", [](Entries& e) { e.erase(e.begin() + kTrack2); }},
      {"data in an audio track", [](Entries& e) { e[kTrack2].data_form = cd::kMode1; }},
      {"a control that changes in a track", [](Entries& e) { e[kIndex2].control = 2; }},
      {"R to W outside the lead-in",
       [](Entries& e) { e[kTrack1].data_form = cd::kAudio | cd::kWithRw; }},
      {"a lead-in that does not begin the disc", [](Entries& e) { e[kLeadIn].block = 0; }},
      {"a first pause under two seconds", [](Entries& e) { e[kTrack1Pause].block = -75; }},
      {"a track under four seconds", [](Entries& e) { e[kLeadOut].block = 1000; }},
      {"a bad ISRC", [](Entries& e) { e[3].text[2] = '-'; }},
      {"an ISRC of another track", [](Entries& e) { e[3].text[0] = e[4].text[0] = 2; }},
      {"a catalogue number with a letter", [](Entries& e) { e[0].text[1] = 'A'; }},
      {"a lead-out past the disc", [](Entries& e) { e[kLeadOut].block = 400000; }, 0x052100},
  };
  SimulatedDrive drive("cd-r");
  Host host;
  ASSERT_EQ(host.SetParameters({.write_type = Page::WriteType::SessionAtOnce,
                                .track_mode = Page::kAudioTrack,
                                .block_type = Page::kRaw}),
            0u);
  const cd::CueSheet sound = AudioDisc().Sheet();
  for (const auto& c : cases) {
    // A fresh copy for every case, so the faults do not add up.
    cd::CueSheet sheet = sound;
    c.change(sheet.entries);
    EXPECT_EQ(host.SendCueSheet(sheet), c.sense) << c.what;
  }
  Bytes unknown_form = sound.Write();
  // Changed in the written bytes, at the data form of entry 9, the fourth byte of that entry.
  unknown_form[kTrack2 * CueSheetEntry::kSize + 3] = 0x02;
  EXPECT_EQ(
      host.Send(
          mmc::SendCueSheetCommand{.size = static_cast<uint32_t>(unknown_form.size())}.Write(),
          unknown_form),
      kInvalidParameters);

  // Then the blocks come in order, in the sizes that the sheet gives, and none that the drive
  // makes.
  const AudioDisc disc;
  // The sound sheet is taken after all the refused ones, so none of them left the drive in a state
  // that blocks it.
  ASSERT_EQ(host.SendCueSheet(sound), 0u);
  EXPECT_EQ(host.Write(0, Samples(1, 0, 1), kAudioBlock), kBadAddress);  // the lead-in comes first
  ASSERT_EQ(host.Write(kLeadInStart, disc.LeadIn(), cd::kRwBlockSize), 0u);
  // The address is the one due next, but the sheet gives audio frames of 2352 bytes, so the sense
  // speaks of the command and not of the address.
  EXPECT_EQ(host.Write(0, Bytes(2048), 2048), 0x052400u);
  EXPECT_EQ(host.Write(AudioDisc::kTrack2Pause - 10, Samples(1, 0, 20), kAudioBlock), kBadAddress);
  EXPECT_EQ(host.Write(AudioDisc::kTrack2, Samples(2, 0, 1), kAudioBlock), kBadAddress);
  EXPECT_EQ(host.Synchronize(), 0u);
  // The session is not closed: no table of contents yet.
  EXPECT_EQ(host.Send(mmc::MakeReadToc(mmc::TocFormat::FullToc, 0, true, 2048), {}, 2048),
            0x052400u);
}

// A mixed-mode disc track-at-once: a data track, then audio with its ISRC from the write
// parameters.
TEST(SimulatedAudioCd, WritesAudioAndDataTrackAtOnce) {
  SimulatedDrive drive("cd-r");
  Host host;
  constexpr uint32_t kDataBlocks = 320, kAudioBlocks = 400;
  // 320 + 2 + 150 = 472. With the 150 blocks before block 0 that makes 622, or 00:08:22, as
  // cd-info shows below.
  constexpr uint32_t kAudioStart = kDataBlocks + 2 + 150;  // behind the run-out and the pause
  ASSERT_EQ(host.SetParameters({.track_mode = Page::kCdDataTrack, .block_type = Page::kMode1}), 0u);
  ASSERT_EQ(host.Write(0, Bytes(kDataBlocks * 2048, 0x33), 2048), 0u);
  // Ends the data track. The parameters set next then belong to a new track, which is how the ISRC
  // reaches track 2.
  ASSERT_EQ(host.Synchronize(), 0u);
  ASSERT_EQ(host.SetParameters({.track_mode = Page::kAudioTrack | Page::kCopyPermitted,
                                .block_type = Page::kRaw,
                                .isrc = mmc::NumberField("GBAAA2600042")}),
            0u);
  // The refused write moves nothing: the next one starts at the same address and is taken.
  EXPECT_EQ(host.Write(kAudioStart, Bytes(2048), 2048), 0x052400u);  // audio takes whole frames
  ASSERT_EQ(host.Write(kAudioStart, Samples(2, 0, kAudioBlocks), kAudioBlock), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);
  ASSERT_EQ(host.Send(mmc::CloseTrackSessionCommand{.function = 2}.Write()), 0u);

  EXPECT_EQ(host.ReadCd(kAudioStart, 2, 0, kAudioBlock), Samples(2, 0, 2));
  EXPECT_EQ(host.Send(mmc::BlockTransfer{.block = kAudioStart, .count = 1}.Write(), {}, 2048),
            0x056400u);  // samples read with READ CD only
  // Block 5 lies in the data track, so asking for audio there is refused with the same sense as
  // plain reading of samples.
  EXPECT_EQ(host.Send(mmc::ReadCdCommand{.expected = mmc::ReadCdCommand::SectorType::Audio,
                                         .block = 5,
                                         .count = 1,
                                         .fields = mmc::ReadCdCommand::kUserData}
                          .Write(),
                      {}, kAudioBlock),
            0x056400u);
  // Block 471 is the last of the pause. It already belongs to track 2, at index 0 and with that
  // track's control bits.
  const auto pause = host.QAt(kAudioStart - 1);
  ASSERT_TRUE(pause);
  EXPECT_EQ(pause->track, 2);
  EXPECT_EQ(pause->index, 0);
  EXPECT_EQ(pause->control, Page::kCopyPermitted);
  EXPECT_EQ(host.ReadSubChannel(mmc::ReadSubChannelCommand::Format::Isrc, 2).number,
            "GBAAA2600042");
  ExpectCdInfo(drive, {"  1: 00:02:00  000000 data", "  2: 00:08:22  000472 audio  false  yes",
                       "170: 00:13:47  000872 leadout"});
  const auto tracks = SplitTracks(drive);
  ASSERT_TRUE(tracks.contains(2));
  EXPECT_EQ(tracks.at(2), Samples(2, 0, kAudioBlocks));
  // The data track's user data, raw with their codes.
  const Bytes bin = FileBytes(drive.HostBinFile());
  // A raw data sector begins with 12 bytes of sync and three of address. The mode is therefore
  // byte 15, and the user data starts at 16.
  EXPECT_EQ(bin[15], 1);  // mode 1
  EXPECT_EQ(bin[16], 0x33);
}

// A mixed-mode disc at once: the data track first, with the pause that audio needs behind data.
TEST(SimulatedAudioCd, WritesMixedModeAtOnce) {
  constexpr int32_t kAudioPause = 400, kAudio = 550, kLeadOut = 900;
  SimulatedDrive drive("cd-r");
  Host host;
  ASSERT_EQ(host.SetParameters({.write_type = Page::WriteType::SessionAtOnce,
                                .track_mode = Page::kCdDataTrack,
                                .block_type = Page::kMode1}),
            0u);
  cd::CueSheet sheet{{Position(0, 0, cd::kGeneratedAudio, kPause, kDataControl),
                      Position(1, 0, cd::kMode1, kPause, kDataControl),
                      Position(1, 1, cd::kMode1, 0, kDataControl),
                      Position(2, 0, cd::kGeneratedAudio, kAudioPause),
                      Position(2, 1, cd::kAudio, kAudio),
                      Position(CueSheetEntry::kLeadOut, 1, cd::kGeneratedAudio, kLeadOut)}};
  cd::CueSheet short_pause = sheet;
  // The pause would begin at 475 and leave 75 blocks before the audio at 550, one second instead
  // of two.
  short_pause.entries[3].block = kAudio - 75;
  EXPECT_EQ(host.SendCueSheet(short_pause), kInvalidParameters);
  ASSERT_EQ(host.SendCueSheet(sheet), 0u);
  // Track 1's pause has the data form in the sheet and not a generated one, so the host sends it
  // too: 400 + 150 = 550 blocks from -150 on.
  ASSERT_EQ(host.Write(kPause, Bytes((kAudioPause - kPause) * 2048, 0x44), 2048), 0u);
  ASSERT_EQ(host.Write(kAudio, Samples(2, 0, kLeadOut - kAudio), kAudioBlock), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);
  EXPECT_EQ(drive.ReadBlocks(kAudioPause - 1, 1), std::string(2048, 0x44));
  ExpectCdInfo(drive, {"Disc mode is listed as: CD-ROM Mixed", "  1: 00:02:00  000000 data",
                       "  2: 00:09:25  000550 audio", "170: 00:14:00  000900 leadout"});
  EXPECT_EQ(SplitTracks(drive).at(2), Samples(2, 0, kLeadOut - kAudio));
}

TEST(SimulatedAudioCd, SwappingDriveAnswersSamplesBigEndian) {
  SimulatedDrive drive("cd-r");
  drive.SetTraits({.swaps_audio_bytes = true});
  Host host;
  AudioDisc().Burn(host);
  Bytes swapped = Samples(1, 10, 1);
  // Swaps the two bytes of each 16-bit sample; left and right keep their places.
  for (size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_EQ(host.ReadCd(10, 1, 0, kAudioBlock), swapped);
  ASSERT_EQ(host.Send(mmc::MakeInquiry(36), {}, 36), 0u);
  EXPECT_EQ(std::string(host.answer().begin() + 16, host.answer().begin() + 30), kSwappingProduct);
  // The host wrote its samples in the usual order, and the BIN holds them so: the swap is in what
  // the drive answers to reads.
  EXPECT_EQ(SplitTracks(drive).at(1), Samples(1, 0, AudioDisc::kTrack2Pause));  // the disc is right
}

TEST(SimulatedAudioCd, TrackAtOnceOnlyDriveHasNoCueSheetsNorRawWriting) {
  SimulatedDrive drive("cd-r");
  drive.SetTraits({.track_at_once_only = true});
  Host host;
  EXPECT_EQ(host.SetParameters({.write_type = Page::WriteType::SessionAtOnce,
                                .track_mode = Page::kAudioTrack,
                                .block_type = Page::kRaw}),
            kInvalidParameters);
  EXPECT_EQ(host.SetParameters({.write_type = Page::WriteType::Raw,
                                .track_mode = Page::kAudioTrack,
                                .block_type = Page::kRawWithRawPw}),
            kInvalidParameters);
  // The sense tells of an unknown command, not of a bad sheet; the same sheet is taken by a drive
  // without this trait.
  EXPECT_EQ(host.SendCueSheet(AudioDisc().Sheet()), 0x052000u);
  ASSERT_EQ(host.Send(mmc::MakeGetConfiguration(mmc::FeatureSelection::All, 0, 4096), {}, 4096),
            0u);
  const auto features = mmc::Configuration::Parse(host.answer());
  ASSERT_TRUE(features);
  EXPECT_FALSE(features->Find(mmc::Feature::CdMastering));
  ASSERT_TRUE(features->Find(mmc::Feature::CdTrackAtOnce));

  // Track-at-once audio: the drive's pause between tracks, and no index marks.
  ASSERT_EQ(host.SetParameters({.track_mode = Page::kAudioTrack, .block_type = Page::kRaw}), 0u);
  ASSERT_EQ(host.Write(0, Samples(1, 0, 300), kAudioBlock), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);
  // Track 1 ends at 300 and the drive puts 150 blocks of pause behind it, so 450 is the first
  // address that the host may write.
  ASSERT_EQ(host.Write(450, Samples(2, 0, 300), kAudioBlock), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);
  ASSERT_EQ(host.Send(mmc::CloseTrackSessionCommand{.function = 2}.Write()), 0u);
  ExpectCdInfo(drive, {"  1: 00:02:00  000000 audio", "  2: 00:08:00  000450 audio",
                       "170: 00:12:00  000750 leadout"});
  EXPECT_EQ(SplitTracks(drive),
            (std::map<int, Bytes>{{1, Samples(1, 0, 300)}, {2, Samples(2, 0, 300)}}));
}

// The disc that the spindle puts aside takes its raw sectors and CD-TEXT along; the cue sheet of
// the shorter disc written on the next blank shows that disc's track alone.
TEST(SimulatedAudioCd, ABlankFromTheStackKeepsNoneOfTheFilesOfTheDiscPutAside) {
  SimulatedDrive drive("cd-r");
  drive.StackBlanks({"cd-r"});
  Host host;
  const AudioDisc disc;
  disc.Burn(host);
  // Read before the eject, since the files go with the disc put aside and are gone from these
  // paths afterwards.
  const Bytes bin = FileBytes(drive.HostBinFile()), cd_text = FileBytes(drive.HostCdTextFile());
  ASSERT_FALSE(bin.empty() || cd_text.empty());
  ASSERT_EQ(host.Send(mmc::StartStopUnitCommand{.load_eject = true}.Write()), 0u);
  host.Send(Bytes(6));  // takes the unit attention of the new disc

  EXPECT_EQ(FileBytes(drive.StackedDiscHostFile(1) + ".bin"), bin);
  EXPECT_EQ(FileBytes(drive.StackedDiscHostFile(1) + ".cdt"), cd_text);
  for (const std::string& file :
       {drive.HostBinFile(), drive.HostCdTextFile(), drive.HostCueFile()}) {
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
  ASSERT_EQ(host.SetParameters({.track_mode = Page::kAudioTrack, .block_type = Page::kRaw}), 0u);
  // Track number 3 in the pattern gives samples that the first disc never held, so anything left
  // over from it would show in the split track.
  ASSERT_EQ(host.Write(0, Samples(3, 0, 300), kAudioBlock), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);
  ASSERT_EQ(host.Send(mmc::CloseTrackSessionCommand{.function = 2}.Write()), 0u);
  ExpectCdInfo(drive, {"  1: 00:02:00  000000 audio", "170: 00:06:00  000300 leadout"});
  EXPECT_EQ(SplitTracks(drive), (std::map<int, Bytes>{{1, Samples(3, 0, 300)}}));
}

// A block written raw: its samples, then P to W as on the disc, with R to W where given.
Bytes RawBlock(ByteView samples, const std::array<uint8_t, 12>& q, bool pause,
               const cd::RwBlock& rw = {}) {
  // Laid out first as eight channels of 12 bytes each: P at 0, Q at 12, then R to W. The
  // conversion below spreads them so that each byte holds one bit of every channel.
  std::array<uint8_t, cd::kSubChannelSize> channels{};
  if (pause) std::fill_n(channels.begin(), 12, 0xFF);
  std::ranges::copy(q, channels.begin() + 12);
  cd::ConvertPackedToRawSubChannel(channels);
  // Has to follow the conversion, because `rw` already holds one symbol for each raw byte, in the
  // six bits below P and Q.
  for (size_t i = 0; i < channels.size(); ++i) channels[i] |= rw[i];
  Bytes block(samples.begin(), samples.end());
  // Callers pass no samples for the lead-in, the pauses and the lead-out; the block is then filled
  // with zeros, which is silence.
  block.resize(kAudioBlock);
  block.insert(block.end(), channels.begin(), channels.end());
  return block;
}

// The lead-in's Q channel, whose points make the table of contents (here only the first track's).
std::array<uint8_t, 12> LeadInQ(int32_t block, bool broken = false) {
  const auto time = cd::BlockToBcdTime(block);
  std::array<uint8_t, 12> q = {0x01, 0, 0xA0, time[0], time[1], time[2], 0, 0x01, 0, 0};
  // The checksum covers the first ten bytes and is stored with its high byte first. Flipping its
  // lowest bit is enough to make the block invalid.
  const uint16_t crc = cd::CalcSubChannelCRC(std::span(q).first(10)) ^ (broken ? 1 : 0);
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
  return q;
}

// R to W symbols of a block of the program area, as CD+G carries them: each block differs.
cd::RwBlock Graphics(int32_t block) {
  cd::RwBlock rw;
  // The mask keeps the six bits of R to W and leaves the top two clear, so that P and Q are
  // untouched when RawBlock combines them.
  for (size_t i = 0; i < rw.size(); ++i) rw[i] = static_cast<uint8_t>((block * 7 + i) & 0x3F);
  return rw;
}

// Two audio tracks written raw: the host makes the lead-in with CD-TEXT, the Q channel with an
// index mark and an ISRC, graphics in the second track's R to W channels, and the lead-out.
TEST(SimulatedAudioCd, WrittenRawFollowsTheHostsQChannel) {
  constexpr int32_t kIndex2 = 200, kTrack2Pause = 400, kTrack2 = 475, kLeadOut = 875;
  constexpr int32_t kLeadOutBlocks = 6750;
  constexpr char kIsrc[] = "FRZZZ2600007";
  constexpr uint32_t kRawSize = kAudioBlock + cd::kSubChannelSize;
  const std::vector<cd::PackBytes> packs = MakeCdText({"Raw", "One", "Two"}, {"", "", "Solo"});
  // A rewritable disc, since the test blanks it at the end.
  SimulatedDrive drive("cd-rw");
  Host host;
  ASSERT_EQ(host.SetParameters({.write_type = Page::WriteType::Raw,
                                .track_mode = Page::kAudioTrack,
                                .block_type = Page::kRawWithRawPw}),
            0u);
  const Bytes bad = RawBlock({}, LeadInQ(kLeadInStart, true), false);
  // One bad checksum refuses the write. The sound lead-in is later written from the same address,
  // so the refusal has not moved the drive on.
  EXPECT_EQ(host.Write(kLeadInStart, bad, kRawSize), kInvalidParameters);

  Bytes blocks;
  const auto add = [&](const Bytes& block) {
    blocks.insert(blocks.end(), block.begin(), block.end());
  };
  for (int32_t block = kLeadInStart; block < kPause; ++block) {
    add(RawBlock({}, LeadInQ(block), false,
                 cd::LeadInRw(packs, static_cast<uint32_t>(block - kLeadInStart))));
  }
  for (int32_t block = kPause; block < kLeadOut; ++block) {
    const bool second = block >= kTrack2Pause;
    // The start is index 1 of the track, and blocks before it are its pause: -150 to -1 for track
    // 1 and 400 to 474 for track 2. The frame count falls to 1 at the last block of the pause and
    // starts from 0 at index 1.
    const int32_t start = second ? kTrack2 : 0;
    const bool pause = block < start;
    std::array<uint8_t, 12> q =
        cd::SubChannelQ{
            .track = static_cast<uint8_t>(second ? 2 : 1),
            .index = static_cast<uint8_t>(pause                         ? 0
                                          : !second && block >= kIndex2 ? 2
                                                                        : 1),
            .track_frames = static_cast<uint32_t>(pause ? start - block : block - start),
            .block = block}
            .Write();
    // Blocks 60, 160, 260 and 360 carry the ISRC in place of their position. The pause never
    // matches, because the remainder of a negative block is not positive. Checks of positions in
    // track 1 must keep clear of these blocks.
    if (!second && block % 100 == 60) {
      q = *cd::SubChannelNumber{.mode = cd::SubChannelNumber::kIsrc,
                                .number = kIsrc,
                                .frame = static_cast<uint8_t>(block % 75)}
               .Write();
    }
    const Bytes samples = pause || block < 0 ? Bytes() : Samples(second ? 2 : 1, block - start, 1);
    add(RawBlock(samples, q, pause, second && !pause ? Graphics(block) : cd::RwBlock{}));
  }
  for (int32_t block = kLeadOut; block < kLeadOut + kLeadOutBlocks; ++block) {
    add(RawBlock({},
                 cd::SubChannelQ{.track = cd::SubChannelQ::kLeadOutTrack,
                                 .track_frames = static_cast<uint32_t>(block - kLeadOut),
                                 .block = block}
                     .Write(),
                 false));
  }
  // A single run of 11484 + 1025 + 6750 blocks, from -11634 to 7624. In raw writing the host
  // supplies the pauses and the lead-out as well, so no address is skipped.
  ASSERT_EQ(host.Write(kLeadInStart, blocks, kRawSize), 0u);
  ASSERT_EQ(host.Synchronize(), 0u);

  const mmc::FullToc toc = host.FullToc();
  // The lead-in that was written holds no point for track 2, and no cue sheet was sent. The
  // track's entry therefore comes from the Q channel of the program area.
  ASSERT_EQ(toc.entries.size(), 5u);
  EXPECT_EQ(toc.entries[4].point_time, (mmc::Msf{0, 8, 25}));  // track 2 at 475 + 150
  EXPECT_EQ(host.QAt(kIndex2 + 1)->index, 2);
  EXPECT_EQ(host.ReadSubChannel(mmc::ReadSubChannelCommand::Format::Isrc, 1).number, kIsrc);
  ASSERT_EQ(host.Send(mmc::MakeReadToc(mmc::TocFormat::CdText, 0, false, 4096), {}, 4096), 0u);
  EXPECT_EQ(mmc::CdTextAnswer::Parse(host.answer())->packs, packs);
  // The last text spans two lines of output, which ties the performer to the title of track 2 and
  // not just to the disc.
  ExpectCdInfo(drive, {"  2: 00:08:25  000475 audio", "170: 00:13:50  000875 leadout", "TITLE: Raw",
                       "TITLE: Two\n\tPERFORMER: Solo"});
  EXPECT_EQ(SplitTracks(drive), (std::map<int, Bytes>{{1, Samples(1, 0, kTrack2Pause)},
                                                      {2, Samples(2, 0, kLeadOut - kTrack2)}}));

  // The graphics read back alone, and beside P and Q; blocks without them read as none.
  const auto rw_at = [&](int32_t block, uint8_t selection) {
    const Bytes read = host.ReadCd(static_cast<uint32_t>(block), 1, selection, kRawSize);
    return Bytes(read.begin() + kAudioBlock, read.end());
  };
  const cd::RwBlock graphics = Graphics(kTrack2 + 10);
  EXPECT_EQ(rw_at(kTrack2 + 10, mmc::ReadCdCommand::kRw), Bytes(graphics.begin(), graphics.end()));
  // Block 474 is the last of track 2's pause, just before the graphics begin.
  EXPECT_EQ(rw_at(kTrack2 - 1, mmc::ReadCdCommand::kRw), Bytes(cd::kRwBlockSize, 0));
  const Bytes pw = rw_at(kTrack2 + 10, mmc::ReadCdCommand::kRawPw);
  const cd::SubChannelQ q = *host.QAt(kTrack2 + 10);
  // Built from the Q channel as read back, with P clear because the block is outside a pause. The
  // comparison thus covers all 96 bytes, including the checksum of Q.
  const Bytes expected = RawBlock({}, q.Write(), false, graphics);
  EXPECT_EQ(pw, Bytes(expected.begin() + kAudioBlock, expected.end()));
  // Blanked, the disc keeps none.
  ASSERT_EQ(
      host.Send(mmc::BlankCommand{.type = static_cast<uint8_t>(mmc::BlankCommand::Type::Minimal)}
                    .Write()),
      0u);
  // `+=` adds to the file name itself, where `/=` would look for the file inside a folder of that
  // name.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(drive.File()) += u".rw"));
}

}  // namespace
}  // namespace vorx::test
