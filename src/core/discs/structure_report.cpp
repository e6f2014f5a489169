// The answers to READ DISC STRUCTURE, in hexadecimal.
#include <algorithm>
#include <vector>

#include "core/discs/disc_report.h"
#include "foundation/bytes/byte_view.h"
#include "platform/format.h"

namespace vorx {
namespace {

constexpr uint32_t kFirstDvdProfile = 0x10;
constexpr uint32_t kFirstBluRayProfile = 0x40;
constexpr uint32_t kLastBluRayProfile = 0x43;

constexpr size_t kBufferSize = 32768;
constexpr size_t kMaxDumpLength = 32767;  // characters
constexpr size_t kLengthFieldSize = 2;
constexpr size_t kHeaderSize = 4;

// Those formats that are more than simply dumped.
constexpr uint8_t kPhysicalFormat = 0x00;
constexpr uint8_t kRecordingManagement = 0x0D;
constexpr uint8_t kHdDvdCopyright = 0x12;
constexpr uint8_t kControlBlocks = 0x30;
constexpr uint8_t kStructureList = 0xFF;

class StructureDumper {
 public:
  StructureDumper(std::u16string& text, CDRDriver& driver, bool blu_ray)
      : text_(text), driver_(driver), blu_ray_(blu_ray) {}

  void DumpAll() {
    Once({kStructureList});
    PhysicalFormat();
    PerLayer({0x10, 0x01});
    Once({0x03});
    PerLayer({0x04});
    AtSampleAddresses(0x05);
    Once({0x06, 0x08, 0x09, 0x0A});
    AtSampleAddresses(0x0B);
    Once({0x0C});
    RecordingManagementArea();
    Once({0x0E, 0x0F});
    PerLayer({0x11, kHdDvdCopyright, 0x15});
    Once({0x19, 0x1A, 0x20, 0x21, 0x24});
    ControlBlocks();
    Once({0x90, 0xC0, 0xC1});
  }

 private:
  void Once(std::initializer_list<uint8_t> formats) {
    for (const uint8_t format : formats) Dump({.format = format});
  }

  void PerLayer(std::initializer_list<uint8_t> formats) {
    for (const uint8_t format : formats) {
      for (uint8_t layer = 0; layer < layers_; ++layer) {
        Dump({.format = format, .layer = layer, .blu_ray = blu_ray_ && format == kHdDvdCopyright});
      }
    }
  }

  void AtSampleAddresses(uint8_t format) {
    for (const uint32_t address : {0, 16, 16384}) Dump({.format = format, .address = address});
  }

  void PhysicalFormat() {
    constexpr size_t kLayersByte = kHeaderSize + 2;
    for (uint8_t layer = 0; layer < layers_; ++layer) {
      const bool read = Dump({.format = kPhysicalFormat, .layer = layer, .blu_ray = blu_ray_});
      if (read && layer == 0) layers_ = (Answer().U8(kLayersByte) >> 5 & 3) + 1;
    }
  }

  void RecordingManagementArea() {
    constexpr uint32_t kSectorsPerBlock = 16;
    constexpr uint32_t kMostSectors = 1024 * kSectorsPerBlock;  // more than any disc has there
    constexpr size_t kLastSectorField = 4;
    constexpr size_t kFormatField = 2056;
    constexpr uint16_t kOverwriteFormat = 3;
    constexpr uint32_t kLastOverwriteSector = 126;
    const auto dump = [&](uint32_t at) {
      return Dump({.format = kRecordingManagement, .address = at});
    };
    if (!dump(0)) return;
    const uint32_t last = Answer().Be32(kLastSectorField);
    const bool overwrites = Answer().Be16(kFormatField) == kOverwriteFormat;
    uint32_t at = kSectorsPerBlock;
    while (at < std::min(last, kMostSectors) && dump(at)) at += kSectorsPerBlock;
    if (overwrites && last >= 1 && last <= kLastOverwriteSector) dump(last);
  }

  void ControlBlocks() {
    for (uint8_t layer = 0; layer < (blu_ray_ ? 1 : layers_); ++layer) {
      DiscStructureRequest request = {kControlBlocks, layer, /*the list:*/ UINT32_MAX, blu_ray_};
      if (!Dump(request)) continue;
      for (const uint32_t descriptor : ListedDescriptors()) {
        request.address = descriptor;
        Dump(request);
      }
    }
    if (blu_ray_) Dump({.format = kControlBlocks, .blu_ray = true});
  }

  // Both lists name their entries by 32-bit numbers; that of a DVD counts the readable ones.
  std::vector<uint32_t> ListedDescriptors() const {
    constexpr size_t kFirstEntry = kHeaderSize + 44;
    constexpr size_t kReadableCount = kHeaderSize + 41;
    constexpr size_t kBluRayEntrySize = 384;  // the header of a physical access control cluster
    const ByteView list = Answer();
    const size_t first = blu_ray_ ? kHeaderSize : kFirstEntry;
    const size_t step = blu_ray_ ? kBluRayEntrySize : sizeof(uint32_t);
    const size_t count = blu_ray_ ? list.size() / step : list.U8(kReadableCount);
    std::vector<uint32_t> descriptors;
    for (size_t i = 0; i < count; ++i) {
      if (const uint32_t descriptor = list.Be32(first + i * step))
        descriptors.push_back(descriptor);
    }
    return descriptors;
  }

  ByteView Answer() const {
    const ByteView all(buffer_);
    return all.Sub(0, kLengthFieldSize + all.Be16(0));
  }

  bool Dump(const DiscStructureRequest& request) {
    constexpr size_t kBytesPerLine = 16;
    if (driver_.ReadDiscStructure(request, buffer_) != DriveError::Ok) return false;
    const ByteView data = Answer().Sub(kHeaderSize);
    std::u16string dump =
        FormatStringW(u"Disc structure %02Xh, layer %d, address %Xh: %d bytes\n", request.format,
                      request.layer, request.address, data.size());
    for (size_t at = 0; at < data.size(); at += kBytesPerLine) {
      std::u16string line = FormatStringW(u" %04X:", at);
      for (const uint8_t byte : data.Sub(at, kBytesPerLine)) line += FormatStringW(u" %02X", byte);
      if (dump.size() + line.size() >= kMaxDumpLength) break;
      dump += line + u'\n';
    }
    text_ += dump + u'\n';
    return true;
  }

  std::u16string& text_;
  CDRDriver& driver_;
  const bool blu_ray_;
  int layers_ = 1;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kBufferSize);
};

}  // namespace

void AppendDiscStructures(std::u16string& text, CDRDriver& driver) {
  uint32_t profile = 0;
  if (driver.GetCurrentProfile(profile) != DriveError::Ok || profile < kFirstDvdProfile) return;
  StructureDumper(text, driver, profile >= kFirstBluRayProfile && profile <= kLastBluRayProfile)
      .DumpAll();
}

}  // namespace vorx
