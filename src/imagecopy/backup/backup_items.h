// The flat file tree of one backup disc: a nameless root whose children are the items of the disc
// that is being written, the pieces of the backup and the restore tool files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "contracts/compilation/file_item.h"
#include "imagecopy/backup/piece_file.h"

namespace vorx {

// Which items the disc being written holds. The items live as long as it.
class IBackupDiscView {
 public:
  virtual uint64_t GetDiscItemCount() = 0;
  virtual CISO9660Item* GetFirstDiscItem() = 0;
  // Null after the last item, and for an item that is not on the disc.
  virtual CISO9660Item* GetNextDiscItem(const CFileSystemItem* item) = 0;
  virtual CPortableTime GetCreationTime() = 0;

 protected:
  ~IBackupDiscView() = default;
};

// The names of an item that come from an 8-bit name: as it is for ISO 9660, and widened with the
// system's code page for Joliet, most significant byte first.
class BackupNames {
 public:
  explicit BackupNames(std::string name);
  // With the name as the system's code page widens it.
  BackupNames(std::string name, std::u16string_view wide);

  const std::string& name() const { return iso_.bytes; }
  const CFileSystemNameBuffer* Get(FileSystemNameKind kind) const;

 private:
  struct Buffer final : CFileSystemNameBuffer {
    std::string bytes;
    bool is_unicode = false;

    const void* GetBuffer() const override { return bytes.data(); }
    uint32_t GetLength() const override { return static_cast<uint32_t>(bytes.size()); }
    bool IsUnicode() const override { return is_unicode; }
  };
  void Fill(std::string name, std::u16string_view wide);

  Buffer iso_;
  Buffer joliet_;
};

// The items of a backup disc, which lie in the root folder and all carry the backup's time.
class CBackupDiscItem : public CISO9660Item {
 public:
  CBackupDiscItem(IBackupDiscView& disc, std::string name) : disc_(disc), names_(std::move(name)) {}

  const std::string& file_name() const { return names_.name(); }
  void Rename(std::string name) { names_ = BackupNames(std::move(name)); }

  CFileItem* AsFile() override { return this; }
  uint64_t GetChildCount() override { return 0; }
  CFileSystemItem* GetFirstChild() override { return nullptr; }
  CFileSystemItem* GetNextChild(CFileSystemItem*) override { return nullptr; }
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) override {
    return names_.Get(kind);
  }
  CPortableTime GetRecordTime() override { return disc_.GetCreationTime(); }
  uint32_t GetStartBlock() const override { return start_block_; }
  void SetStartBlock(uint32_t block) override { start_block_ = block; }
  uint16_t GetAttributeBits() const override { return 0; }
  CFileItem* GetNextListed() override { return disc_.GetNextDiscItem(this); }
  EntryKind GetEntryKind() const override { return EntryKind::New; }

 private:
  IBackupDiscView& disc_;
  BackupNames names_;
  uint32_t start_block_ = 0;
};

// A file of the restore tool, which the first disc carries.
class CRestoreToolItem final : public CBackupDiscItem {
 public:
  // `path` is the file's place on this computer.
  CRestoreToolItem(IBackupDiscView& disc, std::string name, std::u16string path);

  std::u16string_view GetName() const override { return path_; }
  uint64_t GetDataLength() override { return size_; }
  std::unique_ptr<PFile> OpenContentFile() override;
  std::u16string GetPlainContentPath() override { return path_; }

 private:
  std::u16string path_;
  uint64_t size_ = 0;
};

// One piece of the backup.
class CBackupPieceItem final : public CBackupDiscItem {
 public:
  // The file is the piece's content.
  CBackupPieceItem(IBackupDiscView& disc, std::string name, std::unique_ptr<CBackupPieceFile> file);

  std::u16string_view GetName() const override { return wide_name_; }
  // Piece `index`, from 1, of `count`.
  void SetPieceName(uint32_t index, uint32_t count);
  uint64_t GetDataLength() override;
  std::unique_ptr<PFile> OpenContentFile() override { return file_->Clone(); }

  CBackupPieceFile& file() { return *file_; }

 private:
  std::u16string wide_name_;
  std::unique_ptr<CBackupPieceFile> file_;
};

// The nameless root folder of a backup disc.
class CBackupRootFolder final : public CISO9660Item {
 public:
  explicit CBackupRootFolder(IBackupDiscView& disc) : disc_(disc) {}

  std::u16string_view GetName() const override { return u"SectorBySectorBackupRootDir"; }
  CFileItem* AsFile() override { return nullptr; }
  uint64_t GetChildCount() override { return disc_.GetDiscItemCount(); }
  CFileSystemItem* GetFirstChild() override { return disc_.GetFirstDiscItem(); }
  CFileSystemItem* GetNextChild(CFileSystemItem* child) override {
    return disc_.GetNextDiscItem(child);
  }
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) override {
    return empty_.Get(kind);
  }
  CPortableTime GetRecordTime() override { return disc_.GetCreationTime(); }
  uint32_t GetStartBlock() const override { return start_block_; }
  void SetStartBlock(uint32_t block) override { start_block_ = block; }
  uint16_t GetAttributeBits() const override { return 0; }
  CFileItem* GetNextListed() override { return nullptr; }
  EntryKind GetEntryKind() const override { return EntryKind::New; }
  uint64_t GetDataLength() override { return 0; }
  std::unique_ptr<PFile> OpenContentFile() override { return nullptr; }

 private:
  IBackupDiscView& disc_;
  const BackupNames empty_{""};
  uint32_t start_block_ = 0;
};

}  // namespace vorx
