/*
 * Answers the commands that ask a simulated drive about itself or adjust it: identity, format
 * progress, tray, mode pages, speeds and buffer. Handlers parse the command block, refuse bad
 * fields through Require before they touch the drive, then change the DriveState or build a reply.
 * Settings made by one command show up in another: ModeSelect stores the write parameters that
 * ModeSense returns, and the speed commands store what the capabilities page reports as current.
 * The speed tables depend on the loaded disc, so the same question can get another answer after a
 * disc change.
 */
#include "formats/mmc/capacities.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/mode_pages.h"
#include "formats/mmc/sense.h"
#include "platform/flags.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using mmc::ModePage;
using Page = mmc::WriteParametersPage;

constexpr uint32_t kBufferKiB = 2048;
constexpr uint16_t kAudioPause = 150;  // blocks

// In kB/s of 1000 bytes, the fastest first. An empty drive answers for CD.
std::vector<uint32_t> WriteSpeeds(const Request& request) {
  // The order of these tests matters. A drive that cannot write has no speeds even when empty, and
  // CD-R leaves before the general CD test, which therefore sees only other writable CDs. Callers
  // rely on the descending order within each list.
  const Disc& disc = request.disc;
  if (!request.drive.traits.can_write) return {};
  if (!request.has_medium() || disc.profile == Profile::CdR) return {8467, 5645, 2822, 1411};
  if (disc.is_pressed()) return {};
  if (disc.is_cd()) return {1764, 706};
  if (disc.is_bd())
    return disc.is_erasable() ? std::vector{8990u} : std::vector{26970u, 17980u, 8990u};
  return disc.is_erasable() ? std::vector{5540u, 3324u} : std::vector{22160u, 11080u, 5540u};
}

uint32_t ReadSpeed(const Request& request) {
  if (!request.has_medium() || request.disc.is_cd()) return 8467;
  return request.disc.is_bd() ? 35960 : 22160;
}

// The drive settles on the fastest speed that is not above the wish.
uint32_t ChosenWriteSpeed(const Request& request, uint32_t wish) {
  // A wish below the slowest speed still gets the slowest, and an empty list gives 0. On a CD-R, a
  // wish of 3000 passes 8467 and 5645 and stops at 2822, while a wish of 1000 runs through to
  // 1411.
  uint32_t chosen = 0;
  for (const uint32_t speed : WriteSpeeds(request)) {
    chosen = speed;
    if (speed <= wish) break;
  }
  return chosen;
}

// The counterpart of ParseWriteParameters: a field added to one must be added to the other, or a
// host will not read back what it selected. The audio pause is fixed and is not taken from the
// host.
Reply WriteParametersPage(const WriteParameters& parameters) {
  const Page page{.underrun_protection = parameters.underrun_protection,
                  .test_write = parameters.test_write,
                  .write_type = parameters.type,
                  .multi_session = parameters.next_session_allowed ? Page::kNextSessionAllowed
                                                                   : Page::kNoNextSession,
                  .fixed_packets = parameters.fixed_packets,
                  .track_mode = parameters.track_mode,
                  .block_type = parameters.block_type,
                  .session_format = parameters.session_format,
                  .packet_size = parameters.packet_size,
                  .audio_pause = kAudioPause,
                  .catalog_number = parameters.catalog_number,
                  .isrc = parameters.isrc};
  return page.Write();
}

// A stored speed of 0 means that none was chosen, so the current speed falls back to the fastest
// for the disc. The narrowing casts lose nothing, as the largest speed in the tables is 35960. The
// stored write speed passes through ChosenWriteSpeed again, so the answer fits the disc that is
// loaded now.
Reply CapabilitiesPage(const Request& request) {
  using Page = mmc::CapabilitiesPage;
  const DriveState& drive = request.drive;
  const DriveTraits& traits = drive.traits;
  const uint8_t writes =
      Page::kWritesCdR | Page::kWritesCdRw | Page::kWritesDvdR | Page::kWritesDvdRam;
  const Page page{
      .reads = Page::kReadsCdR | Page::kReadsCdRw | Page::kReadsMethod2 | Page::kReadsDvdRom |
               Page::kReadsDvdR | Page::kReadsDvdRam,
      .writes = static_cast<uint8_t>(
          traits.can_write ? writes | (traits.can_test_write ? Page::kTestWrite : 0) : 0),
      .abilities =
          static_cast<uint8_t>(Page::kMode2Form1 | Page::kMode2Form2 | Page::kMultiSession |
                               (traits.underrun_protection ? Page::kUnderrunProtection : 0)),
      .mechanism = static_cast<uint8_t>(Page::kTray | Page::kEject | Page::kLock |
                                        (drive.removal_prevented ? Page::kLocked : 0)),
      .maximum_read_speed = static_cast<uint16_t>(ReadSpeed(request)),
      .buffer_kib = kBufferKiB,
      .current_read_speed =
          static_cast<uint16_t>(drive.read_speed ? drive.read_speed : ReadSpeed(request)),
      .maximum_write_speed = static_cast<uint16_t>(ChosenWriteSpeed(request, UINT32_MAX)),
      .current_write_speed = static_cast<uint16_t>(
          ChosenWriteSpeed(request, drive.write_speed ? drive.write_speed : UINT32_MAX)),
      .write_speeds = WriteSpeeds(request),
  };
  return page.Write();
}

