// The answers to READ DISC STRUCTURE, in hexadecimal.
#include <algorithm>
#include <vector>

#include "core/discs/disc_report.h"
#include "foundation/bytes/byte_view.h"
#include "platform/format.h"

namespace vorx {
namespace {

constexpr uint16_t kBufferSize = 32768;
constexpr size_t kMaxDumpLength = 32767;  // characters

// Those formats that are more than simply dumped.
constexpr uint8_t kPhysicalFormat = ToNumber(mmc::DiscStructure::Physical);
constexpr uint8_t kRecordingManagement = ToNumber(mmc::DiscStructure::RecordingManagement);
constexpr uint8_t kHdDvdCopyright = ToNumber(mmc::DiscStructure::HdDvdCopyright);
constexpr uint8_t kControlBlocks = ToNumber(mmc::DiscStructure::ControlBlocks);
constexpr uint8_t kStructureList = ToNumber(mmc::DiscStructure::List);

// Sends the structure requests of one report and appends each answer as a hex dump. Two members
// carry state between the steps: layers_, which PhysicalFormat sets for the later per-layer
// requests, and answer_, which holds only the latest answer.
class StructureDumper {
 public:
  StructureDumper(std::u16string& text, CDRDriver& driver, bool blu_ray)
      : text_(text), driver_(driver), blu_ray_(blu_ray) {}

  // PhysicalFormat has to come before the first PerLayer call. Until it has run, layers_ is 1 and
  // a second layer would not be asked for.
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
        // Among these formats only kHdDvdCopyright is requested in the Blu-ray manner, and only on
        // such a disc.
        Dump({.format = format, .layer = layer, .blu_ray = blu_ray_ && format == kHdDvdCopyright});
      }
    }
  }

  void AtSampleAddresses(uint8_t format) {
    for (const uint32_t address : {0, 16, 16384}) Dump({.format = format, .address = address});
  }

  // The loop's bound changes while it runs. It starts with one layer, and the answer for layer 0
  // sets the real count: with two layers, layer 1 is read next. If layer 0 fails or cannot be
  // parsed, the count is 1 and the loop ends.
  void PhysicalFormat() {
    for (uint8_t layer = 0; layer < layers_; ++layer) {
      const bool read = Dump({.format = kPhysicalFormat, .layer = layer, .blu_ray = blu_ray_});
      if (read && layer == 0) {
        const auto format = mmc::DvdPhysicalFormat::Parse(Answer());
        layers_ = format ? format->layers : 1;
      }
    }
  }

  void RecordingManagementArea() {
    constexpr uint32_t kSectorsPerBlock = 16;
    constexpr uint32_t kMostSectors = 1024 * kSectorsPerBlock;  // more than any disc has there
    constexpr uint32_t kLastOverwriteSector = 126;
    const auto dump = [&](uint32_t at) {
      return Dump({.format = kRecordingManagement, .address = at});
    };
    if (!dump(0)) return;
    const mmc::RecordingManagement area = mmc::RecordingManagement::Parse(Answer());
    // Taken out before the next dump, which replaces the answer that the area was parsed from.
    const uint32_t last = area.last_sector;
    const bool overwrites = area.format == mmc::kRestrictedOverwriteFormat;
    // Block 0 has been dumped already, so the walk goes on at 16 and stops before the last sector
    // or at the first refusal. With a last sector of 40 it dumps 16 and 32; a restricted overwrite
    // disc then gets sector 40 as well.
    uint32_t at = kSectorsPerBlock;
    while (at < std::min(last, kMostSectors) && dump(at)) at += kSectorsPerBlock;
    if (overwrites && last >= 1 && last <= kLastOverwriteSector) dump(last);
  }

  // Asks for the list of descriptors first, then for each one it names. A Blu-ray disc is asked
  // for its list on layer 0 alone, other discs on each layer.
  void ControlBlocks() {
    for (uint8_t layer = 0; layer < (blu_ray_ ? 1 : layers_); ++layer) {
      DiscStructureRequest request = {kControlBlocks, layer, /*the list:*/ UINT32_MAX, blu_ray_,
                                      kBufferSize};
      if (!Dump(request)) continue;
      // Each Dump in the loop overwrites the answer being parsed here, so the list has to hold its
      // own numbers rather than refer to that data.
      for (const uint32_t descriptor : mmc::ParseControlBlockList(Answer(), blu_ray_)) {
        request.address = descriptor;
        Dump(request);
      }
    }
    if (blu_ray_) Dump({.format = kControlBlocks, .blu_ray = true, .size = kBufferSize});
  }

  // The data of the last answer.
  ByteView Answer() const { return answer_.data; }

  // Returns false and adds no text when the drive refuses. The request is a copy, so ControlBlocks
  // can change its own and send it again.
  bool Dump(DiscStructureRequest request) {
    constexpr size_t kBytesPerLine = 16;
    request.size = kBufferSize;
    // Drops the earlier data first, so that it cannot pass for the answer to a request that fails.
    answer_ = {};
    if (driver_.ReadDiscStructure(request, answer_) != DriveError::Ok) return false;
    const ByteView data = Answer();
    std::u16string dump =
        FormatStringW(u"Disc structure %02Xh, layer %d, address %Xh: %d bytes\n", request.format,
                      request.layer, request.address, data.size());
    for (size_t at = 0; at < data.size(); at += kBytesPerLine) {
      std::u16string line = FormatStringW(u" %04X:", at);
      for (const uint8_t byte : data.Sub(at, kBytesPerLine)) line += FormatStringW(u" %02X", byte);
      // A full line is 54 characters plus its line feed, so a large answer is cut after somewhat
      // under 600 lines, near 9.5 KB of data. The heading still gives the full size.
      if (dump.size() + line.size() >= kMaxDumpLength) break;
      dump += line + u'\n';
    }
    text_ += dump + u'\n';
    return true;
  }

  std::u16string& text_;
  CDRDriver& driver_;
  const bool blu_ray_;
  // Stays 1 unless PhysicalFormat reads another count from layer 0.
  int layers_ = 1;
  mmc::DiscStructureAnswer answer_;
};

}  // namespace

// Adds nothing when the profile cannot be read or belongs to a medium older than DVD.
void AppendDiscStructures(std::u16string& text, CDRDriver& driver) {
  mmc::Profile profile = mmc::Profile::None;
  if (driver.GetCurrentProfile(profile) != DriveError::Ok || !mmc::IsDvdOrLater(profile)) return;
  StructureDumper(text, driver, mmc::IsBluRay(profile)).DumpAll();
}

}  // namespace vorx
