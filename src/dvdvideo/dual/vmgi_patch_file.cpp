/*
 * Reads the title search table once at construction, then keeps the parsed titles and the image
 * bytes equal when a title set moves.
 */
#include "dvdvideo/dual/vmgi_patch_file.h"

#include "foundation/bytes/endian.h"

namespace vorx {

VmgiPatchFile::VmgiPatchFile(std::unique_ptr<PFile> inner)
    : IfoImageFile(std::move(inner), /*with_extra=*/false) {
  const ByteView image(this->image().data(), this->image().size());
  const uint32_t sector = image.Be32(dvd::VmgiMat::kTitleSearchTableAt);
  // A zero sector leaves titles_ empty, so SetTitleSetStart() returns at once.
  if (failed() || sector == 0) return;
  table_at_ = uint64_t{sector} * dvd::kSectorSize;
  // Parse() answers only titles whose fields lie inside the image.
  titles_ = dvd::TitleSearchTable::Parse(image.Sub(table_at_));
}

void VmgiPatchFile::SetTitleSetStart(uint32_t title_set, uint32_t start_sector) {
  if (!titles_) return;
  for (dvd::TitleSearchTable::Title& title : titles_->titles) {
    // Several titles can share one title set, so the loop goes on after a match.
    if (title.title_set != title_set) continue;
    title.title_set_sector = start_sector;
    WriteBigEndian32(image().data() + table_at_ + title.sector_field_at, start_sector);
  }
}

}  // namespace vorx