WriteParameters ParseWriteParameters(const Page& page, const DriveTraits& traits) {
  const WriteParameters parameters{
      .type = page.write_type,
      .test_write = page.test_write,
      .underrun_protection = page.underrun_protection,
      .next_session_allowed = page.multi_session == Page::kNextSessionAllowed,
      .fixed_packets = page.fixed_packets,
      .track_mode = page.track_mode,
      .block_type = page.block_type,
      .session_format = page.session_format,
      .packet_size = page.packet_size,
      .catalog_number = page.catalog_number,
      .isrc = page.isrc,
  };
  // Relies on the order of the enumerators: from SessionAtOnce up to Raw, these are the types that
  // a drive limited to track at once refuses.
  const bool at_once_or_raw = parameters.type >= WriteParameters::Type::SessionAtOnce;
  // A feature that the drive lacks is refused rather than quietly dropped, so the host never
  // believes that a test write or underrun protection is on when it is not.
  Require(parameters.type <= WriteParameters::Type::Raw &&
              (!traits.track_at_once_only || !at_once_or_raw) &&
              page.multi_session != Page::kReserved &&
              (traits.can_test_write || !parameters.test_write) &&
              (traits.underrun_protection || !parameters.underrun_protection),
          Sense::InvalidFieldInParameters);
  return parameters;
}

}  // namespace

Reply Inquiry(const Request& request) {
  // no vital product data
  Require(!mmc::InquiryRequest::Parse(request.cdb).vital_product_data, Sense::InvalidFieldInCdb);
  const DriveTraits& traits = request.drive.traits;
  return mmc::InquiryData{.vendor = "VORX",
                          .product = traits.swaps_audio_bytes ? kSwappingProduct
                                     : traits.can_write       ? "SIMULATED DRIVE"
                                                              : "SIMULATED READER",
                          .revision = "1.00"}
      .Write();
}

// Sense data travel with the command that caused them, so only progress is left to fetch.
Reply RequestSense(const Request& request) {
  constexpr uint16_t kQuarter = 0x4000;  // of the 65536ths in which progress counts
  mmc::SenseData sense;
  if (Disc& disc = request.disc; disc.formatting) {
    sense = mmc::SenseOf(Sense::FormatInProgress);
    sense.key = 0;  // the answer only reports, so it carries no key
    // Asking is what moves the format along. Counting from 0 quarters, four requests report 0,
    // 0x4000, 0x8000 and 0xC000, and the fourth ends the format. The next request then gets plain
    // sense without progress.
    sense.progress = disc.format_quarters * kQuarter;
    disc.formatting = ++disc.format_quarters < 4;
  }
  return sense.Write();
}

// Opening the tray also drops the test-write counts and ends a running format. Refusals are up to
// the caller, since nothing is checked here.
void OpenTray(DriveState& drive) {
  drive.tray_open = true;
  drive.test_written = drive.test_reserved = 0;
  drive.disc.formatting = false;
}

// Closing a closed tray changes nothing, so chosen speeds survive it. A real close forgets them,
// and raises the attention only when a disc is inside.
void CloseTray(DriveState& drive) {
  if (!drive.tray_open) return;
  drive.tray_open = false;
  drive.write_speed = drive.read_speed = 0;
  if (drive.disc.present()) drive.attention = Sense::MediumMayHaveChanged;
}

Reply StartStopUnit(const Request& request) {
  DriveState& drive = request.drive;
  const auto command = mmc::StartStopUnitCommand::Parse(request.cdb);
  if (command.load_eject && command.start) {
    Require(drive.traits.can_close_tray, Sense::InvalidFieldInCdb);
    CloseTray(drive);
  } else if (command.load_eject) {
    // Both checks come before the tray moves, so a refused eject leaves the drive as it was. Data
    // still in the cache block the eject as well as a removal lock does.
    Require(!drive.removal_prevented, Sense::RemovalPrevented);
    Require(!drive.cache_dirty, Sense::CommandSequenceError);
    OpenTray(drive);
    LoadFromStack(drive, request.files);
  } else if (command.start) {
    drive.spun_down = false;
  }
  return {};
}

Reply PreventAllowRemoval(const Request& request) {
  const auto command = mmc::PreventAllowRemovalCommand::Parse(request.cdb);
  // A persistent request is accepted but leaves the lock unchanged.
  if (!command.persistent) request.drive.removal_prevented = command.prevent;
  return {};
}

