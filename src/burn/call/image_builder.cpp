// The builder of images: a disc image file burned as the disc it describes.
#include <cstring>
#include <memory>

#include "burn/call/compilation_builder.h"
#include "contracts/compilation/image_formats.h"
#include "core/errors/error_texts.h"
#include "core/versions/medium_masks.h"
#include "foundation/files/fake_pfile.h"
#include "foundation/files/split_file.h"
#include "foundation/paths/path_syntax.h"
#include "imagecopy/image/image_compilation.h"
#include "platform/code_page.h"
#include "platform/text_case.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kCueSheetExtension = u".cue";

bool Fail(std::u16string_view text, int32_t line) {
  AddTextError(text, kApiErrorSource, line);
  return false;
}

// The wide name first, then the inline one, then the one it points to.
std::u16string ImageNameOf(const VORX_WRITE_IMAGE& record) {
  // A wide name wins even when it is empty, because only the pointer is tested.
  if (record.wide_file_name) return record.wide_file_name;
  // An empty first byte marks the inline array as unused, so the pointer beside it supplies the
  // name.
  if (record.file_name[0] == 0) return AnsiPtrToWString(record.long_file_name);
  // The length is capped at the array's size, so a name that fills the array without a terminator
  // is not read past its end.
  return ConvertToWide(
      std::string_view(record.file_name, strnlen(record.file_name, sizeof record.file_name)));
}

bool IsCueSheetName(std::u16string_view name) {
  // The strict comparison wants at least one character before the extension: "a.cue" passes with 5
  // > 4, while a bare ".cue" does not.
  return name.size() > kCueSheetExtension.size() &&
         EqualsNoCase(name.substr(name.size() - kCueSheetExtension.size()), kCueSheetExtension);
}

// The request and its record are held by reference and must outlive the builder. The builder in
// turn must outlive the burn, because Build hands out plain pointers into the image that it owns.
class ImageBuilder final : public CompilationBuilder {
 public:
  explicit ImageBuilder(const BurnRequest& request)
      : request_(request), record_(*static_cast<const VORX_WRITE_IMAGE*>(request.record)) {}

  uint32_t AdjustFlags(uint32_t flags) const override { return WithModeFor(request_.media, flags); }

  BuiltCompilation Build(BurnSettings& settings) override {
    const std::u16string name = ImageNameOf(record_);
    if (IsCueSheetName(name)) {
      AddVisibleError(u"This version of the engine does not burn cue sheets: " + name);
      return {};
    }
    // The image gets its own copy of the settings before it is read. The result points to that
    // copy, so changes made while reading or burning do not reach the caller's object through it.
    image_ = std::make_unique<CAPIImageCompilation>();
    *image_->GetBurnSettings() = settings;
    // The order matters: the tracks can be prepared only once the image is read, and the media
    // choice asks about the first track, whose mode may be set by the preparation.
    if (!ReadImage(name) || !PrepareTracks() || !SetImageMedia()) return {};
    return {.compilation = image_.get(), .settings = image_->GetBurnSettings()};
  }

 private:
  bool ReadImage(const std::u16string& name) {
    file_ = std::make_unique<CSplittedImageFile>(name, /*write=*/false);
    view_ = std::make_unique<FakePFile>(file_.get());
    image_->SetImageFile(file_.get());
    if (view_->GetError() != kFileOk) {
      AddVisibleError(u"The image " + name + u" cannot be opened.");
      return Fail(u"Unknown error while trying to read image", __LINE__);
    }
    // Only a successful read reaches the rollback below. A failed one leaves its detailed errors
    // in the list, ahead of the general text.
    const ErrorMark reading;
    if (!image_->ReadImageFile(view_.get()))
      return Fail(u"Unknown error while trying to read image", __LINE__);
    reading.RollBack();
    return true;
  }

  // A plain image is one data track of 2048-byte blocks, in a session of its own.
  bool PrepareTracks() {
    CImageItem* first = image_->GetItem(0);
    // The first item is looked into only when the image is plain. A plain image whose track
    // already has a mode goes on to the close mode check instead.
    if (image_->contents().plain && first->record().track_mode == TRM_ILLEGAL_MODE) {
      image_->PrepareImage({.kind = PlainImageDescription::Kind::Mode1, .block_size = 2048});
      image_->InitItems();
      image_->AppendSession(1);
      return true;
    }
    if (image_->GetCloseMode() == CloseMode::CannotBurn)
      return Fail(u"Burning of this image not supported", __LINE__);
    return true;
  }

  // The caller's media, where the image's first track is data that another medium can take.
  bool SetImageMedia() {
    if (request_.media == VORX_MEDIA_NONE) return true;
    const DISC_MEDIA_TYPE media = ConvertMediumTypeFromAPI(request_.media);
    const DISC_MEDIA_TYPE mask = image_->GetMediumTypeMask();
    const bool data = image_->IsFirstTrackData();
    // A medium outside the image's mask is accepted for data alone, and audio fails. A medium
    // inside the mask needs no change, unless the image is for CD only, the request names nothing
    // but CD types and the first track is data; then the caller's exact type is set.
    if (!HasAny(mask, media)) {
      if (!data) return Fail(u"Failed to change medium type of the image", __LINE__);
    } else if (mask != DISC_MEDIA_TYPE::CD || HasAny(media, ~DISC_MEDIA_TYPE::CD) || !data) {
      return true;
    }
    SetMedia(request_, *image_);
    return true;
  }

  const BurnRequest& request_;
  const VORX_WRITE_IMAGE& record_;
  // In the order that lets each outlive what refers to it.
  std::unique_ptr<CSplittedImageFile> file_;
  std::unique_ptr<FakePFile> view_;
  std::unique_ptr<CAPIImageCompilation> image_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeImageBuilder(const BurnRequest& request) {
  return std::make_unique<ImageBuilder>(request);
}

}  // namespace vorx
