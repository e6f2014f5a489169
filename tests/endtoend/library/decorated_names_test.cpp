// The members that applications built with Microsoft's compiler import by their decorated names.
#include <gtest/gtest.h>
#include <windows.h>

#include "vorx/vorx.h"

namespace {

// Looks up the library's exports by their decorated names and calls them as an importing
// application would. Member functions go through Call, which passes the object as the first
// argument, while the free functions must share their address with the plain export. The structs
// repeat the memory layout that the members work on, so the order and size of their fields must
// not change.
struct BinChar {
  int32_t length;
  const wchar_t* text;
};

// The members find the key behind the two reserved words. The test opens and closes the key
// itself, through this field.
struct FReg {
  uint32_t reserved[2];
  HKEY key;
};

// With __thiscall, the first argument travels as the object that the member is called on. Nothing
// compares the types here with the decorated name, so each caller must get them right. An unknown
// name throws, with the name as its message, before a null pointer could be called.
template <typename Result, typename... Arguments>
Result Call(const char* name, Arguments... arguments) {
  const FARPROC member = GetProcAddress(static_cast<HMODULE>(VorxAPIGlueGetModuleHandle()), name);
  if (member == nullptr) throw std::runtime_error(name);
  using Member = Result(__thiscall*)(Arguments...);
  return reinterpret_cast<Member>(reinterpret_cast<void*>(member))(arguments...);
}

TEST(DecoratedNames, BinChar) {
  BinChar text = {2, L"ab"};
  const BinChar twice = {4, L"abab"};
  EXPECT_TRUE(Call<bool>("??9BinChar@@QBE_NABV0@@Z", &text, &twice));
  // The text is appended to itself, so source and target are one object. The calls after this one
  // depend on it: "ab" has become "abab", with a length of 4.
  EXPECT_EQ(Call<BinChar*>("??YBinChar@@QAEAAV0@ABV0@@Z", &text, &text), &text);
  EXPECT_TRUE(Call<bool>("??8BinChar@@QBE_NABV0@@Z", &text, &twice));
  EXPECT_TRUE(Call<bool>("??8BinChar@@QBE_NPB_W@Z", &text, L"abab"));
  EXPECT_FALSE(Call<bool>("??9BinChar@@QBE_NPB_W@Z", &text, L"abab"));
  EXPECT_EQ(Call<int>("?len@BinChar@@QBEHXZ", &text), 4);
  VorxFreeMem(Call<wchar_t*>("??BBinChar@@QBEPB_WXZ", &text));
}

// A free function, so its decorated name is another name of the plain export.
TEST(DecoratedNames, CDStampHash) {
  const auto module = static_cast<HMODULE>(VorxAPIGlueGetModuleHandle());
  const FARPROC decorated =
      GetProcAddress(module, "?VorxGetCDStampHash@@YAPADPAVCSourceDriveInfo@@@Z");
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated, GetProcAddress(module, "VorxGetCDStampHash"));
  using Function = char* (*)(VORX_DEVICE_HANDLE);
  EXPECT_EQ(reinterpret_cast<Function>(reinterpret_cast<void*>(decorated))(nullptr), nullptr);
}

TEST(DecoratedNames, AssociateRobo) {
  const auto module = static_cast<HMODULE>(VorxAPIGlueGetModuleHandle());
  const FARPROC decorated = GetProcAddress(module,
                                           "?VorxAssociateRobo@@YA?AW4VORXAPI_ROBO_ERROR@@"
                                           "PAVCSourceDriveInfo@@PB_WW4VORX_COMMNODE_TYPE@@"
                                           "HP6AHPAX@Z3@Z");
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated, GetProcAddress(module, "VorxAssociateRobo"));
  using Function = VORXAPI_ROBO_ERROR (*)(VORX_DEVICE_HANDLE, const wchar_t*, VORX_COMMNODE_TYPE,
                                          int, VORX_ROBO_LABEL_CALLBACK, void*);
  // The name is empty and the callback null as well, but the error must be the one for the missing
  // device.
  EXPECT_EQ(reinterpret_cast<Function>(reinterpret_cast<void*>(decorated))(
                nullptr, L"", VORX_COMMNODE_COM, 1, nullptr, nullptr),
            VORXAPI_ROBO_NO_DEVICE);
}

TEST(DecoratedNames, FReg) {
  constexpr wchar_t kPath[] = L"Software\\VorxDecoratedNamesTest";
  // A zeroed object has no key and must count as invalid.
  FReg key = {};
  EXPECT_FALSE(Call<bool>("?IsValid@FReg@@QAE_NXZ", &key));
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kPath, &key.key), ERROR_SUCCESS);
  const DWORD value = 42;
  RegSetValueExW(key.key, L"a", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);

  EXPECT_EQ(Call<HKEY>("??BFReg@@QAEPAUHKEY__@@XZ", &key), key.key);
  // The 7 is the answer for a value that does not exist: "a" gives its stored 42, while "b" was
  // not written and gives 7.
  EXPECT_EQ(Call<DWORD>("?GetInt@FReg@@QAEKPB_WK@Z", &key, L"a", 7), value);
  EXPECT_EQ(Call<DWORD>("?GetInt@FReg@@QAEKPB_WK@Z", &key, L"b", 7), 7u);
  RegCloseKey(key.key);
  RegDeleteKeyW(HKEY_CURRENT_USER, kPath);
}

}  // namespace
