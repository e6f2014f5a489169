#pragma once

#include <cstdint>
#include <string_view>

namespace vorx {

// Why the engine waits for a disc.
enum class WaitStatus : int32_t {
  None = 0,
  DiscInfoUnreadable = 88,
  InsertForWrite = 89,
  InsertForSimulation = 90,
  AutomaticReload = 91,
  Reinsert = 92,
  NextDisc = 93,
  Original = 94,
  NotWritable = 95,
  NotEnoughSpace = 96,
  InvalidOriginal = 97,
  NotEmpty = 98,
  EmptyForWrite = 99,
  EmptyForSimulation = 100,
  BlankOriginal = 101,
  MultisessionForWrite = 102,
  MultisessionForSimulation = 103,
  ReinsertMultisession = 104,
  MediumUnsupported = 105,
  AutomaticReloadForVerify = 106,
  ReinsertForVerify = 107,
  NotFormatted = 108,
  WrongMedium = 109,
  AccessingDisc = 110,
  RewritableNotEmpty = 111,
  RewritableTooFull = 112,
  Needs80MinuteCd = 113,
  LayerJumpNeedsUdf = 114,
  NeedsLayerJump = 115,
  UdfParametersIllegal = 116,
  UdfMultisessionOnSeveralRecorders = 117,
  UdfSparableMultisession = 118,
  UdfNeeds150 = 119,
  UdfNeeds260 = 120,
  HdDvdDualLayerMultisession = 121,
};

struct WaitStatusInfo {
  int32_t wait_code;         // VORX_WAIT_, for the caller
  std::u16string_view text;  // for the log; empty for an unknown status
};

WaitStatusInfo DescribeWaitStatus(WaitStatus status);

}  // namespace vorx
