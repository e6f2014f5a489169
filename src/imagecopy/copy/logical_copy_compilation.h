// The compilation of a logical copy: the UDF file system of a source disc, rebuilt as a new data
// compilation whose files are read straight from the source's blocks while the copy is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compilation/data/udf_compilation.h"
#include "compilation/items/iso_item.h"
#include "fsaccess/files/fragmented_file.h"

namespace vorx {

class IDataReader;
class IVorxFileSystemVolume;

// A file of the source, whose content is its extents on the source, read through the block reader.
class CLogicalCopyFileItem final : public CBaseIsoItemInfo {
 public:
  // `partition_start` is the source block where the partition that the extents count from begins.
  CLogicalCopyFileItem(IsoItemOwner* owner, IVorxFileSystemEntry& entry, uint32_t partition_start,
                       IBlockReader& reader);

  std::unique_ptr<PFile> OpenContentFile() override;
  const std::vector<FileFragment>& fragments() const { return fragments_; }
  // Whether the extents hold every byte of the file, in blocks that can be read as they lie.
  bool IsComplete() const { return complete_; }

 private:
  std::vector<FileFragment> fragments_;
  IBlockReader& reader_;
  bool complete_ = true;
};

// Made for one copy and destroyed after it. The source drive or image must stay available until
// the burn is over, since the files are read from it while the copy is written.
class CLogicalCopyCompilation final : public CUDFCompilationImpl {
 public:
  // The source is the disc in this drive.
  explicit CLogicalCopyCompilation(CDRDriver& source);
  // The source is an image; a `closed` copy takes no further session.
  CLogicalCopyCompilation(IDataReader& source, bool closed);
  ~CLogicalCopyCompilation() override;

  // Imports the last session's UDF volume and answers the UDF generator; empty when the source
  // has no volume that can be copied by its files.
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;

  std::unique_ptr<CBaseIsoItemInfo> MakeItemFromEntry(IVorxFileSystemEntry& entry) override;
  uint32_t GetSourcePartitionStart() const { return partition_start_; }

  // Fails without a UDF extension or a root, and with a file whose extents do not hold its bytes.
  bool ImportVolume(IVorxFileSystemVolume& volume);

 private:
  void TakeUdfSettings(IVorxFileSystemVolume& volume);
  VorxPtr<IVorxMediumDriver> OpenSourceFileSystem();

  std::unique_ptr<IBlockReader> reader_;
  CDRDriver* const source_ = nullptr;
  IDataReader* const data_source_ = nullptr;
  uint32_t partition_start_ = 0;
  bool incomplete_file_ = false;
};

// The revision index of a UDF revision as a volume records it (0x10002 is 1.02); none for others.
std::optional<UdfRevision> RevisionOfRecorded(uint32_t recorded);

}  // namespace vorx
