#include "formats/mmc/disc_structures.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kStructureSize = 2048;

// Of the physical format information.
constexpr size_t kBookType = 0;
constexpr size_t kSizeAndRate = 1;
constexpr size_t kLayers = 2;
constexpr size_t kDensities = 3;
constexpr size_t kDataStart = 5;
constexpr size_t kDataEnd = 9;
constexpr size_t kLayer0End = 13;
constexpr size_t kBurstCutting = 16;
constexpr uint8_t kOppositeTrackPath = 0x10;
constexpr uint8_t kHasBurstCutting = 0x80;

constexpr size_t kPlusApplicationCode = 17;
constexpr size_t kPlusExtendedInformation = 18;
constexpr size_t kPlusManufacturer = 19;
constexpr size_t kPlusManufacturerSize = 8;
constexpr size_t kPlusMediaType = 27;
constexpr size_t kPlusMediaTypeSize = 3;
constexpr size_t kPlusRevision = 30;

constexpr size_t kRamName = 549;
constexpr size_t kRamNameSize = 48;
constexpr size_t kRamSupplementary = 597;
constexpr size_t kRamSupplementarySize = 16;

constexpr size_t kPreRecordedFieldSize = 8;
constexpr size_t kPreRecordedFields = 5;
constexpr size_t kPreRecordedSize = 64;
constexpr size_t kMinusApplicationCode = 1;
constexpr size_t kMinusPhysicalCode = 2;
constexpr size_t kMinusManufacturerFirst = 17;
constexpr size_t kMinusManufacturerSecond = 25;
constexpr size_t kMinusManufacturerSize = 6;

constexpr size_t kBluRayIdentifier = 0;
constexpr size_t kBluRayDiscType = 8;
constexpr size_t kBluRayLayers = 12;
constexpr size_t kBluRayInformationSize = 4096;
constexpr std::string_view kBluRayIdentifierText = "DI";

constexpr size_t kProtectionSystem = 0;

constexpr size_t kBoundaryStatus = 0;
constexpr size_t kLayer0Blocks = 4;
constexpr size_t kBoundarySize = 8;
constexpr uint8_t kBoundaryInitialized = 0x80;

constexpr size_t kRmdLastSector = 0;
constexpr size_t kRmdFormat = 2052;

constexpr size_t kDvdReadableBlocks = 41;
constexpr size_t kDvdFirstBlock = 44;
constexpr size_t kBluRayClusterHeader = 384;

void Put(Bytes& data, size_t at, std::string_view text) {
  std::ranges::copy(text.substr(0, data.size() - std::min(at, data.size())), data.begin() + at);
}

}  // namespace

std::optional<DiscStructureAnswer> DiscStructureAnswer::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  if (answer.size() < kHeaderSize) return std::nullopt;
  const ByteView data = answer.Sub(kHeaderSize);
  return DiscStructureAnswer{Bytes(data.begin(), data.end())};
}

Bytes DiscStructureAnswer::Write() const {
  Bytes answer(kHeaderSize);
  answer.insert(answer.end(), data.begin(), data.end());
  return WithLength16(std::move(answer));
}

std::optional<DvdPhysicalFormat> DvdPhysicalFormat::Parse(ByteView data) {
  if (!data.Contains(0, kBurstCutting + 1)) return std::nullopt;
  const uint8_t layers = data.U8(kLayers);
  return DvdPhysicalFormat{
      .book_type = BitsOf(data.U8(kBookType), 7, 4),
      .part_version = BitsOf(data.U8(kBookType), 3, 0),
      .disc_size = BitsOf(data.U8(kSizeAndRate), 7, 4),
      .maximum_rate = BitsOf(data.U8(kSizeAndRate), 3, 0),
      .layers = static_cast<uint8_t>(BitsOf(layers, 6, 5) + 1),
      .opposite_track_path = (layers & kOppositeTrackPath) != 0,
      .layer_type = BitsOf(layers, 3, 0),
      .densities = data.U8(kDensities),
      .data_start = data.Be24(kDataStart),
      .data_end = data.Be24(kDataEnd),
      .layer0_end = data.Be24(kLayer0End),
      .has_burst_cutting_area = (data.U8(kBurstCutting) & kHasBurstCutting) != 0};
}

