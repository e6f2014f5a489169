#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::fsdriver {

// The sessions that the table at the start of the disc lists (see session_table.h), if it has one.
std::optional<VirtualSessions> ReadVirtualSessions(const Medium& medium);

}  // namespace vorx::fsdriver
