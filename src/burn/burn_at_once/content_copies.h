// The copies that burn-at-once makes of the caller's content, which it never changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorx/file_system_content.h"

namespace vorx::burn_at_once {

enum class CopyMode {
  Plain,               // for the size of the whole disc
  FileSystemEstimate,  // every file lies at block 1000, and only the file system is counted
  FileSystemWriting,   // every file lies at its start, and only the file system is written
  Producer,            // the working copy, whose files keep their sources and producers
};

struct ContainerRelease {
  void operator()(FileSystemContent::IFileSystemDescContainer* container) const {
    container->Release();
  }
};
using ContentCopy = std::unique_ptr<FileSystemContent::IFileSystemDescContainer, ContainerRelease>;

struct CopyRequest {
  CopyMode mode = CopyMode::Plain;
  // Splits the VOB files of VIDEO_TS above the limit into parts with the following names, which
  // are listed in `continuations`.
  bool split_large_vobs = true;
  std::vector<std::u16string>* continuations = nullptr;
  // Files that are left out: in the file system, those that never reached the disc.
  std::function<bool(FileSystemContent::IDirectoryEntry&)> leave_out;
};

// Null, after an error entry, when the copy cannot be made: also when a VOB cannot be split
// because its next name is taken or there is none.
ContentCopy MakeContentCopy(FileSystemContent::IFileSystemDescContainer& source,
                            const CopyRequest& request);

}  // namespace vorx::burn_at_once