Bytes DvdPhysicalFormat::Write() const {
  Bytes data(kStructureSize);
  data[kBookType] = static_cast<uint8_t>(book_type << 4 | (part_version & 0x0F));
  data[kSizeAndRate] = static_cast<uint8_t>(disc_size << 4 | (maximum_rate & 0x0F));
  data[kLayers] =
      static_cast<uint8_t>(((layers - 1) & 0x03) << 5 |
                           If(opposite_track_path, kOppositeTrackPath) | (layer_type & 0x0F));
  data[kDensities] = densities;
  WriteBigEndian24(&data[kDataStart], data_start);
  WriteBigEndian24(&data[kDataEnd], data_end);
  WriteBigEndian24(&data[kLayer0End], layer0_end);
  data[kBurstCutting] = has_burst_cutting_area ? kHasBurstCutting : 0;
  return data;
}

DvdPlusMaker ParseDvdPlusMaker(ByteView format) {
  return {.manufacturer = format.Text(kPlusManufacturer, kPlusManufacturerSize),
          .media_type = format.Text(kPlusMediaType, kPlusMediaTypeSize),
          .revision = format.U8(kPlusRevision),
          .application_code = format.U8(kPlusApplicationCode),
          .extended_information = format.U8(kPlusExtendedInformation)};
}

void WriteDvdPlusMaker(Bytes& format, std::string_view manufacturer, std::string_view media_type) {
  Put(format, kPlusManufacturer, manufacturer.substr(0, kPlusManufacturerSize));
  Put(format, kPlusMediaType, media_type.substr(0, kPlusMediaTypeSize));
}

DvdRamMaker ParseDvdRamMaker(ByteView format) {
  return {format.Text(kRamName, kRamNameSize),
          format.Text(kRamSupplementary, kRamSupplementarySize)};
}

DvdMinusMaker ParseDvdMinusMaker(ByteView data) {
  return {.application_code = data.U8(kMinusApplicationCode),
          .physical_code = data.U8(kMinusPhysicalCode),
          .manufacturer_first = data.Text(kMinusManufacturerFirst, kMinusManufacturerSize),
          .manufacturer_second = data.Text(kMinusManufacturerSecond, kMinusManufacturerSize)};
}

Bytes WriteDvdMinusMaker(std::string_view first, std::string_view second) {
  Bytes data(kPreRecordedSize);
  for (size_t field = 0; field < kPreRecordedFields; ++field) {
    data[field * kPreRecordedFieldSize] = static_cast<uint8_t>(field + 1);  // the field's ID
  }
  Put(data, kMinusManufacturerFirst, first.substr(0, kMinusManufacturerSize));
  Put(data, kMinusManufacturerSecond, second.substr(0, kMinusManufacturerSize));
  return data;
}

uint8_t ParseBluRayLayers(ByteView information) {
  return BitsOf(information.U8(kBluRayLayers), 7, 4);
}

Bytes WriteBluRayDiscInformation(std::string_view disc_type, uint8_t layers, uint8_t layer_type) {
  Bytes data(kBluRayInformationSize);
  Put(data, kBluRayIdentifier, kBluRayIdentifierText);
  Put(data, kBluRayDiscType, disc_type);
  data[kBluRayLayers] = static_cast<uint8_t>(layers << 4 | (layer_type & 0x0F));
  return data;
}

uint8_t ParseProtectionSystem(ByteView copyright) { return copyright.U8(kProtectionSystem); }

std::optional<LayerBoundary> LayerBoundary::Parse(ByteView data) {
  if (!data.Contains(0, kBoundarySize)) return std::nullopt;
  return LayerBoundary{(data.U8(kBoundaryStatus) & kBoundaryInitialized) != 0,
                       data.Be32(kLayer0Blocks)};
}

Bytes LayerBoundary::Write() const {
  Bytes data(kBoundarySize);
  data[kBoundaryStatus] = initialized ? kBoundaryInitialized : 0;
  WriteBigEndian32(&data[kLayer0Blocks], layer0_blocks);
  return data;
}

RecordingManagement RecordingManagement::Parse(ByteView data) {
  return {data.Be32(kRmdLastSector), data.Be16(kRmdFormat)};
}

std::vector<uint32_t> ParseControlBlockList(ByteView data, bool blu_ray) {
  const size_t first = blu_ray ? 0 : kDvdFirstBlock;
  const size_t step = blu_ray ? kBluRayClusterHeader : sizeof(uint32_t);
  const size_t count = blu_ray ? data.size() / step : data.U8(kDvdReadableBlocks);
  std::vector<uint32_t> blocks;
  for (size_t i = 0; i < count; ++i) {
    if (const uint32_t block = data.Be32(first + i * step)) blocks.push_back(block);
  }
  return blocks;
}

}  // namespace vorx::mmc
