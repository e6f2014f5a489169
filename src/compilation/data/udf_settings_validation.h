// Fitting a compilation's UDF revision and partition type to the disc in the drive. The wait for a
// disc calls CorrectUDFSettings() and then acts on ValidateUDFSettings().
#pragma once

#include <cstdint>
#include <string_view>

#include "contracts/compilation/data_compilation.h"

namespace vorx {

class CUDFCompilationImpl;

// The numbers are statuses of the wait for a disc.
enum class UdfProblem : int32_t {
  None = 0,
  RevisionHardToRead = 79,  // 2.50 or later, and no ISO 9660 to fall back on
  VirtualOnRewritable = 80,
  IllegalParameters = 116,
  SparableWithSessions = 118,
  PartitionNeedsRevision150 = 119,
};

struct UDFValidationResult {
  enum class Severity : int32_t { Ok = 0, Warning = 1, Error = 2 };

  Severity severity = Severity::Ok;
  UdfProblem problem = UdfProblem::None;

  bool operator==(const UDFValidationResult&) const = default;
};

// The compilation itself or the data part of a mixed-mode compilation; null for other kinds.
CUDFCompilationImpl* FindUDFCompilation(CCompilation& compilation);

// Replaces settings that are not chosen, or that the UDF mode leaves to the engine, and logs what
// it did. An automatic multisession BD-R gets revision 2.60 unless `avoid_pseudo_overwrite`. True
// when a setting has changed.
bool CorrectUDFSettings(DISC_MEDIA_TYPE medium, CCompilation& compilation,
                        bool avoid_pseudo_overwrite = false);

UDFValidationResult ValidateUDFSettings(DISC_MEDIA_TYPE medium, CCompilation& compilation);

// For logs; "unknown" for anything else.
std::string_view GetUDFPartitionTypeName(UdfPartitionType type);
std::string_view GetUDFRevisionName(UdfRevision revision);
std::string_view GetUDFModeName(UdfMode mode);

}  // namespace vorx
