#include "burn/job/image_target.h"

#include <array>
#include <set>

#include "burn/api_texts.h"
#include "burn/job/burn_log.h"
#include "contracts/compilation/image_formats.h"
#include "contracts/progress.h"
#include "core/api/vorx_api.h"
#include "core/errors/cd_copy_error.h"
#include "foundation/files/split_file.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/volumes.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr size_t kNameCapacity = 1040;
constexpr int kMegabyteShift = 20;

// What was there before stays: an empty file holds no image, and was made for the burn.
void DeleteIfEmpty(PFile& file) {
  const ScopedErrorRollback quiet;
  uint64_t size = 0;
  if (file.GetSize(&size) == kFileOk && size == 0) file.Delete();
}

}  // namespace

void ImageTarget::ChooseImageFileName() {
  Release();
  std::set<std::u16string> refused;
  for (;;) {
    const std::u16string name = AskForName();
    if (!IsWritableImageName(name)) {
      driver().ReportError(kBurnSource, __LINE__, DriveError::ImageFormatNotSupported);
      FailBurn();
    }
    // A caller that answers a name again has no other.
    const bool is_last_try = !refused.insert(name).second;
    if (CheckFreeSpaceForImage(name, context_, /*with_message=*/is_last_try)) {
      file_ = std::make_unique<CSplittedImageFile>(name, /*write=*/true);
      return Require(file_->GetError() == kFileOk);
    }
    Require(!is_last_try);
  }
}

void ImageTarget::Attach(DriveProperty use) {
  driver().SetPropertyPtr(use, file_.get());
  driver().SetProperty(DriveProperty::OutputIsIso, IsIsoImageName(file_->GetFileName()));
}

std::u16string ImageTarget::AskForName() {
  const auto [name, aborted] = AskForImageName();
  if (aborted) {
    context_.GetProgress()->SetPhase(BurnPhase::WriteAborted);
    LogDetail(u"Aborted on choose image file-name", 2396);
    FailBurn();
  }
  if (name.empty()) {
    context_.GetProgress()->SetPhase(BurnPhase::Cancelled);
    LogDetail(u"User aborted on choose image file-name", 2392);
    FailBurn();
  }
  return name;
}

void ImageTarget::Release() {
  if (!file_) return;
  Detach(DriveProperty::OutputFile);
  Detach(DriveProperty::SimulationFile);
  if (!complete_) DeleteIfEmpty(*file_);
  file_.reset();
  complete_ = false;
}

ImageNameAnswer AskForImageName() {
  std::array<char16_t, kNameCapacity> name{};
  const int32_t answer =
      GetVorxAPI().UserDialog(VORX_DIALOG_IMAGE_FILE_NAME, name.data(), kNameCapacity);
  if (answer == VORX_ANSWER_NO || answer == VORX_ANSWER_ABORT)
    return {{}, answer == VORX_ANSWER_ABORT};
  return {std::u16string(UpToTerminator({name.data(), name.size()}))};
}

bool CheckFreeSpaceForImage(std::u16string_view file_name, IBurnContext& context,
                            bool with_message) {
  const std::u16string folder = GetFileDirectory(file_name);
  const uint64_t free = GetFreeDiskSpace(folder.empty() ? u"." : folder);
  const uint64_t needed = context.GetTransfer()->GetWriteSizes(0).bytes;
  if (needed <= free) return true;
  GetVorxAPI().UserDialog(VORX_DIALOG_NO_SPACE_FOR_IMAGE);
  if (with_message) {
    ERRAdd(CCDCopyError(
        kBurnSource, 2227, CopyErrorCode::NoRoomForImage,
        LoadText(ApiText::NoRoomForImage, free >> kMegabyteShift, needed >> kMegabyteShift)));
  }
  return false;
}

}  // namespace vorx
