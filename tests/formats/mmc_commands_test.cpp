#include <gtest/gtest.h>

#include "formats/mmc/capacities.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/mode_pages.h"

namespace vorx::mmc {
namespace {

std::vector<uint8_t> BytesOf(const Cdb& cdb) { return {cdb.bytes().begin(), cdb.bytes().end()}; }

TEST(MmcCommands, BlocksCarryTheirFieldsWhereADriveLooks) {
  // A few command blocks as a drive receives them.
  EXPECT_EQ(
      BytesOf(CloseTrackSessionCommand{.immediate = true, .function = 2, .track = 0x102}.Write()),
      (std::vector<uint8_t>{0x5B, 1, 2, 0, 1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(BytesOf(BlockTransfer{
                .opcode = Opcode::Write12, .block = 0x01020304, .count = 0x0506, .streaming = true}
                        .Write()),
            (std::vector<uint8_t>{0xAA, 0, 1, 2, 3, 4, 0, 0, 5, 6, 0x80, 0}));
  EXPECT_EQ(BytesOf(ReserveTrackCommand{.blocks = 0x11223344}.Write()),
            (std::vector<uint8_t>{0x53, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0}));

  const auto read_cd =
      ReadCdCommand::Parse(ReadCdCommand{.expected = ReadCdCommand::SectorType::Form1,
                                         .block = 70000,
                                         .count = 0x012345,
                                         .fields = ReadCdCommand::kUserData}
                               .Write()
                               .bytes());
  EXPECT_EQ(read_cd.expected, ReadCdCommand::SectorType::Form1);
  EXPECT_EQ(read_cd.block, 70000u);
  EXPECT_EQ(read_cd.count, 0x012345u);
  EXPECT_EQ(BlockTransfer::Parse(ReadCdCommand{.block = 9, .count = 3}.Write().bytes())->count, 3u);
  EXPECT_FALSE(BlockTransfer::Parse(SynchronizeCacheCommand{}.Write().bytes()));

  const auto reserve = ReserveTrackCommand::Parse(
      ReserveTrackCommand{.by_address = true, .address = 0x8000}.Write().bytes());
  EXPECT_TRUE(reserve.by_address);
  EXPECT_EQ(reserve.address, 0x8000u);
  const auto unit = StartStopUnitCommand::Parse(
      StartStopUnitCommand{.immediate = true, .load_eject = true}.Write().bytes());
  EXPECT_TRUE(unit.immediate && unit.load_eject && !unit.start);
  const auto format = FormatUnitCommand::Parse(FormatUnitCommand{}.Write().bytes());
  EXPECT_TRUE(format.format_data && !format.complete_list && format.other_bits == 0);
  EXPECT_EQ(format.list_format, FormatUnitCommand::kFormatListCode);
  const auto blank =
      BlankCommand::Parse(BlankCommand{.immediate = true, .type = 1}.Write().bytes());
  EXPECT_TRUE(blank.immediate);
  EXPECT_EQ(blank.type, 1);
  const auto speed =
      SetCdSpeedCommand::Parse(SetCdSpeedCommand{.read = 7056, .write = 0xFFFF}.Write().bytes());
  EXPECT_EQ(speed.read, 7056);
  EXPECT_EQ(speed.write, 0xFFFF);
}

TEST(MmcCommands, DrivesFindWhatTheQuestionsAsk) {
  const Cdb toc = MakeReadToc(TocFormat::FullToc, 3, true, 804);
  const auto asked = ReadTocRequest::Parse(toc.bytes());
  EXPECT_TRUE(asked.msf);
  EXPECT_EQ(asked.format, static_cast<uint8_t>(TocFormat::FullToc));
  EXPECT_EQ(asked.track_or_session, 3);
  EXPECT_EQ(AllocationLengthOf(toc.bytes()), 804);

  const Cdb track = MakeReadTrackInformation(TrackAddress::FirstOpenFrom, 4, 48);
  const auto track_asked = ReadTrackInformationRequest::Parse(track.bytes());
  EXPECT_TRUE(track_asked.first_open);
  EXPECT_EQ(track_asked.addressing, TrackAddress::Number);
  EXPECT_EQ(track_asked.address, 4u);

  const auto structure = ReadDiscStructureRequest::Parse(
      MakeReadDiscStructure(DiscStructure::LayerBoundary, 1, 0, true, 12).bytes());
  EXPECT_TRUE(structure.blu_ray);
  EXPECT_EQ(structure.layer, 1);
  EXPECT_EQ(structure.format, static_cast<uint8_t>(DiscStructure::LayerBoundary));
  EXPECT_EQ(AllocationLengthOf(MakeRequestSense(18).bytes()), 18);
  EXPECT_EQ(AllocationLengthOf(MakeInquiry(36).bytes()), 36);
  EXPECT_EQ(
      AllocationLengthOf(MakeReadDiscStructure(DiscStructure::Physical, 0, 0, false, 2052).bytes()),
      2052);
  EXPECT_FALSE(AllocationLengthOf(MakeReadCapacity().bytes()));
  EXPECT_EQ(GetPerformanceRequest::Parse(MakeGetWriteSpeeds(64).bytes()).descriptors, 64);
}

TEST(MmcCommands, WriteParametersPageKeepsWhatItDoesNotName) {
  WriteParametersPage page{.underrun_protection = true,
                           .test_write = true,
                           .write_type = WriteParametersPage::WriteType::SessionAtOnce,
                           .multi_session = WriteParametersPage::kNextSessionAllowed,
                           .track_mode = WriteParametersPage::kCdDataTrack,
                           .block_type = WriteParametersPage::kForm1,
                           .session_format = WriteParametersPage::kCdRomXa,
                           .packet_size = 16,
                           .audio_pause = 150,
                           .sub_header = {0, 0, 8, 0},
                           .vendor_specific = {1, 2, 3, 4},
                           .length = WriteParametersPage::kLength + 4};
  page.isrc[3] = 'X';
  const std::vector<uint8_t> bytes = page.Write();
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(bytes[2], 0x52);
  EXPECT_EQ(bytes[3], 0xC4);
  const auto again = WriteParametersPage::Parse(bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Write(), bytes);
  EXPECT_EQ(again->vendor_specific, page.vendor_specific);

  // An older drive's page ends before the sub-header, and must stay that short.
  page.length = WriteParametersPage::kShortestLength;
  const std::vector<uint8_t> short_page = page.Write();
  EXPECT_EQ(short_page.size(), 16u);
  EXPECT_EQ(WriteParametersPage::Parse(short_page)->packet_size, 16u);

  std::vector<uint8_t> wrong_length = bytes;
  wrong_length[1] = 0x30;
  EXPECT_FALSE(WriteParametersPage::Parse(wrong_length));
  EXPECT_FALSE(
      WriteParametersPage::Parse(std::vector<uint8_t>(short_page.begin(), short_page.end() - 2)));
}

TEST(MmcCommands, ModeListsAndPagesRoundTrip) {
  const CapabilitiesPage capabilities{.reads = CapabilitiesPage::kReadsDvdRom,
                                      .mechanism = CapabilitiesPage::kTray,
                                      .maximum_read_speed = 8467,
                                      .buffer_kib = 2048,
                                      .current_write_speed = 5645,
                                      .write_speeds = {8467, 1411}};
  const auto answer =
      ModeSenseAnswer::Parse(ModeSenseAnswer{ModePage::Capabilities, capabilities.Write()}.Write());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, ModePage::Capabilities);
  const CapabilitiesPage read = CapabilitiesPage::Parse(answer->page);
  EXPECT_EQ(read.maximum_read_speed, 8467);
  EXPECT_EQ(read.current_write_speed, 5645);
  EXPECT_EQ(read.write_speeds, capabilities.write_speeds);
  EXPECT_EQ(read.Write(), answer->page);

  std::vector<uint8_t> list = WriteModeSelectList(WriteParametersPage{}.Write());
  const auto selected = ParseModeSelectList(list);
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->code, ModePage::WriteParameters);
  list[kModeHeaderSize] |= 0x80;  // the saveable bit is reserved here
  EXPECT_FALSE(ParseModeSelectList(list));
  list[kModeHeaderSize] &= 0x7F;
  list[7] = 8;  // a block descriptor
  EXPECT_FALSE(ParseModeSelectList(list));
}

TEST(MmcCommands, DescriptorsAndSmallAnswersRoundTrip) {
  const StreamingDescriptor streaming{.exact = true,
                                      .end_block = 2295103,
                                      .read_kilobytes = 22160,
                                      .read_milliseconds = 1000,
                                      .write_kilobytes = 5540,
                                      .write_milliseconds = 1000};
  const std::vector<uint8_t> list = streaming.Write();
  const auto parsed = StreamingDescriptor::Parse(list);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Write(), list);
  EXPECT_EQ(parsed->write_kilobytes, 5540u);
  EXPECT_FALSE(StreamingDescriptor::Parse(ByteView(list).Sub(0, 27)));

  const std::vector<uint32_t> speeds =
      ParseWriteSpeeds(WriteWriteSpeeds({{.end_block = 1, .read_speed = 2, .write_speed = 11080},
                                         {.end_block = 1, .read_speed = 2, .write_speed = 5540}}));
  EXPECT_EQ(speeds, (std::vector<uint32_t>{11080, 5540}));

  const auto buffer = BufferCapacity::Parse(BufferCapacity{.size = 1 << 21, .free = 4096}.Write());
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->size, 1u << 21);
  EXPECT_EQ(buffer->free, 4096u);
  EXPECT_FALSE(BufferCapacity::Parse(std::vector<uint8_t>(11)));

  const std::vector<uint8_t> inquiry =
      InquiryData{.vendor = "VORX", .product = "SIMULATED DRIVE", .revision = "1.00"}.Write();
  ASSERT_EQ(inquiry.size(), kInquirySize);
  const InquiryData data = InquiryData::Parse(inquiry);
  EXPECT_EQ(data.device_type, InquiryData::kMultimediaDevice);
  EXPECT_EQ(data.vendor, "VORX    ");
  EXPECT_EQ(data.Write(), inquiry);
}

}  // namespace
}  // namespace vorx::mmc