Reply ModeSense(const Request& request) {
  const auto asked = mmc::ModeSenseRequest::Parse(request.cdb);
  // The enum takes whatever page number the host sent; unknown ones are refused just below.
  const ModePage code{asked.page};
  // current values only
  Require(asked.page_control == 0 &&
              (code == ModePage::Capabilities ||
               (code == ModePage::WriteParameters && request.drive.traits.can_write)),
          Sense::InvalidFieldInCdb);
  const Reply page = code == ModePage::Capabilities ? CapabilitiesPage(request)
                                                    : WriteParametersPage(request.drive.parameters);
  return mmc::ModeSenseAnswer{code, page}.Write();
}

Reply ModeSelect(const Request& request) {
  const auto command = mmc::ModeSelectCommand::Parse(request.cdb);
  Require(command.page_format && request.drive.traits.can_write, Sense::InvalidFieldInCdb);
  // The size must be exactly the header, the two bytes in front of the page body, and the body, so
  // one write parameters page fits and nothing else.
  Require(command.list_size == request.data.size() &&
              request.data.size() == mmc::kModeHeaderSize + Page::kLength + 2,
          Sense::ParameterListLengthError);
  const auto selected = mmc::ParseModeSelectList(request.data);
  const bool write_parameters = selected && selected->code == ModePage::WriteParameters;
  // An unreadable list, another page and a page that fails to parse all end up empty here, and get
  // the same refusal.
  const std::optional<Page> parsed = write_parameters ? Page::Parse(selected->page) : std::nullopt;
  Require(parsed.has_value(), Sense::InvalidFieldInParameters);
  // Cached blocks were accepted under the present parameters, so these may not change beneath them
  // on a disc that obeys them.
  Require(!request.drive.cache_dirty || !request.disc.obeys_write_parameters(),
          Sense::CommandSequenceError);
  request.drive.parameters = ParseWriteParameters(*parsed, request.drive.traits);
  return {};
}

Reply GetPerformance(const Request& request) {
  const auto asked = mmc::GetPerformanceRequest::Parse(request.cdb);
  Require(asked.type == mmc::kWriteSpeedType, Sense::InvalidFieldInCdb);
  std::vector<mmc::WriteSpeedDescriptor> descriptors;
  for (const uint32_t speed : WriteSpeeds(request)) {
    // The fastest speeds come first, so a short request loses the slowest. Room for two on a CD-R
    // returns 8467 and 5645.
    if (descriptors.size() == asked.descriptors) break;
    descriptors.push_back({.end_block = request.disc.capacity,
                           .read_speed = ReadSpeed(request),
                           .write_speed = speed});
  }
  return mmc::WriteWriteSpeeds(descriptors);
}

Reply SetCdSpeed(const Request& request) {
  if (request.has_medium() && !request.disc.is_cd()) return {};  // it has no effect there
  const auto command = mmc::SetCdSpeedCommand::Parse(request.cdb);
  // A read wish is only capped, whereas a write wish snaps to a listed speed. A read wish of 0 is
  // stored as 0, which the capabilities page reports as the fastest.
  request.drive.read_speed = std::min<uint32_t>(command.read, ReadSpeed(request));
  request.drive.write_speed = ChosenWriteSpeed(request, command.write);
  return {};
}

Reply SetStreaming(const Request& request) {
  const auto command = mmc::SetStreamingCommand::Parse(request.cdb);
  Require(command.type == 0, Sense::InvalidFieldInCdb);
  const auto descriptor = mmc::StreamingDescriptor::Parse(request.data);
  Require(command.list_size == mmc::StreamingDescriptor::kSize && descriptor,
          Sense::ParameterListLengthError);
  // Zero durations must be refused before the division below. The block range is checked for order
  // only; the speeds are stored for the whole drive.
  Require(descriptor->start_block <= descriptor->end_block && descriptor->read_milliseconds != 0 &&
              descriptor->write_milliseconds != 0,
          Sense::InvalidFieldInParameters);
  // The product is formed in 64 bits, as kilobytes times 1000 can exceed 32, and the result is
  // capped. For example, 6000 kB in 500 ms gives 12000 kB/s, for which a write-once DVD settles on
  // 11080.
  const auto rate = [](uint32_t kilobytes, uint32_t milliseconds) {
    return static_cast<uint32_t>(
        std::min<uint64_t>(kilobytes * uint64_t{1000} / milliseconds, UINT32_MAX));
  };
  request.drive.read_speed =
      std::min(rate(descriptor->read_kilobytes, descriptor->read_milliseconds), ReadSpeed(request));
  request.drive.write_speed =
      ChosenWriteSpeed(request, rate(descriptor->write_kilobytes, descriptor->write_milliseconds));
  return {};
}

// The fill level is not tracked: a dirty cache reports a sixteenth free, 131072 of 2097152 bytes,
// and otherwise the whole buffer is free.
Reply ReadBufferCapacity(const Request& request) {
  constexpr uint32_t kBytes = kBufferKiB * 1024;
  return mmc::BufferCapacity{.size = kBytes,
                             .free = request.drive.cache_dirty ? kBytes / 16 : kBytes}
      .Write();
}

}  // namespace vorx::test
