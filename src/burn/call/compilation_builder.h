// From a caller's write record to the compilation that is burned. There is one builder for each
// format, and the burn call knows none of them by name.
#pragma once

#include <memory>

#include "contracts/compilation/compilation.h"
#include "contracts/drive/disc_stamp.h"
#include "core/progress/api_progress.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

// The arguments of one VorxBurn.
struct BurnRequest {
  CDRDriver& driver;
  const void* record;
  VORX_MEDIA_TYPE media;   // of the record; none for a caller whose record has no such field
  uint32_t flags;          // VORX_BURN_
  CAPIProgress* progress;  // null when the caller gave no record
};

// What stays the builder's.
struct BuiltCompilation {
  CCompilation* compilation = nullptr;  // null on failure
  const IDiscStamp* stamp = nullptr;
  bool is_dvd_video = false;
};

class CompilationBuilder {
 public:
  virtual ~CompilationBuilder() = default;

  // False, after an error entry, when the record names an object that is not the library's.
  virtual bool RecognizesRecord() { return true; }
  // The flags, with those that the record calls for.
  virtual uint32_t AdjustFlags(uint32_t flags) const = 0;
  // Called once, after the settings have been filled from the flags.
  virtual BuiltCompilation Build(BurnSettings& settings) = 0;
};

// The request outlives the builder.
using MakeBuilderFunction = std::unique_ptr<CompilationBuilder>(const BurnRequest& request);

MakeBuilderFunction MakeDiscBuilder;       // VORX_FORMAT_ISO_AUDIO
MakeBuilderFunction MakeContainerBuilder;  // VORX_FORMAT_CONTAINER
MakeBuilderFunction MakeBackupBuilder;     // VORX_FORMAT_BACKUP

}  // namespace vorx
