#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "contracts/audio/audio_plugins.h"
#include "core/api/vorx_api.h"
#include "core/audio/audio_plugin_manager.h"
#include "core/errors/burn_phase.h"
#include "core/errors/error_texts.h"
#include "core/errors/localized_error.h"
#include "core/export_guard.h"
#include "core/module_presence_checker.h"
#include "core/text/message_file.h"
#include "core/tracked_memory.h"
#include "foundation/paths/file_system.h"
#include "support/errors/text_error.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {
namespace {

class Api : public LibraryTest {
 protected:
  static int32_t Set(int32_t option, int32_t value) { return VorxSetOption(option, &value); }
};

TEST_F(Api, OverburnOptionsReplaceEachOther) {
  CVorxAPI& api = GetVorxAPI();
  const OverburnSettings& overburn = api.settings().overburn;
  EXPECT_EQ(overburn.switches, 0u);  // from the start's settings

  Set(VORX_OPTION_CD_OVERBURN, 400000);
  EXPECT_EQ(api.GetOverburnLimit(1000), 400000u);
  Set(VORX_OPTION_RELATIVE_CD_OVERBURN, 100);
  EXPECT_EQ(api.GetOverburnLimit(1000), 1100u);
  EXPECT_EQ(overburn.switches, VORX_OVERBURN_CD);
  EXPECT_EQ(overburn.absolute_size, 400000u);

  VorxSetOption(VORX_OPTION_RELATIVE_CD_OVERBURN, nullptr);
  EXPECT_EQ(api.GetOverburnLimit(1000), 0u);
  EXPECT_EQ(overburn.switches, 0u);
}

TEST_F(Api, RefusedOptionsChangeNothing) {
  EXPECT_EQ(Set(VORX_OPTION_WRITE_BUFFER_SIZE, 4096), 0);
  EXPECT_EQ(Set(VORX_OPTION_WRITE_BUFFER_SIZE, -1), -1);
  for (int32_t option : {1, 2, 3, 8, 10, 1004}) EXPECT_EQ(VorxSetOption(option, nullptr), -1);
  EXPECT_EQ(GetVorxAPI().settings().write_buffer_size, 4096);
  EXPECT_EQ(Set(VORX_OPTION_WRITE_BUFFER_SIZE, 0), 0);
  EXPECT_EQ(GetVorxAPI().settings().write_buffer_size, VORX_MAX_WRITE_BUFFER_SIZE);
}

TEST_F(Api, EveryFeatureIsAllowedAndOtherCodesAreUnknown) {
  const int32_t zero = 0;
  const int32_t one = 1;
  constexpr int32_t kUnknown = VORX_LIMITATION_RELAXED_VOLUME_NAMES + 1;
  const std::tuple<int32_t, const int32_t*, int32_t> cases[] = {
      {VORX_LIMITATION_FIRST_FEATURE, nullptr, 1},
      {VORX_LIMITATION_LAST_FEATURE, nullptr, 1},
      {VORX_LIMITATION_CHECK_VALUE, nullptr, -1},
      {VORX_LIMITATION_CHECK_VALUE, &zero, -1},
      {VORX_LIMITATION_CHECK_VALUE, &one, 1},
      {VORX_LIMITATION_RELAXED_VOLUME_NAMES, &one, 0},
      {kUnknown, &one, -1},
      {-1, nullptr, -1},
  };
  for (const auto& [code, argument, answer] : cases) {
    EXPECT_EQ(VorxGetLimitation(code, argument), answer) << code;
  }
  EXPECT_EQ(VorxSetOption(VORX_OPTION_QUERY_COUNTER, nullptr), 0);
}

TEST_F(Api, TheAudioPluginManagerIsHandedOutWithAReferenceOfItsOwn) {
  void* handed = nullptr;
  ASSERT_EQ(VorxSetOption(VORX_OPTION_AUDIO_PLUGIN_MANAGER, &handed), 0);
  ASSERT_NE(handed, nullptr) << Errors();
  auto* manager = static_cast<audio::IAudioPluginManager*>(handed);
  EXPECT_EQ(manager, LoadAudioPluginManager().get());
  // The engine's own reference outlives the caller's.
  EXPECT_GE(manager->Release(), 1u);
  EXPECT_EQ(VorxSetOption(VORX_OPTION_AUDIO_PLUGIN_MANAGER, nullptr), 0);
}

TEST_F(Api, HandlersAreExchanged) {
  on_idle_ = [] { return true; };
  VORX_IDLE_HANDLER handler = {};
  VorxSetOption(VORX_OPTION_IDLE_HANDLER, &handler);
  EXPECT_FALSE(GetVorxAPI().Idle());
  VorxSetOption(VORX_OPTION_IDLE_HANDLER, &handler);
  EXPECT_TRUE(GetVorxAPI().Idle());
  EXPECT_EQ(handler.callback, nullptr);
}

TEST_F(Api, UnhandledRequestsGetTheirDefaults) {
  CVorxAPI& api = GetVorxAPI();
  for (auto [request, answer] : {std::pair{22, 4}, {12, 4}, {13, 0}, {20, 0}, {31, 0}, {15, -1}}) {
    EXPECT_EQ(api.UserDialog(request), answer) << request;
  }
  VORX_DIALOG_HANDLER none = {};
  VorxSetOption(VORX_OPTION_DIALOG_HANDLER, &none);
  EXPECT_EQ(api.UserDialog(VORX_DIALOG_NON_EMPTY_REWRITABLE), VORX_ANSWER_NO);
  EXPECT_EQ(api.ShowMessage(VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON, u"?"), VORX_ANSWER_NO);
}

TEST_F(Api, AMessageBoxAnswersItsButtonUnlessTheCallbackFails) {
  const auto ask = [&](int32_t result) {
    on_dialog_ = [result](int32_t, intptr_t data, intptr_t) {
      reinterpret_cast<VORX_MESSAGE_BOX*>(data)->answer = VORX_BUTTON_CANCEL;
      return result;
    };
    return GetVorxAPI().ShowMessage(VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON, u"Go on?");
  };
  EXPECT_EQ(ask(1), VORX_BUTTON_CANCEL);
  EXPECT_EQ(ask(VORX_ANSWER_DEFAULT), VORX_BUTTON_CANCEL);
  EXPECT_EQ(ask(-3), -3);
  VorxSetExpectedAPIVersion(6005);
  EXPECT_EQ(ask(-3), VORX_BUTTON_GO_ON);
}

TEST_F(Api, ErrorsComeNewestFirstAndSkipWhatIsOnlyDetail) {
  for (const char16_t* text : {u"a", u"b", u"c\nd"}) AddVisibleError(text);
  AddTextError(u"detail");
  EXPECT_EQ(TakeText(VorxGetLastError()), "c\nd");
  EXPECT_EQ(TakeText(VorxGetLastErrors(2, 0)), "c\ndb");
  EXPECT_EQ(TakeText(VorxGetLastErrors(2, VORX_ERRORS_DETAILED)), "detailc\nd");
  for (auto [count, last] : {std::pair{2, "#2 Text"}, {99, "#4 Text"}}) {
    const std::string report = TakeText(VorxGetLastErrors(count, VORX_ERRORS_AS_REPORT));
    EXPECT_EQ(report.substr(report.rfind('#'), 7), last);
  }
  std::thread([] { EXPECT_EQ(VorxGetLastError(), nullptr); }).join();
  VorxClearErrors();
  EXPECT_EQ(TakeText(VorxGetLastErrors(5, VORX_ERRORS_AS_REPORT)), "");
}

TEST_F(Api, AnExceptionBecomesAResultAndAnEntry) {
  EXPECT_EQ(GuardExport(7, []() -> int { throw std::runtime_error("why"); }), 7);
  EXPECT_EQ(TakeText(VorxGetLastError()), "Unexpected exception: why");
}

TEST_F(Api, AnyThreadMayAllocateAndFree) {
  const auto work = [] {
    for (int i = 0; i < 2000; ++i) VorxFreeMem(VorxCreateProgress());
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_TRUE(ListTrackedBlocks().empty());
}

TEST_F(Api, TemporaryFilesNeedRoom) {
  std::u16string name;
  EXPECT_EQ(MakeTempFileName(name, UINT64_MAX), TempFileResult::NotEnoughSpace);
  EXPECT_EQ(MakeTempFileName(name, 1), TempFileResult::Ok);
  EXPECT_TRUE(DeleteFileByName(name));
}

TEST(Library, AskingForErrorsOrStoppingStartsNothing) {
  ASSERT_EQ(FindVorxAPI(), nullptr);
  int32_t state = -1;
  VorxGetLastDriveError(&state);
  VorxClearErrors();
  EXPECT_EQ(VorxGetLastError(), nullptr);
  EXPECT_EQ(VorxGetErrorLog(), nullptr);
  EXPECT_EQ(TakeText(VorxGetLastErrors(3, VORX_ERRORS_AS_REPORT)), "");
  EXPECT_EQ(VorxDone(), 0);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(FindVorxAPI(), nullptr);

  EXPECT_EQ(VorxInit(nullptr, nullptr), VORX_INIT_INVALID_ARGUMENTS);
  EXPECT_EQ(FindVorxAPI(), nullptr);
  EXPECT_EQ(VorxGetLastError(), nullptr);
}

TEST(Library, ItsFolderIsCopiedWholeOrNotAtAll) {
  const std::u16string& folder = GetAPIDirectory();
  ASSERT_FALSE(folder.empty());
  std::u16string buffer(folder.size() + 2, u'x');
  EXPECT_TRUE(CopyAPIDirectoryW(buffer.data(), folder.size() + 1));
  EXPECT_EQ(buffer, folder + u'\0' + u'x');

  buffer.assign(folder.size() + 1, u'x');
  EXPECT_FALSE(CopyAPIDirectoryW(buffer.data(), folder.size()));
  EXPECT_EQ(buffer, std::u16string(folder.size(), u'\0') + u'x');
}

TEST(Settings, APreviewUsesTheNextGenerationsRegistryPath) {
  EXPECT_EQ(GetSettingsRegistryPath(), u"Software\\Vorx\\Vorx 15\\Vorx Disc Writer");
  EXPECT_EQ(GetSettingsRegistryPath(u"X", {15, 98, 0, 0}), u"Software\\Vorx\\Vorx 16\\X");
}

TEST(MessageFile, IsChosenByTheFormOfTheNameAndStaysInTheFolder) {
  for (const char16_t* german : {u"de-DE", u"Vorx_de-DE.xml", u"vorxdeu.txt"}) {
    EXPECT_EQ(SelectMessageFileName(german), u"Vorx_de-DE.xml");
  }
  for (const char16_t* other : {u"", u"vorx.txt", u"deutsch", u"VORXQQQ.TXT", u"/../x",
                                u"..\\..\\evil.xml", u"C:evilfile.xml"}) {
    EXPECT_EQ(SelectMessageFileName(other), u"Vorx_en-US.xml");
  }
}

TEST_F(Api, AMissingLanguageStillHasTexts) {
  char16_t language[] = u"de-DE";
  VorxSetOption(VORX_OPTION_LANGUAGE, language);
  EXPECT_EQ(GetMsgFileBaseName(), u"Vorx_de-DE.xml");
  for (int32_t reason = VORX_WAIT_WRITE; reason <= VORX_WAIT_UNKNOWN; ++reason) {
    EXPECT_NE(TakeText(VorxGetLocalizedWaitCDTexts(reason)), "(null)") << reason;
  }
}

TEST_F(Api, PhasesAndLocalizedErrorsKnowHowGraveTheyAre) {
  const auto phase = [](int32_t code) { return CBurnPhase(u"f", 1, BurnPhase{code}, 600, 0); };
  for (auto [code, fatal, kind] :
       {std::tuple{22, true, 2}, {39, true, 3}, {56, false, 2}, {156, false, 3}, {214, false, 1}}) {
    EXPECT_EQ(phase(code).Fatal(), fatal) << code;
    EXPECT_EQ(phase(code).GetErrorIcon(), ErrorKind{kind}) << code;
  }
  EXPECT_EQ(phase(36).GetKnownText(), u"Writing started at 4x (600 KB/s)");
  EXPECT_EQ(phase(9999).GetDescriptionLine(0), u"Unknown BurnPhase");

  CBurnPhase hostile = phase(36);
  hostile.SetExtraText(u"%s|%s%s%d");
  EXPECT_EQ(hostile.GetKnownText(), u"4x (600 KB/s)|");

  EXPECT_EQ(CLocalizedError(u"f", 1, ApiError{77}).GetDescriptionLine(0),
            u"Unknown Vorx API error");
  EXPECT_EQ(CLocalizedError(u"f", 1, ApiError::UserAbort).GetErrorIcon(), ErrorKind::Warning);
  EXPECT_EQ(CLocalizedError(u"f", 1, 2, {}, u"").GetDescriptionLine(0),
            u"No LocalizedErrorType map");
}

TEST(ModulePresenceChecker, TellsOfForbiddenObsoleteAndMissingModules) {
  using enum ModuleKind;
  static constexpr ModuleRule kTable[] = {{u"a", Mandatory}, {u"b", Mandatory}, {u"c", Forbidden},
                                          {u"c", Optional},  {u"d", Obsolete},  {u"e", Forbidden}};
  struct Checker : CModulePresenceChecker {
    Checker() : CModulePresenceChecker(kTable, true) {}
    void ShowMessage(const std::u16string& text) override { shown += ToUtf8(text); }
    std::string shown;
  } checker;

  for (const char16_t* name : {u"a", u"c", u"d"}) EXPECT_TRUE(checker.CheckModule(name));
  for (const char16_t* name : {u"B", u"e"}) EXPECT_FALSE(checker.CheckModule(name));
  EXPECT_TRUE(checker.IsForbidden(u"c") && !checker.IsForbidden(u"d"));
  EXPECT_TRUE(checker.ReportMissingMandatory());
  EXPECT_EQ(checker.shown,
            "Error: the c module is forbidden\n"
            "Warning: the d module is obsolete and can be deleted\n"
            "Error: the e module is forbidden\n"
            "The following mandatory modules are missing:\nb\n");
}

}  // namespace
}  // namespace vorx::test
