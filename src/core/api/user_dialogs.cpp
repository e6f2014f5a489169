// The API object's calls into the application.
#include "core/api/vorx_api.h"
#include "core/versions/medium_masks.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

// UserDialog() does not pass message boxes to a caller that expects an older interface than this.
constexpr InterfaceVersion kKnowsMessageBoxes{6, 0, 0, 6};
constexpr int32_t kMessageBoxStyle = 1;

// Resolves VORX_ANSWER_DEFAULT once the callback has given it. A request without a case here gets
// VORX_ANSWER_DEFAULT back, so UserDialog() can still return that value.
int32_t DefaultAnswer(int32_t request) {
  switch (request) {
    case VORX_DIALOG_NON_EMPTY_DISC:
    case VORX_DIALOG_NON_EMPTY_REWRITABLE: return VORX_ANSWER_EJECT;
    case VORX_DIALOG_OVERBURN:
    case VORX_DIALOG_AUDIO_PROBLEMS:
    case VORX_DIALOG_RECONNECT:
    case VORX_DIALOG_RESTART_SYSTEM:
    case VORX_DIALOG_IMAGE_FILE_NAME:
    case VORX_DIALOG_MEDIUM_DECISION: return VORX_ANSWER_NO;
    default: return VORX_ANSWER_DEFAULT;
  }
}

}  // namespace

bool CVorxAPI::Idle() {
  // The handler is copied first, so a callback that sets another one does not change the call
  // under way.
  const auto [callback, user_data] = idle_handler_;
  return callback != nullptr && callback(user_data);
}

int32_t CVorxAPI::UserDialog(int32_t request, intptr_t data, intptr_t extra) {
  const auto [callback, user_data] = dialog_handler_;
  // This comes before the message box case, so without a callback a box gets VORX_ANSWER_NO and
  // not its own answer.
  if (callback == nullptr) return VORX_ANSWER_NO;

  if (request == VORX_DIALOG_MESSAGE_BOX) {
    const auto* box = reinterpret_cast<const VORX_MESSAGE_BOX*>(data);
    if (expected_version_ < kKnowsMessageBoxes) return box->answer;
    const int32_t answer = callback(user_data, request, data, extra);
    // Only values below VORX_ANSWER_DEFAULT count as a choice. Otherwise the box's own answer
    // stands, read after the callback has returned.
    return answer < VORX_ANSWER_DEFAULT ? answer : box->answer;
  }
  const int32_t answer = callback(user_data, request, data, extra);
  return answer == VORX_ANSWER_DEFAULT ? DefaultAnswer(request) : answer;
}

int32_t CVorxAPI::ShowMessage(int32_t kind, int32_t default_button, const std::u16string& text) {
  // The box and its text pointer are good only until this call returns, so the callback must not
  // keep them.
  VORX_MESSAGE_BOX box = {kind, kMessageBoxStyle, default_button, text.c_str()};
  return UserDialog(VORX_DIALOG_MESSAGE_BOX, &box);
}

void CVorxAPI::ReportWaitCDMediumInfo(DISC_MEDIA_TYPE in_drive, DISC_MEDIA_TYPE required,
                                      std::u16string_view in_drive_name,
                                      std::u16string_view required_name) {
  // Named locals keep the converted names alive while `info` points into them.
  const std::string narrow_in_drive = ConvertToNarrow(in_drive_name);
  const std::string narrow_required = ConvertToNarrow(required_name);
  VORX_WAIT_MEDIUM_INFO info = {
      .size = sizeof info,
      .medium_in_drive = ConvertMediumTypeToAPI(in_drive),
      .required_media = MediumMaskToAPIBits(required),
      .medium_in_drive_name = narrow_in_drive.c_str(),
      .required_media_name = narrow_required.c_str(),
  };
  UserDialog(VORX_DIALOG_WAIT_MEDIUM_INFO, &info);
}

}  // namespace vorx
