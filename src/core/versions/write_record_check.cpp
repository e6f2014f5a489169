/*
 * Decides whether a write record may go ahead, from its format and the few fields that matter
 * here. ValidateWriteStructure first tests the image file name of a copy, then the media that
 * GetWriteRecordMedia reads, and stops at the first failure.
 */
#include "core/versions/write_record_check.h"

#include "core/errors/error_texts.h"
#include "core/versions/interface_version.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

template <typename Record>
VORX_MEDIA_TYPE MediaOf(const void* record, InterfaceVersion since = {}) {
  // The version test must precede the read, because an older caller's record has no media field.
  // The default `since` is all zeros, and no version is below it.
  if (record == nullptr || ExpectedVersion() < since) return VORX_MEDIA_NONE;
  return static_cast<const Record*>(record)->media;
}

}  // namespace

VORX_MEDIA_TYPE GetWriteRecordMedia(int32_t format, const void* record) {
  switch (format) {
    case VORX_FORMAT_ISO_AUDIO: return MediaOf<VORX_WRITE_DISC>(record, {5, 5, 4, 3});
    // The format itself fixes the medium, so even a null record gives CD.
    case VORX_FORMAT_VIDEO_CD: return VORX_MEDIA_CD;
    case VORX_FORMAT_IMAGE: return MediaOf<VORX_WRITE_IMAGE>(record);
    case VORX_FORMAT_FREESTYLE: return MediaOf<VORX_WRITE_FREESTYLE>(record, {5, 5, 9, 1});
    case VORX_FORMAT_CONTAINER: return MediaOf<VORX_WRITE_CONTAINER>(record);
    case VORX_FORMAT_COPY: return MediaOf<VORX_WRITE_COPY>(record);
    case VORX_FORMAT_BACKUP: return MediaOf<VORX_WRITE_BACKUP>(record);
    default: return VORX_MEDIA_NONE;
  }
}

// A copy through an image file needs the file's name.
static bool NamesImageFile(int32_t format, const void* record) {
  if (format != VORX_FORMAT_COPY || !record) return true;
  const auto& copy = *static_cast<const VORX_WRITE_COPY*>(record);
  if (copy.on_the_fly || (copy.image_file_name && copy.image_file_name[0] != 0)) return true;
  AddVisibleError(u"A copy through an image file needs the name of that file.");
  return false;
}

bool ValidateWriteStructure(int32_t format, const void* record) {
  if (!NamesImageFile(format, record)) return false;
  // One HD DVD bit is enough to refuse, even next to other media.
  if ((GetWriteRecordMedia(format, record) & VORX_MEDIA_HD_DVD_ANY) == 0) return true;
  AddTextError(u"Error #2050", kApiErrorSource, 5182);
  return false;
}

}  // namespace vorx
