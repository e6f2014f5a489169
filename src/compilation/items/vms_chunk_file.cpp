#include "compilation/items/vms_chunk_file.h"

#include "foundation/files/mem_pfile.h"

namespace vorx {

CVMSChunkFile::CVMSChunkFile(IsoItemOwner* owner, std::span<const uint8_t> chunk)
    : CBaseIsoItemInfo(owner), chunk_(chunk.begin(), chunk.end()) {
  SetSize(chunk.size());
  for (NameKind kind : {NameKind::Own, NameKind::IsoLevel1, NameKind::IsoLevel2, NameKind::Long}) {
    SetNameOfKind(kind, u"VMSChunkFile");
  }
}

std::unique_ptr<PFile> CVMSChunkFile::CreateContentFile() {
  return std::make_unique<CMemPFile>(chunk_.data(), static_cast<uint32_t>(chunk_.size()));
}

}  // namespace vorx
