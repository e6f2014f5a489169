// How a command of the simulated drive fails, in the codes of formats/mmc.
#pragma once

#include "formats/mmc/codes.h"
#include "formats/mmc/sense.h"
#include "platform/flags.h"

namespace vorx::test {

using mmc::Opcode;
using mmc::Profile;
using Sense = mmc::Condition;

constexpr bool IsRead(Opcode opcode) {
  return opcode == Opcode::Read10 || opcode == Opcode::Read12 || opcode == Opcode::ReadCd;
}

// Ends the command with CHECK CONDITION.
struct Refusal {
  Sense sense;
};

inline void Require(bool condition, Sense otherwise) {
  if (!condition) throw Refusal{otherwise};
}

}  // namespace vorx::test
