// A data compilation made of plain fields, for testing generators without the engine.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "contracts/compilation/data_compilation.h"

namespace vorx::test {

// 2021-03-04 05:06:08 UTC, the time of every item and volume unless a test sets another.
inline constexpr CPortableTime kItemTime(1614834368);

inline constexpr uint32_t kHugeFileZeros = 0xFFFFF000;

class MemoryItem : public CExtensionCollector<CISO9660Item, IVorxFileSystemExtension> {
 public:
  std::u16string name;
  std::string iso_name;      // the name in upper case, cut to 31 characters; it need not be unique
  std::u16string long_name;  // the name, cut to the compilation's `longest_name`
  bool is_folder = false;
  bool hidden = false;
  CPortableTime time = kItemTime;
  uint64_t size = 0;
  EntryKind kind = EntryKind::New;
  uint32_t start_block = 0;
  std::optional<uint32_t> fixed_block;
  std::function<std::unique_ptr<PFile>()> open;
  std::u16string plain_path;  // the file that `open` opens as it is, when there is one

  MemoryItem* first_child = nullptr;
  MemoryItem* next_sibling = nullptr;
  MemoryItem* next_listed = nullptr;

  std::u16string_view GetName() const override { return name; }
  CFileItem* AsFile() override { return is_folder ? nullptr : this; }
  uint64_t GetChildCount() override;
  CFileSystemItem* GetFirstChild() override { return first_child; }
  CFileSystemItem* GetNextChild(CFileSystemItem* child) override;
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind name_kind) override;
  CPortableTime GetRecordTime() override { return time; }
  IVorxFSExtUDFFileDataExtents* EnsureDataExtentsExtension() override;
  uint32_t GetStartBlock() const override { return start_block; }
  void SetStartBlock(uint32_t block) override { start_block = block; }
  uint16_t GetAttributeBits() const override { return hidden ? kHiddenAttribute : 0; }
  CFileItem* GetNextListed() override { return next_listed; }
  EntryKind GetEntryKind() const override { return kind; }
  uint64_t GetDataLength() override { return size; }
  std::optional<uint32_t> GetFixedBlock() const override { return fixed_block; }
  std::unique_ptr<PFile> OpenContentFile() override { return open ? open() : nullptr; }
  std::u16string GetPlainContentPath() override { return plain_path; }

 private:
  struct NameBuffer : CFileSystemNameBuffer {
    std::string bytes;
    bool is_unicode = false;

    const void* GetBuffer() const override { return bytes.data(); }
    uint32_t GetLength() const override { return static_cast<uint32_t>(bytes.size()); }
    bool IsUnicode() const override { return is_unicode; }
  };
  NameBuffer names_[2];
};

// Paths are UTF-8 with '/'; missing folders are made. Files are listed in the order of adding.
class MemoryCompilation : public CUDFCompilation {
 public:
  MemoryCompilation();

  MemoryItem& AddFolder(std::string_view path);
  MemoryItem& AddFile(std::string_view path, std::string content);
  // A file whose content is read from `source` and is said to have `size` bytes.
  MemoryItem& AddFileFrom(std::string_view path, const std::u16string& source, uint64_t size);
  // A file of kHugeFileZeros zeros and then `end`.
  MemoryItem& AddHugeFile(std::string_view path, std::string end);
  MemoryItem& root() { return items_.front(); }

  size_t longest_name = 64;  // for the items added afterwards
  VolumeDescriptorInfo primary;
  SupplementaryDescriptorInfo supplementary;  // Joliet is on
  bool rock_ridge = false;
  bool mode2 = false;
  bool versions = false;
  bool deep_folders = true;
  bool long_paths = true;
  std::optional<BootEntry> boot_entry;
  std::unique_ptr<PFile> boot_image;
  IBootInfoTable* boot_loader = nullptr;
  bool shared_boot_image = false;
  CFileSystemItem* second_root = nullptr;
  CFileItem* chunk = nullptr;
  MultisessionType multisession = MultisessionType::None;

  std::u16string udf_name = u"Test";
  bool bridge = false;
  UdfMode udf_mode = UdfMode::Manual;
  UdfRevision udf_revision = UdfRevision::V102;
  UdfPartitionType udf_partition = UdfPartitionType::Physical;
  std::optional<uint32_t> imported_udf_start;
  ContentType content_type = ContentType::Data;

  CFileSystemItem* GetRootItem() override { return &root(); }
  CFileItem* GetFirstOrderedFile() override { return first_listed_; }
  CFileItem* GetChunkItem() override { return chunk; }
  CFileSystemItem* GetSecondRootItem() override { return second_root; }
  bool HasSecondTree() override { return second_root != nullptr; }
  bool UsesSharedFatBootImage() override { return shared_boot_image; }
  void FillVolumeDescriptor(VolumeDescriptorInfo& info) override { info = primary; }
  SupplementaryDescriptorInfo GetSupplementaryDescriptorInfo() override { return supplementary; }
  bool IsMode2() override { return mode2; }
  bool IsRockRidge() override { return rock_ridge; }
  bool OmitsIsoVersionExtension() override { return !versions; }
  bool IsDeeperThan8() override { return deep_folders; }
  bool IsMoreThan255Chars() override { return long_paths; }
  std::optional<BootEntry> GetBootEntry() override { return boot_entry; }
  PFile* GetBootImageFile() override { return boot_image.get(); }
  IBootInfoTable* GetIsolinuxBootFile() override { return boot_loader; }
  MultisessionType GetMultisessionType() override { return multisession; }
  std::u16string GetUDFVolumeName() override { return udf_name; }
  bool IsBridge() override { return bridge; }
  UdfMode GetUDFMode() override { return udf_mode; }
  UdfRevision GetUDFRevision() override { return udf_revision; }
  UdfPartitionType GetUDFPartitionType() override { return udf_partition; }
  std::optional<uint32_t> GetImportedUDFStartBlock() override { return imported_udf_start; }
  ContentType GetContentType() override { return content_type; }

 private:
  MemoryItem& AddItem(std::string_view path);

  std::deque<MemoryItem> items_;
  std::map<std::string, MemoryItem*, std::less<>> folders_;
  MemoryItem* first_listed_ = nullptr;
  MemoryItem** list_end_ = &first_listed_;
};

// Loads a generator module ("kelisogen.dll") and writes its track into the image file, at the
// place of a session that begins at `session_start`; what the file holds before it is kept. Runs of
// zeros become holes. Answers the text of the error entry, or nothing on success.
std::string Generate(std::u16string_view module, CCompilation& compilation,
                     const std::u16string& image, uint32_t session_start = 0,
                     CDRDriver* recorder = nullptr);

}  // namespace vorx::test
