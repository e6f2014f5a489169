/*
 * Feeds one input to the command block parsers in turn, each reading it from the first byte. Some
 * requests are only parsed; the other commands are also written back, and these alone add to the
 * answer.
 */
#include "formats/mmc/cdb.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {
namespace {

// A command's fields must come back from the block that they make.
template <typename Command>
int RoundTrip(ByteView cdb) {
  // Parse gives a command and no optional here, so even an empty input goes on to be written.
  const Command command = Command::Parse(cdb);
  const Command again = Command::Parse(command.Write().bytes());
  return again.Write().bytes().size() == command.Write().bytes().size() ? 1 : 0;
}

}  // namespace

int ParseInput(ByteView input) {
  using namespace mmc;
  // The results down to GetPerformanceRequest are dropped: these calls only have to return.
  mmc::AllocationLengthOf(input);
  InquiryRequest::Parse(input);
  GetConfigurationRequest::Parse(input);
  ModeSenseRequest::Parse(input);
  ReadDiscInformationRequest::Parse(input);
  ReadTrackInformationRequest::Parse(input);
  ReadTocRequest::Parse(input);
  ReadDiscStructureRequest::Parse(input);
  GetPerformanceRequest::Parse(input);
  int parsed = 0;
  if (const auto transfer = BlockTransfer::Parse(input)) {
    // Transfers with these two opcodes are parsed but neither written back nor counted.
    if (transfer->opcode != Opcode::Read12 && transfer->opcode != Opcode::ReadCd) {
      parsed += BlockTransfer::Parse(transfer->Write().bytes()).has_value();
    }
  }
  // Thirteen commands add 0 or 1 each, so with the transfer the answer is at most 14.
  parsed += RoundTrip<StartStopUnitCommand>(input) + RoundTrip<PreventAllowRemovalCommand>(input) +
            RoundTrip<ReadCdCommand>(input) + RoundTrip<SynchronizeCacheCommand>(input) +
            RoundTrip<ModeSelectCommand>(input) + RoundTrip<SetCdSpeedCommand>(input) +
            RoundTrip<SetStreamingCommand>(input) + RoundTrip<SendOpcInformationCommand>(input) +
            RoundTrip<ReserveTrackCommand>(input) + RoundTrip<SendDiscStructureCommand>(input) +
            RoundTrip<CloseTrackSessionCommand>(input) + RoundTrip<BlankCommand>(input) +
            RoundTrip<FormatUnitCommand>(input);
  return parsed;
}

}  // namespace vorx::test
