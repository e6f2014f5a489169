// VIDEO_TS.IFO or its BUP, in memory, with the title sets' start sectors rewritten.
#pragma once

#include <cstdint>
#include <memory>

#include "dvdvideo/dual/ifo_image_file.h"
#include "formats/dvd/ifo_tables.h"

namespace vorx {

class VmgiPatchFile final : public IfoImageFile {
 public:
  explicit VmgiPatchFile(std::unique_ptr<PFile> inner);

  // Whether the title search table could be read; without it nothing is rewritten.
  bool HasTitles() const { return titles_.has_value(); }
  const std::vector<dvd::TitleSearchTable::Title>& titles() const { return titles_->titles; }
  // VTS_SA of every title of that title set, in sectors from VIDEO_TS.IFO.
  void SetTitleSetStart(uint32_t title_set, uint32_t start_sector);

 private:
  uint64_t table_at_ = 0;
  std::optional<dvd::TitleSearchTable> titles_;
};

}  // namespace vorx
