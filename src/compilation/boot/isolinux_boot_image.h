// The ISOLINUX boot loader, which must be told where on the disc it lies.
#pragma once

#include <string_view>

#include "contracts/compilation/data_compilation.h"
#include "foundation/files/mem_pfile.h"
#include "support/errors/error.h"

namespace vorx {

// Recognises the loader by its first instructions. The file's position is kept.
bool IsIsolinuxImage(PFile* file);
bool IsIsolinuxImageFile(std::u16string_view path);

// A copy of the loader in memory, so that patching it leaves the caller's file alone.
class CIsolinuxBootImagePFile : public CMemPFile, public IBootInfoTable {
 public:
  explicit CIsolinuxBootImagePFile(PFile* source) : CMemPFile(source) { SetReadPosition(0); }

  // The sum of the little-endian 32-bit words from byte 64 on; a last part of one is padded.
  uint32_t ComputeBootChecksum() const;
  // False when the image is too short to have the table. The position is kept.
  bool PatchBootInfoTable(uint32_t primary_descriptor_block, uint32_t file_block) override;
};

class CIsolinuxError : public CVorxError {
 public:
  enum Code : int32_t { kNoConfigurationFile = 1 };

  using CVorxError::CVorxError;
  std::u16string GetTypeName() const override { return u"ISOLINUX"; }
};

}  // namespace vorx
