#include "foundation/product/host_texts.h"

#include <cstring>
#include <mutex>

#include "platform/format.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using platform::SharedMemory;

// A section of a fixed size. A text that fills it has no terminator.
class SharedText {
 public:
  SharedText(std::u16string_view name_format, size_t size)
      : name_format_(name_format), size_(size) {}

  bool Publish(std::u16string_view text) {
    std::u16string padded(text);
    padded.resize(size_ / sizeof(char16_t));
    const std::lock_guard lock(mutex_);
    section_.reset();  // first, since the new section takes its name
    section_ = SharedMemory::Publish(Name(), {reinterpret_cast<uint8_t*>(padded.data()), size_});
    return section_ != nullptr;
  }

  std::optional<std::u16string> Read() {
    const std::lock_guard lock(mutex_);
    const auto bytes = SharedMemory::Read(Name(), size_);
    if (!bytes) return std::nullopt;
    std::u16string padded(size_ / sizeof(char16_t), u'\0');
    std::memcpy(padded.data(), bytes->data(), size_);
    return std::u16string(UpToTerminator(padded));
  }

  void Close() {
    const std::lock_guard lock(mutex_);
    section_.reset();
  }

 private:
  std::u16string Name() const { return FormatStringW(name_format_, platform::CurrentProcessId()); }

  const std::u16string_view name_format_;
  const size_t size_;  // in bytes
  std::mutex mutex_;
  std::unique_ptr<SharedMemory> section_;
};

SharedText app_language(u"VorxAppLanguage_%d", 20);
SharedText product_line(u"VorxAppProductLine_%d", 260);

}  // namespace

bool PublishAppLanguage(std::u16string_view language) { return app_language.Publish(language); }
std::optional<std::u16string> ReadAppLanguage() { return app_language.Read(); }
void CloseAppLanguage() { app_language.Close(); }

bool SetProductLineName(std::u16string_view name) { return product_line.Publish(name); }
std::optional<std::u16string> GetProductLineName() { return product_line.Read(); }
void CloseProductLineName() { product_line.Close(); }

}  // namespace vorx
