/*
 * Serves a file's content from a patched buffer in memory, while its source content stays
 * reachable through the base class.
 */
#include "dvdvideo/patch/patched_item.h"

#include "foundation/files/buffered_file.h"
#include "foundation/files/mem_pfile.h"

namespace vorx {

CPatchedIsoListEntry::CPatchedIsoListEntry(CBaseIsoItemInfo& replaced, MallocBuffer buffer)
    : CBaseIsoItemInfo(replaced.GetOwner()), buffer_(std::move(buffer)) {
  CopyPropertiesFrom(replaced);
}

std::unique_ptr<PFile> CPatchedIsoListEntry::OpenSourceContent() {
  return CBaseIsoItemInfo::CreateContentFile();
}

std::unique_ptr<PFile> CPatchedIsoListEntry::CreateContentFile() {
  if (!buffer_) return CBaseIsoItemInfo::CreateContentFile();
  // The buffer carries no length, so GetSize() must match the bytes it holds.
  return std::make_unique<CMemPFile>(buffer_.get(), static_cast<uint32_t>(GetSize()));
}

}  // namespace vorx
