/*
 * Tries the input both as a run record and as a line of restore settings, and traps if either one
 * changes when written and parsed again.
 */
#include "formats/backup/restore_settings.h"
#include "formats/backup/used_sector_stream.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto run = backup::ParseRunRecord(input);
  // End records skip the round trip.
  if (run && !run->is_end &&
      backup::ParseRunRecord(backup::WriteRunRecord(run->run))->run != run->run)
    __builtin_trap();
  const auto line = backup::ParseRestoreSettingsLine(input.Text(0, input.size()));
  if (!line) return run ? 1 : 0;
  if (backup::ParseRestoreSettingsLine(backup::WriteRestoreSettingsLine(*line)) != line)
    __builtin_trap();
  return 1;
}

}  // namespace vorx::test
