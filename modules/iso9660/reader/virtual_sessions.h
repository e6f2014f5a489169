#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::iso9660 {

// The sessions that the table at the start of the disc lists (see session_table.h), if it has one.
std::optional<fsdriver::VirtualSessions> ReadVirtualSessions(const fsdriver::Medium& medium);

}  // namespace vorx::iso9660
