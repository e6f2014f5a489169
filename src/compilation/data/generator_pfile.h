// A generator's track as a file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "contracts/burn/generator.h"
#include "contracts/module_names.h"
#include "foundation/files/pfile.h"
#include "platform/module.h"

namespace vorx {

// Read-only and sequential: the bytes are made as they are read. The module is loaded, and the
// image laid out, by the first operation that needs it; its failures show in that operation and on
// the thread's error list, never in GetError().
class CGeneratorPFile : public PFile {
 public:
  // `progress` (may be null) and `compilation` must outlive the file, which is the generator's
  // track number `item_index`, from 0.
  CGeneratorPFile(CProgress* progress, std::u16string module_name, int item_index,
                  CCompilation& compilation, CTransferSettings settings = {});
  ~CGeneratorPFile() override;

  // For a track that is not to begin at block 0. Call it before any other operation.
  void SetTarget(const TargetDisc& target) { target_ = target; }
  FileError GetBlockSize(uint32_t* size);

  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return kFileOk; }
  FileError GetPosition(uint64_t* position) override;
  // Succeeds only where it already is.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // The next read begins at the start again.
  FileError Close() override;
  const char16_t* GetFileName() override { return u""; }
  FileError GetSize(uint64_t* size) override;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  bool LoadGenerator();
  bool FindItem();
  std::optional<TrackProperties> DescribeTrack();

  CProgress* const progress_;
  const std::u16string module_name_;
  const int item_index_;
  CCompilation& compilation_;
  const CTransferSettings settings_;
  std::optional<TargetDisc> target_;

  platform::Module module_;
  std::unique_ptr<CAbstractGenerator> generator_;
  CTransferItem* item_ = nullptr;
  bool item_is_open_ = false;
  uint64_t position_ = 0;
};

}  // namespace vorx
