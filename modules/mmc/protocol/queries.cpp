/*
 * Each query builds a command block, has the Device carry it with a buffer of bounded size, and
 * parses what came back into a record. An answer that cannot be parsed, or that holds an
 * impossible number, ends as a thrown Failure with BadDriveAnswer, and a failed command throws
 * from the Device itself. Queries whose answer begins with a two-byte length go through AskSized,
 * and optional parse results are unwrapped by Parsed. The record functions hand on what the drive
 * said, while the state functions built on them check the numbers and turn them into signed block
 * counts. Nothing is cached, so each call asks the drive again.
 */
#include "modules/mmc/protocol/queries.h"

#include "formats/mmc/sense.h"

namespace vorx::mmc {
namespace {

// Sums of two such numbers stay within 32 bits. The largest disc has about 2^26 blocks.
constexpr uint32_t kMaxBlocks = 1 << 29;
// Even and below 2^16, so that the cast in AskSized cannot wrap: a size of 0xFFFF would round up
// to 0x10000 and ask the drive for 0 bytes.
constexpr size_t kMaxAnswerSize = 0xFFFC;
constexpr size_t kDiscInformationSize = 34;
constexpr size_t kTrackInformationSize = 48;
constexpr size_t kModeSenseSize = 280;
constexpr size_t kAtipSize = 32;
constexpr size_t kFullTocSize = 4096;

// Drives send unsigned numbers, and 0xFFFFFFFF would become -1 in an int32_t. Here it throws
// instead; 2^29 itself still passes.
int32_t Blocks(uint32_t value) {
  Require(value <= kMaxBlocks, DriveError::BadDriveAnswer);
  return value;
}

// For the commands with a two-byte allocation length, whose answer starts with a two-byte length.
Bytes AskSized(Device& device, const std::function<Cdb(uint16_t)>& make, size_t size) {
  size = std::min(size + size % 2, kMaxAnswerSize);  // ATAPI moves whole words
  const Bytes answer = device.Ask(make(static_cast<uint16_t>(size)), size);
  const ByteView within = WithinLength16(answer);
  // Copied, because the view points into `answer`, which ends with this function.
  return Bytes(within.begin(), within.end());
}

// The parsed answer, or BadDriveAnswer.
template <typename Record>
Record Parsed(std::optional<Record> record) {
  // Must come before the dereference, which is undefined for an empty optional.
  Require(record.has_value(), DriveError::BadDriveAnswer);
  return std::move(*record);
}

std::string Unpadded(std::string_view field) {
  std::string text(field);
  // Before the trimming, so that padding with NULs goes as well: "AB\0\0" becomes "AB  " and then
  // "AB". An unprintable character inside the text stays as a space.
  std::ranges::replace_if(
      text, [](char c) { return c < ' ' || c > '~'; }, ' ');
  // For a field of nothing but blanks the search gives npos, and npos + 1 is 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text.erase(0, text.find_first_not_of(' '));
}

// Several flags may be set at once. kOpen follows next_writable_valid, which is why
// ReadTrackInformation fills the writable address and the free room only for an open track.
uint8_t TrackFlags(const TrackInformation& track) {
  const struct {
    bool set;
    uint8_t flag;
  } kFlags[] = {
      {track.copy, CTrackInfo::kCopy},
      {track.damaged, CTrackInfo::kDamaged},
      {track.layer_jump != 0, CTrackInfo::kLayerJump},
      {track.fixed_packets, CTrackInfo::kFixedPackets},
      {track.incremental, CTrackInfo::kIncremental},
      {track.blank, CTrackInfo::kBlank},
      {track.reserved, CTrackInfo::kReserved},
      {track.next_writable_valid, CTrackInfo::kOpen},
  };
  uint8_t flags = 0;
  for (const auto& row : kFlags) {
    if (row.set) flags |= row.flag;
  }
  return flags;
}

std::vector<uint32_t> SpeedsByPerformance(Device& device) {
  constexpr size_t kMaxDescriptors = 64;
  return ParseWriteSpeeds(
      device.Ask(MakeGetWriteSpeeds(kMaxDescriptors),
                 kPerformanceHeaderSize + kMaxDescriptors * kWriteSpeedDescriptorSize));
}

std::vector<uint32_t> SpeedsByCapabilities(Device& device) {
  const CapabilitiesPage page =
      CapabilitiesPage::Parse(ReadModePage(device, ModePage::Capabilities));
  // Either way the list has at least one entry, so ReadWriteSpeeds answers an empty list to
  // nobody.
  if (!page.write_speeds.empty()) return page.write_speeds;
  return {page.maximum_write_speed};  // from before there was a table
}

}  // namespace

Inquiry ReadInquiry(Device& device) {
  const Bytes answer = device.Ask(MakeInquiry(kInquirySize), kInquirySize);
  const InquiryData data = InquiryData::Parse(answer);
  // Unpadded makes strings of its own, so the result does not depend on `answer` any more.
  return {Unpadded(data.vendor), Unpadded(data.product), Unpadded(data.revision)};
}

Configuration ReadConfiguration(Device& device, uint16_t feature) {
  constexpr uint16_t kSize = 8 + 4 + 256;
  return Parsed(Configuration::Parse(
      device.Ask(MakeGetConfiguration(FeatureSelection::One, feature, kSize), kSize)));
}

Profile ReadCurrentProfile(Device& device) {
  // The current profile stands in the header of the answer, whichever feature is asked for.
  return ReadConfiguration(device, ToNumber(Feature::Core)).current_profile;
}

std::optional<FeatureDescriptor> ReadFeature(Device& device, Feature feature) {
  const Configuration configuration = ReadConfiguration(device, ToNumber(feature));
  // A drive without the feature may send the header alone or some other descriptor. Both mean "not
  // there" and give nullopt, while a refused command still throws.
  if (configuration.features.empty() || configuration.features[0].code != ToNumber(feature))
    return std::nullopt;
  return configuration.features[0];
}

// False both for a feature the drive lacks and for one that does not apply at the moment.
bool IsFeatureCurrent(Device& device, Feature feature) {
  const auto descriptor = ReadFeature(device, feature);
  return descriptor && descriptor->current;
}

Bytes ReadModePage(Device& device, ModePage code) {
  const auto page = ModeSenseAnswer::Parse(AskSized(
      device, [&](uint16_t size) { return MakeModeSense(code, size); }, kModeSenseSize));
  // A drive that sends another page than the one asked for would have its bytes read with the
  // wrong layout.
  Require(page && page->code == code, DriveError::BadDriveAnswer);
  return page->page;
}

DiscInformation ReadDiscRecord(Device& device) {
  return Parsed(
      DiscInformation::Parse(AskSized(device, MakeReadDiscInformation, kDiscInformationSize)));
}

DiscState ReadDiscInformation(Device& device) {
  using State = DiscInformation::SessionState;
  const DiscInformation answer = ReadDiscRecord(device);
  const DiscState disc{
      .status = answer.status,
      .last_session_empty = answer.last_session == State::Empty,
      .last_session_complete = answer.last_session == State::Complete,
      .first_track = answer.first_track,
      .first_track_of_last_session = answer.first_track_of_last_session,
      .last_track = answer.last_track,
      .background_format = static_cast<FormatState::Status>(answer.background_format),
  };
  // Callers may count from first_track to last_track: an answer of 1 to 0 is refused here.
  Require(disc.first_track >= 1 && disc.first_track <= disc.last_track, DriveError::BadDriveAnswer);
  return disc;
}

TrackInformation ReadTrackRecord(Device& device, uint32_t number, TrackAddressing addressing) {
  const auto make = [&](uint16_t size) {
    return MakeReadTrackInformation(TrackAddress{static_cast<uint8_t>(addressing)}, number, size);
  };
  return Parsed(TrackInformation::Parse(AskSized(device, make, kTrackInformationSize)));
}

TrackState ReadTrackInformation(Device& device, int32_t number) {
  const TrackInformation answer = ReadTrackRecord(device, number, TrackAddressing::Number);
  TrackState track{
      .number = answer.number,
      .session = answer.session,
      .control = answer.control,
      .flags = TrackFlags(answer),
      .mode2 = answer.data_mode == 2,
      .start = Blocks(answer.start),
      .size = Blocks(answer.size),
  };
  // Refuses an answer about another track than the one asked for.
  Require(track.number == number && track.session >= 1, DriveError::BadDriveAnswer);
  if (track.is_open()) {
    // With the write type session-at-once, a blank CD is written from its first pause, at -150.
    const bool in_first_pause = static_cast<int32_t>(answer.next_writable) < 0 && track.is_blank();
    // As an unsigned number -150 is 4294967146, which Blocks would refuse, so a blank track takes
    // its own start instead. On a track that is not blank such an address is still refused.
    track.next_writable = in_first_pause ? track.start : Blocks(answer.next_writable);
    track.free_blocks = Blocks(answer.free_blocks);
  }
  // Unlike the other numbers, one out of range here is not worth failing for: last_recorded just
  // stays empty.
  if (answer.last_recorded_valid && answer.last_recorded <= kMaxBlocks)
    track.last_recorded = answer.last_recorded;
  return track;
}

int32_t ReadCapacity(Device& device) {
  const Capacity capacity = Parsed(Capacity::Parse(device.Ask(MakeReadCapacity(), 8)));
  const int32_t last_block = Blocks(capacity.last_block);
  // The drive names its last block, so 999 means 1000 blocks. A last block of 0 counts as nothing
  // to read, not as one block.
  return last_block > 0 ? last_block + 1 : 0;
}

// The first offer of that type in the drive's order, as a copy that outlives the list.
std::optional<FormatDescriptor> FormatOffers::Find(FormatType type) const {
  const auto offer = std::ranges::find(offers, ToNumber(type), &FormatDescriptor::type);
  return offer != offers.end() ? std::optional(*offer) : std::nullopt;
}

FormatOffers ReadFormatCapacities(Device& device) {
  constexpr size_t kSize = 252;
  const FormatCapacities capacities =
      Parsed(FormatCapacities::Parse(device.Ask(MakeReadFormatCapacities(kSize), kSize)));
  FormatOffers offers{.formatted = capacities.kind == FormatCapacities::Kind::Formatted,
                      .blocks = Blocks(capacities.current.blocks)};
  for (const FormatDescriptor& offer : capacities.offers) {
    // One absurd offer is left out and the others stay usable, whereas an absurd current size
    // above fails the whole query.
    if (offer.blocks <= kMaxBlocks) offers.offers.push_back(offer);
  }
  return offers;
}

uint32_t ReadFormatPercentage(Device& device) {
  const SenseData sense =
      SenseData::Parse(device.Ask(MakeRequestSense(kFixedSenseSize), kFixedSenseSize));
  // Progress counts in parts of 65536, and the multiplication comes before the shift: 0x8000 gives
  // 50 and 0xFFFF gives 99. Without a progress value the answer is 0, so neither 0 nor 99 tells
  // that the format has ended.
  return sense.progress ? *sense.progress * 100 >> 16 : 0;
}

Toc ReadToc(Device& device, TocFormat format, uint8_t track_or_session, bool msf, size_t size) {
  const auto make = [&](uint16_t allocation) {
    return MakeReadToc(format, track_or_session, msf, allocation);
  };
  return Parsed(Toc::Parse(AskSized(device, make, size)));
}

FullToc ReadFullToc(Device& device) {
  const auto make = [](uint16_t size) { return MakeReadToc(TocFormat::FullToc, 0, true, size); };
  return Parsed(FullToc::Parse(AskSized(device, make, kFullTocSize)));
}

CdTextAnswer ReadCdTextPacks(Device& device) {
  const auto make = [](uint16_t size) { return MakeReadToc(TocFormat::CdText, 0, false, size); };
  return Parsed(CdTextAnswer::Parse(AskSized(device, make, kMaxAnswerSize)));
}

SubChannelData ReadSubChannel(Device& device, SubChannelData::Format format, uint8_t track) {
  constexpr uint16_t kSize = 24;  // the header and the longest of the numbers' answers
  const ReadSubChannelCommand read{.format = ToNumber(format), .track = track, .size = kSize};
  const auto answer = SubChannelData::Parse(device.Ask(read.Write(), kSize));
  // The layout after the header depends on the format, so an answer in another one is refused.
  Require(answer && answer->format == format, DriveError::BadDriveAnswer);
  return *answer;
}

Atip ReadAtip(Device& device) {
  const auto make = [](uint16_t size) { return MakeReadToc(TocFormat::Atip, 0, true, size); };
  return Parsed(Atip::Parse(AskSized(device, make, kAtipSize)));
}

DiscStructureAnswer ReadDiscStructure(Device& device, const DiscStructureRequest& request) {
  const auto make = [&](uint16_t size) {
    return MakeReadDiscStructure(DiscStructure{request.format}, request.layer, request.address,
                                 request.blu_ray, size);
  };
  return Parsed(DiscStructureAnswer::Parse(AskSized(device, make, request.size)));
}

std::vector<uint32_t> ReadWriteSpeeds(Device& device) {
  std::vector<uint32_t> speeds;
  // A drive that refuses the command leaves `speeds` empty, just like one that lists nothing, and
  // both lead to the capabilities page. A failure there does reach the caller.
  Attempt([&] { speeds = SpeedsByPerformance(device); });
  return speeds.empty() ? SpeedsByCapabilities(device) : speeds;
}

}  // namespace vorx::mmc
