// kelcuegen: the tracks of a cue sheet's compilation. Its items are the tracks, pause and all, and
// its CD-TEXT goes to the lead-in as it is.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "contracts/burn/generator.h"
#include "contracts/compilation/cd_text_info.h"
#include "contracts/compilation/media_item.h"
#include "formats/cd/sub_channel_numbers.h"
#include "support/errors/text_error.h"

namespace vorx::cuegen {
namespace {

constexpr int32_t kMostTracks = 99;

std::u16string Numbered(std::u16string_view text, int32_t number) {
  std::u16string line(text);
  // std::to_string yields only ASCII characters here, so each one widens to UTF-16 by a plain
  // cast.
  for (char digit : std::to_string(number)) line += static_cast<char16_t>(digit);
  return line;
}

// Init accepts the sheet, Begin checks its tracks and takes the first item and the CD-TEXT, and
// End closes the items. The sheet is borrowed and must live until End; first_ stays null until
// Begin has passed the checks.
class CueGenerator final : public CAbstractGenerator {
 public:
  bool Init(CProgress*, CCompilation& compilation, const CTransferSettings&) override;
  bool Begin() override;
  CTransferItem* GetFirstItem() override { return first_; }
  std::vector<uint8_t> GetCdTextPacks() override { return cd_text_; }
  void End() override;

 private:
  bool CheckTracks();

  CGenerator* sheet_ = nullptr;
  CTransferItem* first_ = nullptr;
  std::vector<uint8_t> cd_text_;
};

bool CueGenerator::Init(CProgress*, CCompilation& compilation, const CTransferSettings&) {
  End();
  if (compilation.IsKindOf(ItemKind::CueSheetCompilation)) {
    // The compilation is cast to its generator interface; a null result is refused below just like
    // a compilation of the wrong kind.
    sheet_ = dynamic_cast<CGenerator*>(&compilation);
  }
  if (!sheet_) AddVisibleError(u"This generator writes only the compilations of cue sheets.");
  return sheet_ != nullptr;
}

bool CueGenerator::Begin() {
  if (!sheet_ || !CheckTracks()) return false;
  first_ = sheet_->GetItem(0);
  if (CAbstractCDTextInfo* text = sheet_->GetCdTextInfo()) {
    const std::span<const uint8_t> packs = text->GetPackBuffer();
    // A copy, so the packs handed out later do not depend on the sheet's buffer.
    cd_text_.assign(packs.begin(), packs.end());
  }
  return true;
}

// The items link to each other; each must describe a track that a CD can number.
bool CueGenerator::CheckTracks() {
  const int32_t count = sheet_->GetItemCount();
  if (count < 1) {
    AddVisibleError(u"The cue sheet has no track.");
    return false;
  }
  if (count > kMostTracks) {
    AddVisibleError(u"A CD holds at most 99 tracks.");
    return false;
  }
  CTransferItem* item = sheet_->GetItem(0);
  // Follows the links and the sheet's own numbering in step: item 3 must be both the successor of
  // item 2 and what GetItem(2) returns.
  for (int32_t number = 1; number <= count; ++number, item = item->GetNextItem()) {
    TrackProperties track;
    // The null test comes first, as a chain that is too short ends here. Each item must also
    // deliver its own pause.
    if (!item || item != sheet_->GetItem(number - 1) || !item->GetTrackInfo(track) ||
        !track.delivers_pregap) {
      AddVisibleError(Numbered(u"The cue sheet's tracks are not linked at track ", number));
      return false;
    }
    // The code sits in a fixed array and ends at the first zero byte, or fills the array. An empty
    // one is allowed.
    const std::string isrc(track.isrc.begin(),
                           std::find(track.isrc.begin(), track.isrc.end(), '\0'));
    if (!isrc.empty() && !cd::IsIsrc(isrc)) {
      AddVisibleError(Numbered(u"The cue sheet gives an ISRC that is not one to track ", number));
      return false;
    }
  }
  // The chain must end with the last counted track; a further linked item makes the check fail.
  return item == nullptr;
}

void CueGenerator::End() {
  if (first_) {
    // Closes the items along their links, so this has to happen before first_ is cleared.
    for (CTransferItem* item = first_; item; item = item->GetNextItem()) item->Close();
  }
  first_ = nullptr;
  sheet_ = nullptr;
  cd_text_.clear();
}

}  // namespace
}  // namespace vorx::cuegen

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  // Null when there is no memory; otherwise the caller takes over the object.
  return new (std::nothrow) vorx::cuegen::CueGenerator;
}
