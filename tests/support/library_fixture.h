// For tests that use the C interface. Link the test program with VorxAPIEngine, or with vorx_engine
// to reach the engine's insides too.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/unicode.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "vorx/vorx.h"

namespace vorx::test {

// Owns a block that the library handed out.
template <typename Record>
using Returned = std::unique_ptr<Record, decltype([](Record* block) { VorxFreeMem(block); })>;

// Frees a returned text and answers it as UTF-8; "(null)" for none.
inline std::string TakeText(VORX_WCHAR* text) {
  const std::string copy = text != nullptr ? ToUtf8(text) : "(null)";
  VorxFreeMem(text);
  return copy;
}

// Each test runs with the library started, with a user-data folder of its own, and without the
// machine's drives (make a SimulatedDrive before the first listing). A block that is never freed
// fails the test.
class LibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    IsolateFromMachine(user_data_);
    VORX_SETTINGS settings = {.vendor = u"Vorx", .product = u"Tests"};
    settings.idle = {[](void* self) -> VORX_BOOL { return Of(self).on_idle_(); }, this};
    settings.dialog = {[](void* self, int32_t request, intptr_t data, intptr_t extra) {
                         return Of(self).on_dialog_(request, data, extra);
                       },
                       this};
    ASSERT_EQ(VorxInit(&settings, nullptr), VORX_INIT_OK);
    std::string folder = ToUtf8(user_data_.Path());
    ASSERT_EQ(VorxSetOption(VORX_OPTION_USER_DATA_FOLDER, folder.data()), 0);
  }

  void TearDown() override { EXPECT_EQ(VorxDone(), 0) << "a returned block was not freed"; }

  // The handle of the drive with that letter, or of the image recorder for 0; null without one.
  static VORX_DEVICE_HANDLE OpenDrive(char letter) {
    const Returned<VORX_DEVICE_LIST> list(VorxGetAvailableDrivesEx(VORX_MEDIA_NONE, 0));
    for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
      const VORX_DEVICE_INFO* device = list->devices + i;
      if (device->drive_letter == std::tolower(letter)) return VorxOpenDevice(device);
    }
    return nullptr;
  }
  static VORX_DEVICE_HANDLE OpenImageRecorder() { return OpenDrive(0); }

  // The calling thread's latest errors, for the message of a failed expectation.
  static std::string Errors() { return TakeText(VorxGetLastErrors(20, VORX_ERRORS_AS_REPORT)); }

  // What the library's two callbacks run; tests may replace them at any time.
  std::function<bool()> on_idle_ = [] { return false; };
  std::function<int32_t(int32_t request, intptr_t data, intptr_t extra)> on_dialog_ =
      [](int32_t, intptr_t, intptr_t) -> int32_t { return VORX_ANSWER_DEFAULT; };

  // Holds "VorxHistory.log" after a burn.
  const TempFolder user_data_;

 private:
  static LibraryTest& Of(void* self) { return *static_cast<LibraryTest*>(self); }
};

}  // namespace vorx::test
