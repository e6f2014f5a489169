#include "burn/wait/wait_status.h"

#include <utility>

#include "vorx/burn.h"

namespace vorx {
namespace {

using enum WaitStatus;

constexpr std::pair<WaitStatus, WaitStatusInfo> kStatuses[] = {
    {DiscInfoUnreadable, {VORX_WAIT_DISC_INFO_UNREADABLE, u"Reading of disc information failed."}},
    {InsertForWrite, {VORX_WAIT_WRITE, u"Insert the disc to write to."}},
    {InsertForSimulation, {VORX_WAIT_SIMULATION, u"Insert a disc for simulation."}},
    {AutomaticReload, {VORX_WAIT_AUTOMATIC_RELOAD, u"Doing eject between simulation and burning."}},
    {Reinsert, {VORX_WAIT_REINSERT, u"Need to reinsert disc."}},
    {NextDisc, {VORX_WAIT_NEXT_DISC, u"Insert the next (of several) discs to burn to."}},
    {Original, {VORX_WAIT_ORIGINAL, u"Insert the original disc."}},
    {NotWritable, {VORX_WAIT_NOT_WRITABLE, u"Disc not writeable. Insert writeable disc."}},
    {NotEnoughSpace, {VORX_WAIT_NOT_ENOUGH_SPACE, u"Not enough free discspace."}},
    {InvalidOriginal,
     {VORX_WAIT_INVALID_ORIGINAL, u"Disc blank or invalid. Need valid original disc."}},
    {NotEmpty, {VORX_WAIT_NOT_EMPTY, u"Disc not empty. Insert empty disc."}},
    {EmptyForWrite, {VORX_WAIT_EMPTY_FOR_WRITE, u"Please insert an empty disc to write to..."}},
    {EmptyForSimulation, {VORX_WAIT_EMPTY_FOR_SIMULATION, u"Insert empty disc for simulation."}},
    {BlankOriginal, {VORX_WAIT_BLANK_ORIGINAL, u"Disc is blank. Insert valid original disc."}},
    {MultisessionForWrite,
     {VORX_WAIT_MULTISESSION_FOR_WRITE, u"Need correct multisession disc to write."}},
    {MultisessionForSimulation,
     {VORX_WAIT_MULTISESSION_FOR_SIMULATION, u"Need correct multisession disc to simulate."}},
    {ReinsertMultisession,
     {VORX_WAIT_REINSERT_MULTISESSION, u"Eject between simulate and burn. Reinsert disc."}},
    {MediumUnsupported,
     {VORX_WAIT_MEDIUM_UNSUPPORTED, u"Recorder does not support required medium type."}},
    {AutomaticReloadForVerify,
     {VORX_WAIT_AUTOMATIC_RELOAD_FOR_VERIFY,
      u"Recorder needs eject between burn and verify. Auto reload."}},
    {ReinsertForVerify,
     {VORX_WAIT_REINSERT_FOR_VERIFY, u"Recorder needs eject between burn and verify."}},
    {NotFormatted, {VORX_WAIT_NOT_FORMATTED, u"Disc not formatted. Need formatted disc."}},
    {WrongMedium, {VORX_WAIT_WRONG_MEDIUM, u"Compilation cannot be written on that medium type."}},
    {AccessingDisc, {VORX_WAIT_ACCESSING_DISC, u"Accessing disc..."}},
    {RewritableNotEmpty, {VORX_WAIT_REWRITABLE_NOT_EMPTY, u"This disc is not empty."}},
    {RewritableTooFull, {VORX_WAIT_DISC_TOO_SMALL, u"Not enough free discspace."}},
    {Needs80MinuteCd, {VORX_WAIT_NEEDS_80_MINUTE_CD, u"Compilation requires an 80min/700MB CD"}},
    {LayerJumpNeedsUdf,
     {VORX_WAIT_LAYER_JUMP_NEEDS_UDF,
      u"Can write multisession or unfinalized DVD-R DL in UDF format only."}},
    {NeedsLayerJump,
     {VORX_WAIT_NEEDS_LAYER_JUMP,
      u"Can write multisession or unfinalized DVD-R DL on recorders with Layer Jump Recording "
      u"support only."}},
    {UdfParametersIllegal,
     {VORX_WAIT_UDF_PARAMETERS_ILLEGAL, u"The UDF parameters contain illegal values."}},
    {UdfMultisessionOnSeveralRecorders,
     {VORX_WAIT_UDF_MULTISESSION_ON_SEVERAL_RECORDERS,
      u"UDF Multisession on multiple recorders is not supported."}},
    {UdfSparableMultisession,
     {VORX_WAIT_UDF_SPARABLE_MULTISESSION,
      u"Sparable partition type not supported in case multisession is used."}},
    {UdfNeeds150,
     {VORX_WAIT_UDF_NEEDS_1_50,
      u"You are trying to burn a disc with a virtual or sparable UDF partition using UDF version "
      u"1.02.\nThis is not possible. Please use UDF version 1.50 or above."}},
    {UdfNeeds260,
     {VORX_WAIT_UDF_NEEDS_2_60,
      u"You are trying to burn a BD-R multisession disc with an UDF version below 2.60.\nThis is "
      u"not possible. Please use UDF version 2.60 instead."}},
    {HdDvdDualLayerMultisession,
     {VORX_WAIT_HD_DVD_R_DL_MULTISESSION, u"Cannot write multisession on HD DVD-R DL."}},
};

}  // namespace

WaitStatusInfo DescribeWaitStatus(WaitStatus status) {
  for (const auto& [id, info] : kStatuses) {
    if (id == status) return info;
  }
  return {VORX_WAIT_UNKNOWN, {}};
}

}  // namespace vorx
