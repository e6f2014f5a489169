// Fuzzing the parsers of the public standards. Each NAME_fuzzer.cpp in this folder defines
// ParseInput(); libFuzzer drives it through LLVMFuzzerTestOneInput, and the replay test feeds it
// tests/fuzz/corpus/formats/NAME/.
#pragma once

#include "foundation/bytes/byte_view.h"

namespace vorx::test {

// Parses `input` as one kind of structure, and writes back what was parsed where the format has a
// serializer. Any answer is right; the faults are crashes, hangs, leaks and undefined behaviour.
// Answers the number of structures that parsed, so that the replay test sees sound inputs parse.
int ParseInput(ByteView input);

}  // namespace vorx::test
