/*
 * Carries out one command block at a time for the simulated drive. Execute counts the command,
 * finds its row in the handler table and checks the block's length, then asks whether the drive is
 * ready and whether a planted fault is due. If neither stops the command, Answer puts the reply
 * into the host's buffer, either from the handler directly or through Run, which cuts it to the
 * allocation length. A Refusal thrown on the way is logged and becomes CHECK CONDITION, whereas
 * the senses of readiness and faults are returned unlogged. What carries over between commands
 * lives in DriveState.
 */
#include "tests/support/simulated_drive/device/commands.h"

#include <algorithm>
#include <utility>

#include "formats/mmc/cdb.h"
#include "tests/support/simulated_drive/device/cd_layout.h"

#include "platform/flags.h"

namespace vorx::test {
namespace {

// Each level adds to the one before: Medium also asks all that Drive does.
enum class Needs {
  Nothing,  // answered even with a unit attention pending, and while the drive is busy
  Drive,
  Medium,
};

// Answer prefers answer_in_place, and Run calls run without a check, so a row may leave run null
// only if it answers in place.
struct Handler {
  Opcode opcode;
  Needs needs;
  Reply (*run)(const Request&);  // null where the answer goes in place
  // Puts a long answer straight into the host's buffer, and answers its size.
  size_t (*answer_in_place)(const Request&, std::span<uint8_t> room) = nullptr;
};

// NotReadyReason has done the whole test by the time this runs.
Reply TestUnitReady(const Request&) { return {}; }

// Searched from the front by opcode, so a second row for one opcode would never be reached.
constexpr Handler kHandlers[] = {
    {Opcode::TestUnitReady, Needs::Medium, TestUnitReady},
    {Opcode::RequestSense, Needs::Nothing, RequestSense},
    {Opcode::FormatUnit, Needs::Medium, FormatUnit},
    {Opcode::Inquiry, Needs::Nothing, Inquiry},
    {Opcode::StartStopUnit, Needs::Drive, StartStopUnit},
    {Opcode::PreventAllowRemoval, Needs::Drive, PreventAllowRemoval},
    {Opcode::ReadFormatCapacities, Needs::Medium, ReadFormatCapacities},
    {Opcode::ReadCapacity, Needs::Medium, ReadCapacity},
    {Opcode::Read10, Needs::Medium, Read, ReadInPlace},
    {Opcode::Write10, Needs::Medium, Write},
    {Opcode::SynchronizeCache, Needs::Medium, SynchronizeCache},
    {Opcode::ReadSubChannel, Needs::Medium, ReadSubChannel},
    {Opcode::ReadToc, Needs::Medium, ReadToc},
    {Opcode::GetConfiguration, Needs::Nothing, GetConfiguration},
    {Opcode::ReadDiscInformation, Needs::Medium, ReadDiscInformation},
    {Opcode::ReadTrackInformation, Needs::Medium, ReadTrackInformation},
    {Opcode::ReserveTrack, Needs::Medium, ReserveTrack},
    {Opcode::SendOpcInformation, Needs::Medium, SendOpcInformation},
    {Opcode::ModeSelect10, Needs::Drive, ModeSelect},
    {Opcode::ModeSense10, Needs::Drive, ModeSense},
    {Opcode::CloseTrackSession, Needs::Medium, CloseTrackSession},
    {Opcode::ReadBufferCapacity, Needs::Drive, ReadBufferCapacity},
    {Opcode::SendCueSheet, Needs::Medium, SendCueSheet},
    {Opcode::Blank, Needs::Medium, Blank},
    {Opcode::Read12, Needs::Medium, Read, ReadInPlace},
    {Opcode::Write12, Needs::Medium, Write},
    {Opcode::GetPerformance, Needs::Drive, GetPerformance},
    {Opcode::ReadDiscStructure, Needs::Medium, ReadDiscStructure},
    {Opcode::SetStreaming, Needs::Medium, SetStreaming},
    {Opcode::SetCdSpeed, Needs::Drive, SetCdSpeed},
    {Opcode::ReadCd, Needs::Medium, nullptr, ReadCdInPlace},
    {Opcode::SendDiscStructure, Needs::Medium, SendDiscStructure},
};

Opcode OpcodeOf(const Request& request) { return mmc::OpcodeOf(request.cdb); }

// After these the disc's cue sheet file may need to change.
bool ChangesLayout(Opcode opcode) {
  return opcode == Opcode::SynchronizeCache || opcode == Opcode::CloseTrackSession ||
         opcode == Opcode::Blank;
}

// Faults are matched by family, so one meant for READ (12) or READ CD must name Read10, and one
// for WRITE (12) must name Write10.
Opcode FamilyOf(Opcode opcode) {
  if (IsRead(opcode)) return Opcode::Read10;
  return opcode == Opcode::Write12 ? Opcode::Write10 : opcode;
}

Sense NotReadyReason(const Request& request, Needs needs) {
  DriveState& drive = request.drive;
  if (needs == Needs::Nothing) return Sense::None;
  // Reporting the attention clears it, so the host hears of it once. Commands that need nothing
  // have returned above and leave it pending.
  if (drive.attention != Sense::None) return std::exchange(drive.attention, Sense::None);
  if (drive.spun_down && OpcodeOf(request) != Opcode::StartStopUnit)
    return Sense::InitializingCommandRequired;
  // Each refused command uses up one poll. After FinishInBackground sets 2, two commands get
  // busy_reason and the third goes through.
  if (drive.busy_polls > 0) {
    --drive.busy_polls;
    return drive.busy_reason;
  }
  if (needs == Needs::Drive || request.has_medium()) return Sense::None;
  return drive.tray_open ? Sense::NoMediumTrayOpen : Sense::NoMediumTrayClosed;
}

// Takes the first fault in the list that is due. With skip 1 and times 2, the first matching
// command passes, the next two fail, and the fault is gone.
Sense TakeFault(const Request& request) {
  for (Fault& fault : request.drive.faults) {
    // A read of 16 blocks at 100 touches 115 (15 < 16) but not 116. Comparing first keeps the
    // subtraction from wrapping. A command that is no block transfer has count 0, so only
    // kAnyBlock touches it.
    const bool touches =
        fault.block == kAnyBlock ||
        (fault.block >= request.block() && fault.block - request.block() < request.count());
    if (fault.opcode != FamilyOf(OpcodeOf(request)) || !touches) continue;
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    // Copied out first, as the erase below ends the fault's life.
    const Sense sense = fault.sense;
    if (--fault.times == 0) request.drive.faults.erase(&fault);
    return sense;
  }
  return Sense::None;
}

void LogRefusal(const Request& request, Sense sense) {
  auto& log = request.drive.refused;
  if (log.full()) {
    // Probing reads must not push the refusals that matter out of the log.
    const auto read = std::ranges::find_if(
        log, [](const RefusedCommand& entry) { return IsRead(static_cast<Opcode>(entry.cdb[0])); });
    // A full log without reads keeps its entries, and the new refusal is dropped.
    if (read == log.end()) return;
    log.erase(read);
  }
  RefusedCommand entry{.sense = sense};
  std::ranges::copy(request.cdb.Sub(0, entry.cdb.size()), entry.cdb.begin());
  log.push_back(entry);
}

platform::ScsiResult CheckCondition(Sense sense) {
  platform::ScsiResult result{.status = platform::ScsiStatus::CheckCondition};
  std::ranges::copy(mmc::SenseOf(sense).Write(), result.sense.begin());
  return result;
}

// Matches the exact opcode, not the family as TakeFault does. An empty forged reply means that
// none is set.
bool Forges(const Handler& handler, const Request& request) {
  return !request.drive.forged_reply.empty() && request.drive.forged_opcode == handler.opcode;
}

Reply Run(const Handler& handler, const Request& request) {
  const auto& forged = request.drive.forged_reply;
  Reply reply =
      Forges(handler, request) ? Reply(forged.begin(), forged.end()) : handler.run(request);
  // The cut applies to forged replies as well; a reply shorter than the allocation length is not
  // padded.
  if (const std::optional<uint16_t> allocation = mmc::AllocationLengthOf(request.cdb)) {
    reply.resize(std::min<size_t>(reply.size(), *allocation));
  }
  return reply;
}

// Fills the host's buffer; answers the bytes put there.
size_t Answer(const Handler& handler, const Request& request, std::span<uint8_t> room) {
  if (handler.answer_in_place && !Forges(handler, request)) {
    return handler.answer_in_place(request, room);
  }
  const Reply reply = Run(handler, request);
  // More data than the host made room for is a fault on the bus.
  Require(reply.size() <= room.size(), Sense::InvalidFieldInCdb);
  std::copy(reply.begin(), reply.end(), room.data());
  return reply.size();
}

}  // namespace

// 0 also stands for a command that is no block transfer; count() is then 0 too.
uint32_t Request::block() const {
  const auto transfer = mmc::BlockTransfer::Parse(cdb);
  return transfer ? transfer->block : 0;
}

uint32_t Request::count() const {
  const auto transfer = mmc::BlockTransfer::Parse(cdb);
  return transfer ? transfer->count : 0;
}

void Request::FinishInBackground(bool immediate, Sense reason) const {
  if (!immediate) return;
  drive.busy_reason = reason;
  drive.busy_polls = 2;
}

platform::ScsiResult Execute(DriveState& drive, const DiscFiles& files,
                             const platform::ScsiCommand& command) {
  if (!drive.plugged || drive.gone) return {.status = platform::ScsiStatus::NoDevice};
  const Request request{drive, drive.disc, files.sectors, files, command.cdb, command.out};
  ++drive.command_counts[request.cdb.U8(0)];
  try {
    const auto handler = std::ranges::find(kHandlers, OpcodeOf(request), &Handler::opcode);
    Require(handler != std::end(kHandlers), Sense::InvalidOpcode);
    // Checked ahead of readiness, so a block of the wrong length uses up no attention, busy poll
    // or fault.
    Require(command.cdb.size() == mmc::CdbSize(handler->opcode), Sense::InvalidFieldInCdb);
    // Faults are asked only once the drive is ready, so a command turned away earlier does not
    // count against skip or times.
    Sense obstacle = NotReadyReason(request, handler->needs);
    if (obstacle == Sense::None) obstacle = TakeFault(request);
    const bool recovered = ToNumber(obstacle) >> 16 == 1;  // the command is carried out after all
    if (obstacle != Sense::None && !recovered) return CheckCondition(obstacle);

    const size_t answered = Answer(*handler, request, command.in);
    files.Flush();
    if (ChangesLayout(handler->opcode) && request.disc.is_cd()) WriteCueFile(request.disc, files);
    platform::ScsiResult result{.status = platform::ScsiStatus::Good};
    // This replaces the whole result, so the transferred count must be set after it.
    if (recovered) result = CheckCondition(obstacle);
    result.transferred = answered + command.out.size();
    return result;
  } catch (const Refusal& refusal) {
    LogRefusal(request, refusal.sense);
    return CheckCondition(refusal.sense);
  }
}

}  // namespace vorx::test
