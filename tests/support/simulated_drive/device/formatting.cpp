#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using enum Profile;

enum FormatType : uint8_t {
  kFullFormat = 0x00,
  kDvdRwFull = 0x10,
  kDvdRwQuick = 0x15,
  kDvdPlusRw = 0x26,
  kBdReWithSpares = 0x30,
  kBdReWithoutSpares = 0x31,
};

std::vector<FormatType> FormatTypes(const Disc& disc) {
  switch (disc.profile) {
    case DvdRam: return {kFullFormat};
    case DvdRwSequential:
    case DvdRwOverwrite: return {kFullFormat, kDvdRwFull, kDvdRwQuick};
    case DvdPlusRw: return {kDvdPlusRw};
    case BdRe: return {kFullFormat, kBdReWithSpares, kBdReWithoutSpares};
    case BdR:
      return disc.is_blank() && !disc.formatted ? std::vector{kFullFormat}
                                                : std::vector<FormatType>{};
    default: return {};
  }
}

void Wipe(const Request& request) {
  Disc& disc = request.disc;
  disc.finalized = disc.minimally_blanked = request.drive.cache_dirty = false;
  disc.tracks.clear();
  disc.tracks.push_back(
      {.size = disc.capacity, .recorded = disc.is_overwritable() ? disc.capacity : 0});
  request.sectors.Clear();
}

}  // namespace

Reply Blank(const Request& request) {
  enum { kWholeDisc = 0, kMinimal = 1 };
  RequireWritable(request);
  Disc& disc = request.disc;
  Require(disc.Is(CdRw, DvdRwSequential, DvdRwOverwrite), Sense::CannotWriteIncompatibleFormat);
  const int type = request.cdb.U8(1) & 0x07;
  Require(type == kWholeDisc || type == kMinimal, Sense::InvalidFieldInCdb);
  if (!request.is_test_write()) {
    if (disc.is_dvd()) disc.profile = DvdRwSequential;
    disc.formatted = false;
    Wipe(request);
    disc.minimally_blanked = disc.is_dvd() && type == kMinimal;
  }
  request.FinishInBackground(request.cdb.U8(1) & 0x10, Sense::OperationInProgress);
  return {};
}

Reply ReadFormatCapacities(const Request& request) {
  enum { kUnformatted = 1, kFormatted = 2 };
  const Disc& disc = request.disc;
  const std::vector<FormatType> types = FormatTypes(disc);
  Reply reply(12 + 8 * types.size());
  reply[3] = reply.size() - 4;
  WriteBigEndian32(&reply[4], disc.capacity);
  reply[8] = disc.is_blank() && !disc.formatted ? kUnformatted : kFormatted;
  WriteBigEndian24(&reply[9], kSectorSize);
  for (size_t i = 0; i < types.size(); ++i) {
    uint8_t* descriptor = &reply[12 + 8 * i];
    WriteBigEndian32(descriptor, disc.capacity);
    descriptor[4] = types[i] << 2;
    WriteBigEndian24(descriptor + 5, types[i] == kFullFormat ? kSectorSize
                                     : types[i] < kDvdPlusRw ? 16
                                                             : 0);
  }
  return reply;
}

Reply FormatUnit(const Request& request) {
  constexpr uint8_t kWithParameterList = 0x11;  // FmtData and format code 1
  RequireWritable(request);
  Require(request.cdb.U8(1) == kWithParameterList, Sense::InvalidFieldInCdb);
  const ByteView list = request.data;
  Require(list.size() == 12 && list.Be16(2) == 8, Sense::ParameterListLengthError);

  Disc& disc = request.disc;
  const std::vector<FormatType> types = FormatTypes(disc);
  const uint32_t blocks = list.Be32(4);
  const int type = list.U8(8) >> 2;
  const int sub_type = list.U8(8) & 0x03;
  Require(!types.empty(), Sense::CannotFormatIncompatibleMedium);
  Require(std::ranges::count(types, type) == 1 && (blocks <= disc.capacity || blocks == UINT32_MAX),
          Sense::InvalidFieldInParameters);

  if (const bool restart = type == kDvdPlusRw && list.U8(11) & 0x01; restart) {
    Require(disc.formatted && !disc.formatting && disc.format_quarters < 4,
            Sense::CommandSequenceError);
  } else {
    if (disc.profile == DvdRwSequential) disc.profile = DvdRwOverwrite;
    disc.formatted = disc.profile != BdR || sub_type == 0;  // sub-type 1: no pseudo-overwrite
    disc.format_quarters = 0;
    Wipe(request);
  }
  disc.formatting = disc.profile == DvdPlusRw;
  request.FinishInBackground(list.U8(1) & 0x02, Sense::FormatInProgress);
  return {};
}

}  // namespace vorx::test
