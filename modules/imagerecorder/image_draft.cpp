/*
 * Writes a new image under a temporary name and puts it in place of the old one only when it is
 * complete. Begin() makes the temporary file in the target's folder, the caller fills it through
 * file(), and Commit() closes it and moves its parts over the old ones. Without a successful
 * Commit() the destructor deletes the draft.
 */
#include "modules/imagerecorder/image_draft.h"

#include "foundation/files/split_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"
#include "support/errors/error_list.h"

namespace vorx::imagerecorder {
namespace {

constexpr std::u16string_view kDraftPrefix = u"Vorx";

uint32_t CountParts(std::u16string_view name) {
  uint32_t count = 0;
  while (PathExists(SplitPartName(name, count))) ++count;
  return count;
}

}  // namespace

bool ImageDraft::IsWrittenAside(std::u16string_view target) {
  platform::FileFacts facts;
  // A target that cannot be queried, such as one that does not exist yet, also counts as written
  // aside.
  return platform::QueryFile(target, &facts) != platform::kSuccess || facts.is_regular();
}

std::unique_ptr<ImageDraft> ImageDraft::Begin(std::u16string_view target, FileError* error) {
  std::u16string end = platform::FollowLinks(target);
  // Made in the same folder, so that it takes the image's place in one step.
  const std::u16string_view folder =
      std::u16string_view(end).substr(0, end.size() - LeafOf(end).size());
  std::u16string name = CreateEmptyTempFile(folder, kDraftPrefix);
  if (name.empty()) {
    *error = platform::kErrorAccessDenied;
    return nullptr;
  }
  std::unique_ptr<ImageDraft> draft(new ImageDraft(std::move(end), std::move(name)));
  *error = draft->file_->GetError();
  // On an error the draft goes out of scope here, and its destructor deletes the temporary file.
  return *error ? nullptr : std::move(draft);
}

ImageDraft::ImageDraft(std::u16string target, std::u16string name)
    : target_(std::move(target)),
      name_(std::move(name)),
      file_(std::make_unique<CSplittedImageFile>(name_, /*write=*/true)) {}

ImageDraft::~ImageDraft() {
  if (committed_) return;
  const ScopedErrorRollback quiet;
  file_->Delete();
}

FileError ImageDraft::Commit() {
  if (const FileError error = file_->Close()) return error;
  const uint32_t parts = CountParts(name_);
  // From the last part to the first, so that part 0 is replaced only when the others are in place.
  for (uint32_t index = parts; index-- > 0;) {
    const FileError error =
        platform::SupersedeFile(SplitPartName(target_, index), SplitPartName(name_, index));
    if (error) return error;
  }
  committed_ = true;
  // With 3 new parts over 5 old ones, parts 3 and 4 go.
  for (uint32_t index = parts; PathExists(SplitPartName(target_, index)); ++index) {
    DeleteFileByName(SplitPartName(target_, index));
  }
  return kFileOk;
}

}  // namespace vorx::imagerecorder
