/*
 * Hands each libFuzzer input to ParseInput and drops the count.
 */
#include "tests/fuzz/formats/parser_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorx::test::ParseInput({data, size});
  return 0;
}
