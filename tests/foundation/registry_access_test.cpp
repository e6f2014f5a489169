#include "foundation/settings/registry_access.h"

#include <gtest/gtest.h>

#include "support/registry_key.h"
#include "tests/support/scratch_registry_key.h"

namespace vorx {
namespace {

class RegistryAccess : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_->OpenBaseKey(scratch_.path())); }
  bool Exists(std::u16string_view sub_key) { return FReg(scratch_.key(), sub_key).IsValid(); }

  test::ScratchRegistryKey scratch_;
  std::unique_ptr<CRegistryAccess> store_ = std::make_unique<CRegistryAccess>();
};

TEST_F(RegistryAccess, KeepsOnlyWhatDiffersFromTheDefault) {
  EXPECT_EQ(store_->ReadDWORD(u"Cache", u"Use", 1), 1u);
  EXPECT_EQ(store_->ReadString(u"Cache", u"Path", u"tmp"), u"tmp");
  EXPECT_TRUE(store_->WriteDWORD(u"Cache", u"Use", 1));
  EXPECT_FALSE(Exists(u"Cache"));

  EXPECT_TRUE(store_->WriteDWORD(u"Cache", u"Use", 0) &&
              store_->WriteString(u"Cache", u"Path", u"TMP"));
  EXPECT_EQ(store_->ReadDWORD(u"Cache", u"Use", 1), 0u);
  EXPECT_EQ(store_->ReadDWORD(u"Cache", u"Path", 9), 9u);  // too long for a number
  EXPECT_TRUE(store_->WriteDWORD(u"Cache", u"Use", 1));
  EXPECT_EQ(store_->ReadString(u"Cache", u"Path", u"tmp"), u"TMP");
  EXPECT_TRUE(store_->WriteString(u"Cache", u"Path", u"tmp"));
  EXPECT_FALSE(Exists(u"Cache"));
}

TEST_F(RegistryAccess, StoresListsAndBytes) {
  const std::vector<std::u16string> list = {u"a", u"bc"};
  const std::vector<uint8_t> unterminated = {'h', 0, 'i', 0};
  ASSERT_TRUE(store_->WriteMultiString(u"K", u"List", list) &&
              store_->WriteBinary(u"K", u"Bytes", unterminated));
  EXPECT_EQ(store_->ReadMultiString(u"K", u"List"), list);
  EXPECT_EQ(store_->ReadBinary(u"K", u"Bytes"), unterminated);
  EXPECT_EQ(store_->ReadString(u"K", u"Bytes", u""), u"hi");
  EXPECT_FALSE(store_->ReadMultiString(u"K", u"Bytes"));
}

TEST_F(RegistryAccess, DeletesSubKeysButNeverTheBase) {
  for (const auto key : {u"", u"A\\Keep\\Inner", u"A\\Drop", u"B\\C"})
    store_->WriteDWORD(key, u"V", 1);
  CRegistryAccess::DeleteAllSubKeysExcept(scratch_.key(), u"KEEP");
  EXPECT_TRUE(Exists(u"A\\Keep\\Inner"));
  EXPECT_FALSE(Exists(u"A\\Drop") || Exists(u"B"));
  EXPECT_EQ(store_->EnumSubKey(u"A", 0), u"Keep");
  EXPECT_FALSE(store_->EnumSubKey(u"A", 1));
  EXPECT_FALSE(store_->DeleteTree(u""));

  store_->SetPurgeOnClose();
  store_.reset();
  EXPECT_FALSE(Exists(u"A"));
  EXPECT_EQ(FReg(scratch_.key(), u"").GetDWORD(u"V"), 1u);
}

TEST_F(RegistryAccess, DoesNothingWithoutABaseKey) {
  CRegistryAccess closed;
  EXPECT_FALSE(closed.OpenBaseKey(u""));
  EXPECT_FALSE(closed.WriteDWORD(u"K", u"V", 1));
  EXPECT_EQ(closed.ReadDWORD(u"K", u"V", 2), 2u);
}

}  // namespace
}  // namespace vorx
