// What the recorder says, and where.
#pragma once

#include <source_location>
#include <string_view>

#include "burn/api_texts.h"
#include "support/errors/text_error.h"
#include "vorx/file_system_content.h"

namespace vorx::burn_at_once {

inline constexpr std::u16string_view kRecorderSource = u"BurnAtOnceRecorder";
inline constexpr uint32_t kFifoBytes = 0x100000;

inline void Log(std::u16string_view text,
                std::source_location where = std::source_location::current()) {
  AddTextError(text, kRecorderSource, static_cast<int32_t>(where.line()));
}

// What identifies an entry of a container, whichever of its interfaces is in hand.
inline const void* ItemKey(FileSystemContent::InterfaceBase& entry) {
  return entry.GetInterface("CAbstractIsoItemInfo");
}

// The caller's progress learns that the start of the disc is reserved, before the layer break.
void AddStartSegmentNotice();

}  // namespace vorx::burn_at_once
