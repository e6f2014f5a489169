#pragma once

#include "platform/format.h"
#include "support/errors/text_error.h"
#include "support/text/messages.h"

namespace vorx::transfer {

// The ids of the texts in the message file's section "TRANSFER".
enum class Failure : int32_t {
  NoTracks = 1,
  UnusableTrack = 2,    // track number
  TrackEndedEarly = 3,  // track number
  DiscsDiffer = 4,
  WrongStartBlock = 5,  // actual, expected
  NothingToVerify = 6,
  BlockDiffers = 7,     // block
  BlockUnreadable = 8,  // block
  CacheFileFailed = 9,
  NoRecorder = 10,
};

// Texts of the same section for what the log should show, though the burn goes on.
enum class Notice : int32_t {
  CdTextOnlyAtOnce = 11,
};

// Adds a fatal entry and answers false.
template <typename... Arguments>
bool Fail(Failure failure, const Arguments&... arguments) {
  const std::u16string text = LoadLocalizedText(ToNumber(failure), u"TRANSFER");
  ERRAdd(CTextError(FormatStringW(text, arguments...), u"Transfer", ToNumber(failure),
                    /*detail_only=*/false, {}, /*fatal=*/true));
  return false;
}

// Adds an entry that is neither fatal nor shown by default.
inline void Note(Notice notice, int32_t line) {
  AddTextError(LoadLocalizedText(ToNumber(notice), u"TRANSFER"), u"Transfer", line,
               ErrorIcon::Exclamation);
}

}  // namespace vorx::transfer
