// ISO_ITEM_RECORDs behind the interfaces through which the engine reads every track.
#pragma once

#include "foundation/time/portable_time.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

// What the library's own entries tell beyond the interface: the time with the part of a second
// that a source file keeps and a calendar time cannot carry. Asked through QueryByName().
class RecordEntryTime {
 public:
  static constexpr char kClassName[] = "CCInterfaceIsoEntry";

  virtual CPortableTime GetTime() = 0;

 protected:
  ~RecordEntryTime() = default;
};

// A walk over `first` (which may be null) and its siblings. With VORX_ISO_ROCK_RIDGE among the
// track's flags, the entries carry the POSIX attributes of their sources.
VorxPtr<CVorxIsoIterator> MakeRecordIterator(ISO_ITEM_RECORD* first, uint32_t track_flags);

}  // namespace vorx
