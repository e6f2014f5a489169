/*
 * Blanks and formats the simulated disc and tells the host which formats it may ask for.
 * FormatTypes is the one table behind both the offers of ReadFormatCapacities and the checks of
 * FormatUnit, so what is offered is also accepted. Blank and FormatUnit check the whole request
 * before they change anything, then set the profile, call Wipe to reset contents and tracks, and
 * end by handing the waiting to FinishInBackground.
 */
#include "formats/mmc/capacities.h"
#include "formats/mmc/cdb.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"
#include "tests/support/simulated_drive/device/rw_channels.h"

namespace vorx::test {
namespace {

using enum Profile;

using mmc::FormatType;
constexpr FormatType kFullFormat = FormatType::Default;
constexpr FormatType kDvdRwFull = FormatType::DvdRwFull;
constexpr FormatType kDvdRwQuick = FormatType::DvdRwQuick;
constexpr FormatType kDvdPlusRw = FormatType::DvdPlusRw;
constexpr FormatType kBdReWithSpares = FormatType::BdReWithSpares;
constexpr FormatType kBdReWithoutSpares = FormatType::BdReWithoutSpares;
constexpr uint32_t kDvdRwPacketBlocks = 16;  // the parameter of the DVD-RW formats

// An empty list means that the disc cannot be formatted in its present state, which FormatUnit
// turns into a refusal.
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

// Callers must set the profile first, because the new track's recorded length and pre-gap follow
// from it. Capacity, formatted and overwritten_end are left to the caller. The flag
// minimally_blanked is cleared here, so a caller that wants it set must do so afterwards.
void Wipe(const Request& request) {
  Disc& disc = request.disc;
  disc.finalized = disc.minimally_blanked = request.drive.cache_dirty = false;
  disc.tracks.clear();
  disc.tracks.push_back({.size = disc.capacity,
                         .recorded = disc.is_overwritable() ? disc.capacity : 0,
                         .pregap = disc.is_cd() ? kCdPreGap : 0});
  disc.catalog_number = {};
  disc.index_marks.clear();
  disc.cd_text_packs = 0;
  disc.cd_text_complete = false;
  disc.at_once = {};
  request.sectors.Clear();
  request.files.raw.Clear();
  request.files.sectors.Clear();
  ClearRwChannels(request.files);
  // With an error code, remove does not throw; a disc without CD-TEXT is an ordinary case.
  std::error_code ignored;
  std::filesystem::remove(request.files.cd_text, ignored);
}

}  // namespace

Reply Blank(const Request& request) {
  using Type = mmc::BlankCommand::Type;
  RequireWritable(request);
  Disc& disc = request.disc;
  Require(disc.Is(CdRw, DvdRwSequential, DvdRwOverwrite), Sense::CannotWriteIncompatibleFormat);
  const auto command = mmc::BlankCommand::Parse(request.cdb);
  const Type type{command.type};
  Require(type == Type::WholeDisc || type == Type::Minimal, Sense::InvalidFieldInCdb);
  // A test write passes the same checks and finishes the same way, but leaves the disc as it was.
  if (!request.is_test_write()) {
    // Blanking takes a DVD-RW out of overwrite mode, and Wipe must already see the sequential
    // profile.
    if (disc.is_dvd()) disc.profile = DvdRwSequential;
    disc.formatted = false;
    Wipe(request);
    disc.minimally_blanked = disc.is_dvd() && type == Type::Minimal;
  }
  request.FinishInBackground(command.immediate, Sense::OperationInProgress);
  return {};
}

Reply ReadFormatCapacities(const Request& request) {
  using Kind = mmc::FormatCapacities::Kind;
  const Disc& disc = request.disc;
  mmc::FormatCapacities capacities{
      .current = {.blocks = disc.capacity, .parameter = kSectorSize},
      .kind = disc.is_blank() && !disc.formatted ? Kind::Unformatted : Kind::Formatted};
  for (const FormatType type : FormatTypes(disc)) {
    // The second test goes by the number of the type, so a newly added type gets its parameter
    // from where it falls. A DVD-RW's three offers carry kSectorSize, 16 and 16; a DVD+RW's single
    // offer carries 0.
    const uint32_t parameter = type == kFullFormat ? kSectorSize
                               : type < kDvdPlusRw ? kDvdRwPacketBlocks
                                                   : 0;
    capacities.offers.push_back(
        {.blocks = disc.capacity, .type = ToNumber(type), .parameter = parameter});
  }
  return capacities.Write();
}

Reply FormatUnit(const Request& request) {
  RequireWritable(request);
  const auto command = mmc::FormatUnitCommand::Parse(request.cdb);
  Require(command.format_data && !command.complete_list &&
              command.list_format == mmc::FormatUnitCommand::kFormatListCode &&
              command.other_bits == 0,
          Sense::InvalidFieldInCdb);
  bool immediate = false;
  const auto descriptor = mmc::ParseFormatList(request.data, &immediate);
  Require(descriptor.has_value(), Sense::ParameterListLengthError);

  Disc& disc = request.disc;
  const std::vector<FormatType> types = FormatTypes(disc);
  const uint32_t blocks = descriptor->blocks;
  const FormatType type{descriptor->type};
  // Tested before the type, so that an unsuitable disc is reported as such and not as a bad
  // parameter.
  Require(!types.empty(), Sense::CannotFormatIncompatibleMedium);
  // UINT32_MAX is accepted in place of a size. With a capacity of 2295104 blocks, 2295104 passes
  // and 2295105 is refused. The count is only checked: Wipe sizes the track from the capacity.
  Require(std::ranges::count(types, type) == 1 && (blocks <= disc.capacity || blocks == UINT32_MAX),
          Sense::InvalidFieldInParameters);

  // A restart takes up an interrupted DVD+RW format, so it skips Wipe and keeps both the data and
  // the quarters already done. It is refused while a format is running or once all four quarters
  // are complete.
  if (const bool restart = type == kDvdPlusRw && descriptor->parameter & mmc::kRestartFormat;
      restart) {
    Require(disc.formatted && !disc.formatting && disc.format_quarters < 4,
            Sense::CommandSequenceError);
  } else {
    if (disc.profile == DvdRwSequential) disc.profile = DvdRwOverwrite;
    // sub-type 1: no pseudo-overwrite
    disc.formatted = disc.profile != BdR || descriptor->sub_type == 0;
    disc.format_quarters = 0;
    // A full format records the whole DVD-RW; a quick one leaves it to grow from its start.
    disc.overwritten_end = type == kDvdRwFull ? disc.capacity : 0;
    Wipe(request);
  }
  // Set after both branches, since a restarted format runs on just as a new one does.
  disc.formatting = disc.profile == DvdPlusRw;
  request.FinishInBackground(immediate, Sense::FormatInProgress);
  return {};
}

}  // namespace vorx::test
