/*
 * Gives the items of a backup disc their names, sizes and content. A name is kept in two byte
 * forms, and the caller picks one by kind. A restore tool file is measured once, when its item is
 * made, but opened anew for each reader; a piece asks its own file for the size at every call.
 */
#include "imagecopy/backup/backup_items.h"

#include "formats/backup/piece_header.h"
#include "foundation/files/portable_file.h"
#include "platform/code_page.h"

namespace vorx {

BackupNames::BackupNames(std::string name) {
  const std::u16string wide = ConvertToWide(name);
  Fill(std::move(name), wide);
}

BackupNames::BackupNames(std::string name, std::u16string_view wide) {
  Fill(std::move(name), wide);
}

void BackupNames::Fill(std::string name, std::u16string_view wide) {
  iso_.bytes = std::move(name);
  joliet_.is_unicode = true;
  joliet_.bytes.resize(2 * wide.size());
  // Each 16-bit unit becomes two bytes, high byte first: U+0041 is stored as 00 41.
  for (size_t i = 0; i < wide.size(); ++i) {
    joliet_.bytes[2 * i] = static_cast<char>(wide[i] >> 8);
    joliet_.bytes[2 * i + 1] = static_cast<char>(wide[i] & 0xFF);
  }
}

const CFileSystemNameBuffer* BackupNames::Get(FileSystemNameKind kind) const {
  switch (kind) {
    case FileSystemNameKind::Iso9660: return &iso_;
    case FileSystemNameKind::Joliet: return &joliet_;
  }
  return nullptr;
}

CRestoreToolItem::CRestoreToolItem(IBackupDiscView& disc, std::string name, std::u16string path)
    : CBackupDiscItem(disc, std::move(name)), path_(std::move(path)) {
  CPortableFile file(path_, OpenMode::Read);
  // A file whose size cannot be had counts as empty; the constructor reports nothing.
  if (file.GetSize(&size_) != kFileOk) size_ = 0;
}

std::unique_ptr<PFile> CRestoreToolItem::OpenContentFile() {
  return std::make_unique<CPortableFile>(path_, OpenMode::Read);
}

CBackupPieceItem::CBackupPieceItem(IBackupDiscView& disc, std::string name,
                                   std::unique_ptr<CBackupPieceFile> file)
    : CBackupDiscItem(disc, name), wide_name_(ConvertToWide(name)), file_(std::move(file)) {}

// The byte names and the wide name change together. Views that GetName gave out earlier must not
// be used afterwards.
void CBackupPieceItem::SetPieceName(uint32_t index, uint32_t count) {
  const std::string name = backup::PieceFileName(index, count);
  Rename(name);
  wide_name_ = ConvertToWide(name);
}

uint64_t CBackupPieceItem::GetDataLength() {
  uint64_t size = 0;
  return file_->GetSize(&size) == kFileOk ? size : 0;
}

}  // namespace vorx
