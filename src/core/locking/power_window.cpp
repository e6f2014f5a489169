#include "core/locking/power_window.h"

#include <system_error>

#include "core/export_guard.h"
#include "platform/format.h"
#include "support/text/messages.h"

namespace vorx {
namespace {

constexpr std::u16string_view kTextSection = u"APM";
constexpr int32_t kCaptionText = 1;
constexpr int32_t kReasonText = 2;
constexpr char16_t kBuiltInCaption[] = u"Vorx Burnprocess";
constexpr std::chrono::milliseconds kStartTimeout{1000};

}  // namespace

void CAPMWindow::OnStart(platform::CWindowOfAThread& window) {
  GuardExport([&] {
    const auto text = [&](int32_t number) {
      return shows_reasons_ ? LoadLocalizedText(number, kTextSection) : std::u16string();
    };
    const std::u16string caption = text(kCaptionText);
    window.SetCaption(caption.empty() ? kBuiltInCaption : caption);
    if (const std::u16string reason = text(kReasonText); !reason.empty()) {
      window.SetShutdownBlockReason(reason);
    }
  });
}

bool CAPMWindow::OnPowerBroadcast(platform::PowerEvent event, intptr_t) {
  return event != platform::PowerEvent::QuerySuspend || !is_burning_();
}

CAPMWinThread::CAPMWinThread(std::function<bool()> is_burning)
    : window_(std::move(is_burning)),
      thread_(platform::WindowPurpose::Session,
              FormatStringW(u"APMWINDOW_%p", static_cast<const void*>(this)), window_) {
  thread_.AwaitWindow(kStartTimeout);
}

std::unique_ptr<CAPMWinThread> CAPMWinThread::Create(std::function<bool()> is_burning) {
  try {
    return std::unique_ptr<CAPMWinThread>(new CAPMWinThread(std::move(is_burning)));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace vorx
