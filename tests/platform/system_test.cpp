/*
 * Checks the platform layer on the running system: modules, files, system facts and the registry.
 * The module tests need a built library in the library folder, while the file and registry tests
 * work in a temporary folder and under a scratch key. Version checks use made-up values, so they
 * give the same result on every machine.
 */
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "tests/support/scratch_registry_key.h"
#include "tests/support/temp_folder.h"

namespace vorx::platform {
namespace {

TEST(Module, LoadsByItsWindowsNameFromTheLibraryFolder) {
  const Module module = Module::Load(u"KelImage.DLL");
  ASSERT_TRUE(module);
  EXPECT_TRUE(module.GetPath().starts_with(GetLibraryFolder()));
  EXPECT_NE(module.Find<void()>("CDRConnectDrive"), nullptr);
  EXPECT_EQ(module.Find<void()>("NoSuchFunction"), nullptr);

  // The lower bound decides: an empty one lets the module in, and 98 shuts it out. The test holds
  // as long as the module's version is below 98.
  EXPECT_TRUE(LoadLibraryInVersionRange(module.GetPath(), {}, {99}));
  EXPECT_FALSE(LoadLibraryInVersionRange(module.GetPath(), {98}, {99}));
}

// Only a bare name of a library in that folder may load. Paths with either kind of slash are
// refused, as are system libraries and even the full path of a module that belongs there.
TEST(Module, LooksNowhereElse) {
  const std::u16string names[] = {
      u"",           u"../bin/kelimage.dll", u"..\\bin\\kelimage.dll",
      u"user32.dll", u"libm.so.6",           GetLibraryFolder() + u"kelimage.dll"};
  for (const std::u16string& name : names) EXPECT_FALSE(Module::Load(name));
  // On Linux a lookup through a null handle would search the whole process and find malloc, so an
  // empty module must not pass its handle on.
  EXPECT_EQ(Module().Find<void()>("malloc"), nullptr);
}

// Cut at the NUL, such a path would name another file: here the one in front of it.
TEST(FileSystem, APathWithANulNamesNoFile) {
  const test::TempFolder folder;
  const std::u16string path = folder.Write("a", "x");
  FileFacts facts;
  // Shows that the plain path works, so the failures below are due to the NUL alone.
  EXPECT_EQ(QueryFile(path, &facts), kSuccess);
  File file;
  for (const std::u16string& cut : {path + u'\0', path + u'\0' + u"b", u'\0' + path}) {
    EXPECT_NE(QueryFile(cut, &facts), kSuccess);
    EXPECT_NE(file.Open(cut, {}), kSuccess);
  }
  // The same object must still open a file after its failed attempts.
  EXPECT_EQ(file.Open(path, {}), kSuccess);
}

TEST(SystemInfo, TellsWindowsVersionsApart) {
  // Windows 2000 and XP differ only in the minor number, 5.0 against 5.1, so comparing the major
  // number is not enough.
  const WindowsVersion windows2000{5, 0, true}, xp{5, 1, true}, vista{6, 0, true};
  EXPECT_TRUE(windows2000.Is2000OrLater() && !windows2000.IsXPOrLater() && !windows2000.Is9x());
  EXPECT_TRUE(xp.IsXPOrLater() && !xp.IsVistaOrLater());
  EXPECT_TRUE(vista.IsXPOrLater() && vista.IsVistaOrLater());
  // The letter behind the space decides: B counts, while A or no text at all does not.
  EXPECT_TRUE((WindowsVersion{4, 0, false, u" B"}.Is95OSR2()));
  EXPECT_FALSE((WindowsVersion{4, 0, false, u" A"}.Is95OSR2()));
  EXPECT_FALSE((WindowsVersion{4, 0, false}.Is95OSR2()));
}

TEST(SystemInfo, DescribesThisMachine) {
  EXPECT_TRUE(IsWindows2000OrLater());
  EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
  EXPECT_GE(GetTotalPhysicalMemory(), GetAvailablePhysicalMemory());
  EXPECT_FALSE(IsProcessorIA64());
  // Exactly one of the two is present: a shell version or the name of another system.
  EXPECT_EQ(GetShellVersion().has_value(), GetOtherSystemName().empty());
  FileFacts program;
  EXPECT_EQ(QueryFile(GetProgramPath(), &program), kSuccess);
}

// The Linux registry is our own; run on both targets, this holds it to the behaviour of Windows'.
TEST(Registry, BehavesAsOnWindows) {
  const test::ScratchRegistryKey scratch;
  const RegistryKey& root = scratch.key();
  RegistryKey writer, reader;
  EXPECT_EQ(root.Open(u"A\\b", RegistryRights::Read, &reader), kErrorFileNotFound);
  // The failed Open left `reader` without a key.
  EXPECT_EQ(reader.DeleteValue(u"x"), kErrorInvalidHandle);
  ASSERT_EQ(root.Create(u"A\\b", RegistryRights::Write, &writer), kSuccess);
  // Key names are found whatever their case, and so are value names below.
  ASSERT_EQ(root.Open(u"a\\B", RegistryRights::Read, &reader), kSuccess);

  const RegistryValue long_text = RegistryValue::String(std::u16string(1000, u'\u00E9'));
  RegistryValue value;
  EXPECT_EQ(writer.Set(u"Name", long_text), kSuccess);
  EXPECT_EQ(reader.Query(u"NAME", &value), kSuccess);
  EXPECT_EQ(value, long_text);
  // Rights belong to the handle, not to the key: the reader cannot write, and the writer cannot
  // read back even its own value.
  EXPECT_EQ(reader.Set(u"Name", long_text), kErrorAccessDenied);
  EXPECT_EQ(writer.Query(u"Name", &value), kErrorAccessDenied);

  // A still contains b, so the plain deletion is refused; DeleteTree takes both.
  EXPECT_EQ(root.DeleteSubKey(u"A"), kErrorAccessDenied);
  EXPECT_EQ(root.DeleteTree(u"\\"), kErrorInvalidParameter);
  EXPECT_EQ(root.DeleteTree(u"A"), kSuccess);
  // The handle is still open, but its key is gone.
  EXPECT_NE(reader.Query(u"Name", &value), kSuccess);
  // The old content shows that the list is emptied even when there is nothing to add.
  std::vector<std::u16string> names = {u"stale"};
  EXPECT_EQ(root.ListSubKeys(&names), kSuccess);
  EXPECT_TRUE(names.empty());
}

TEST(Registry, ValuesNeedNoTerminator) {
  // Two bytes make a character, low byte first: a, a terminator, then b and c. The single 'd' at
  // the end is half a character and is dropped.
  const RegistryValue cut{RegistryType::MultiString, {'a', 0, 0, 0, 'b', 0, 'c', 0, 'd'}};
  EXPECT_EQ(cut.AsMultiString(), (std::vector<std::u16string>{u"a", u"bc"}));
  EXPECT_EQ((RegistryValue{RegistryType::String, {'a', 0, 'b', 0}}.AsString()), u"ab");
  // An empty string would read as the end of the list, so it is left out: three go in and two come
  // back.
  EXPECT_EQ(RegistryValue::MultiString({u"a", u"", u"b"}).AsMultiString().size(), 2u);
}

}  // namespace
}  // namespace vorx::platform
