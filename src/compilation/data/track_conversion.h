// From a caller's track or container to a data compilation that a generator can read.
#pragma once

#include <cstdint>

#include "compilation/data/api_iso_compilation.h"

#include "vorx/media.h"

namespace vorx {

// A container of VorxCreateFileSystemContainer. Its GetInterface() answers this base for kName.
class CompilationContainer {
 public:
  static constexpr char kName[] = "CAPIFileSystemContainer";

  // Null for anything else. `container` is what the caller holds, and is not null.
  static CompilationContainer* From(void* container);

  virtual CAPIIsoCompilation& GetCompilation() = 0;
  // Sets the compilation up for one estimate, image or burn.
  void ApplyIsoFlags(uint32_t flags);

 protected:
  ~CompilationContainer() = default;

 private:
  uint32_t last_flags_ = 0;
};

// What the caller has given for the data of a disc. Every pointer may be null.
struct DataSource {
  CVorxIsoTrack* track = nullptr;  // as the caller gave it, in the layout of its version
  void* container = nullptr;       // has precedence over the track
  uint32_t container_flags = 0;    // VORX_ISO_*
  const CAPISessionVolumeInfo* session = nullptr;
};

struct DataPart {
  // The numbers are those of VorxBurn's results.
  enum class Status { Ok = 0, UnknownContainer = 1, ConversionFailed = 3 };

  Status status = Status::Ok;
  CAPIIsoCompilation* compilation = nullptr;  // null on failure, and when the source is empty
  uint32_t flags = 0;                         // VORX_ISO_*
};

// Answers the container's compilation with the flags applied, or `for_track` filled from the
// track. A failure adds an error entry.
DataPart CreateApiIsoCompilation(const DataSource& source, CAPIIsoCompilation& for_track);

// Checks DVD-Video, orders the files and loads the boot image. `flags` are DataPart's, `driver`
// may be null, and `medium` is in the caller's form, 0 for a CD. A failure adds an error entry.
bool PrepareApiIsoCompilationForBurn(CAPIIsoCompilation& compilation, CProgress* progress,
                                     uint32_t flags, CDRDriver* driver, VORX_MEDIA_TYPE medium,
                                     const CAPIIsoCompilation::DvdVideoCheck& dvd_video_check = {});

}  // namespace vorx
