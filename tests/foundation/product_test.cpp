#include <gtest/gtest.h>

#include "contracts/module_names.h"
#include "foundation/product/family_language.h"
#include "foundation/product/host_texts.h"
#include "foundation/product/product_config.h"
#include "foundation/product/product_tables.h"
#include "support/registry_key.h"
#include "tests/support/scratch_registry_key.h"

namespace vorx {
namespace {

using platform::RegistryRights;
using Failure = std::pair<uint32_t, uint32_t>;

constexpr uint32_t kCurrentLine = 1500;

Failure FailureOf(const auto& operation) {
  try {
    operation();
    return {};
  } catch (const CVorxSXSError& error) {
    return {error.code(), ToNumber(error.area())};
  }
}

TEST(ProductConfig, AnswersRegistryPaths) {
  using enum RegistrySection;
  ProductConfig config;
  const auto path = [&](RegistrySection section, uint32_t line, ApplicationRef application = {}) {
    return config.GetRegistryPath(Hive::CurrentUser, section, line, application);
  };
  EXPECT_EQ(path(SharedForApplications, kCurrentLine), u"Software\\Vorx\\Vorx 15\\Shared");
  EXPECT_EQ(path(SharedForApplications, kLegacyProductLine), u"Software\\Vorx\\Shared");
  EXPECT_EQ(path(Application, kCurrentLine, kApplicationsRoot), u"Software\\Vorx\\Vorx 15");
  EXPECT_EQ(path(Application, kCurrentLine, {.id = 1}),
            u"Software\\Vorx\\Vorx 15\\Vorx Disc Writer");
  EXPECT_EQ(config.GetApplicationId(config.GetApplicationName(2, kCurrentLine), kCurrentLine), 2u);

  EXPECT_EQ(FailureOf([&] { path(Application, kCurrentLine, {.name = u"Vorx.Engine"}); }),
            Failure(3, 0x30000));
  EXPECT_EQ(FailureOf([&] { path(Application, kCurrentLine, {.id = 99}); }),
            Failure(1630, 0x10000));
  EXPECT_EQ(FailureOf([&] { path(Application, kCurrentLine); }),
            Failure(2, 0x10000));  // no manifest
  EXPECT_EQ(FailureOf([&] { path(RegistrySection(5), kCurrentLine); }), Failure(1, 0x40000));
  EXPECT_EQ(FailureOf([&] { path(Installation, 4); }), Failure(1630, 0x10000));
}

TEST(ProductConfig, HoldsOneTable) {
  ProductConfig products, modules;
  EXPECT_EQ(FailureOf([&] { products.FindProductLine(kCurrentLine); }), Failure(13, 0x20000));
  products.LoadConfigTable(ConfigTable::Products);
  products.FindProductLine(ProductConfig::kLineByName, u"Vorx 7");
  EXPECT_EQ(products.GetFolderValue(ProductFolder::AllUsers), u"Vorx\\Vorx 7");
  EXPECT_EQ(FailureOf([&] { products.GetFolderValue(ProductFolder::SharedForGeneration); }),
            Failure(9, 0x10000));
  EXPECT_EQ(FailureOf([&] { products.GetFolderValue(ProductFolder(4)); }), Failure(13, 0x10000));

  modules.LoadConfigTable(ConfigTable::Modules);
  modules.LoadConfigTable(ConfigTable::Products);
  EXPECT_EQ(modules.FindModuleFileName(2), kMmcDriverModule);
}

// The product's table of modules is data of its own; it must agree with the names the engine loads.
TEST(ProductConfig, NamesModulesAsTheEngineLoadsThem) {
  ProductConfig modules;
  modules.LoadConfigTable(ConfigTable::Modules);
  const std::pair<uint32_t, std::u16string_view> cases[] = {
      {2, kMmcDriverModule},
      {3, kImageRecorderModule},
      {4, kIsoGeneratorModule},
      {5, kVideoRecordingUdfGeneratorModule},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(modules.FindModuleFileName(id), name) << id;
}

TEST(ProductRegistryKey, ThrowsWindowsCodes) {
  const test::ScratchRegistryKey scratch;
  ProductRegistryKey key = ProductRegistryKey(Hive::CurrentUser, scratch.path() + u"\\",
                                              RegistryRights::Read | RegistryRights::Write)
                               .SubKey(u"\\Sub");
  EXPECT_EQ(key.path(), scratch.path() + u"\\Sub");
  EXPECT_FALSE(key.Exists());
  key.Create();
  key.SetString(u"Text", u"1");
  key.SetMultiString(u"List", {u"a", u"b"});
  EXPECT_EQ(ProductRegistryKey(key).QueryMultiString(u"List").size(), 2u);
  EXPECT_EQ(CallAsHResult([&] { key.QueryDWord(u"Text"); }), HResult(0x8007065D));
  EXPECT_EQ(FailureOf([&] { key.DeleteValue(u"Missing"); }), Failure(2, 0x50000));
  EXPECT_TRUE(std::string_view(CVorxSXSError(2, ProductErrorArea::Registry).what())
                  .starts_with("CVorxSXSError 0x00000002 -> 0x00050000 [ "));
}

constexpr std::u16string_view kFamilyRoot = u"Software\\Vorx";

// Uses the products' real keys, so it leaves a machine alone on which they exist.
class FamilyKeys : public testing::Test {
  void SetUp() override {
    for (const RegistryRoot root : kRoots) {
      if (FReg(root, kFamilyRoot).IsValid()) GTEST_SKIP() << "a product is installed";
    }
  }
  void TearDown() override {
    if (IsSkipped()) return;
    for (const RegistryRoot root : kRoots) platform::RegistryKey(root).DeleteTree(kFamilyRoot);
  }

  static constexpr RegistryRoot kRoots[] = {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine};
};

TEST_F(FamilyKeys, AnOlderGenerationIsReadOnlyUnlessAskedFor) {
  const auto write = [](bool may_write, uint32_t line) {
    ProductRegistryKey key = ProductConfig(may_write).OpenProductRegistryKey(
        Hive::CurrentUser, RegistryRights::Write, RegistrySection::SharedForAll, line);
    return CallAsHResult([&] { key.Create(), key.SetBool(u"Flag", true); });
  };
  EXPECT_EQ(write(false, kCurrentLine), kResultOk);
  EXPECT_EQ(write(true, kLegacyProductLine), kResultOk);
  EXPECT_EQ(write(false, kLegacyProductLine), ToHResult(platform::kErrorAccessDenied));
}

TEST_F(FamilyKeys, TheUsersLanguageGoesBeforeTheMachines) {
  EXPECT_EQ(GetFamilyLanguage(kCurrentLine).GetIndex(), CAppLanguage::kNotSet);
  ASSERT_TRUE(SetFamilyLanguage(u"ITA", kCurrentLine, true));
  ASSERT_TRUE(SetFamilyLanguage(u"de-DE", kCurrentLine, false));
  EXPECT_EQ(GetFamilyLanguage(kCurrentLine).GetAbbreviation(), u"DEU");
  platform::RegistryKey(RegistryRoot::CurrentUser).DeleteTree(kFamilyRoot);
  EXPECT_EQ(GetFamilyLanguage(kCurrentLine).GetAbbreviation(), u"ITA");
  EXPECT_FALSE(SetFamilyLanguage(u"ITA", 4, false));

  ASSERT_TRUE(SetInstalledLanguages(u"DEU;de-DE, xx-XX fr-CA,es-ES_tradnl;", kCurrentLine));
  EXPECT_EQ(GetInstalledLanguages(kCurrentLine, false),
            (std::set{FindLanguage(u"DEU"), FindLanguage(u"FRC")}));
  EXPECT_TRUE(GetInstalledLanguages(kCurrentLine, true).contains(CAppLanguage::Default()));
}

TEST(HostTexts, EndWithTheirSection) {
  EXPECT_FALSE(GetProductLineName());
  ASSERT_TRUE(SetProductLineName(std::u16string(200, u'x')));
  EXPECT_EQ(GetProductLineName(), std::u16string(130, u'x'));
  CloseProductLineName();
  EXPECT_FALSE(GetProductLineName());

  ASSERT_TRUE(PublishAppLanguage(u"es-ES_tradnl"));
  EXPECT_EQ(ReadAppLanguage(), u"es-ES_trad");
  ASSERT_TRUE(PublishAppLanguage(u"en-US"));
  EXPECT_EQ(ReadAppLanguage(), u"en-US");
  CloseAppLanguage();
}

}  // namespace
}  // namespace vorx
