/*
 * Parses the input as a UDF folder, without writing back.
 */
#include "formats/udf/folder.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) { return udf::ParseFolder(input) ? 1 : 0; }

}  // namespace vorx::test
