// The members and the function that the engine also exports under the names that Microsoft's
// compiler gives them, for 32-bit callers of Microsoft's ABI only (Microsoft's compiler, or clang
// for *-windows-msvc). Other callers use the plain functions of vorx.h. C++ only.
//
// The engine works on the caller's objects, which must be laid out as declared here.
#pragma once

#include "vorx/object.h"
#include "vorx/robots.h"
#include "vorx/types.h"

#if !defined(_WIN32) || defined(_WIN64) || !defined(_MSC_VER)
#error "vorx/decorated_exports.h is for 32-bit callers of Microsoft's ABI."
#endif

struct HKEY__;
class CSourceDriveInfo;

// A wide text and its length in characters. `text` may be null, which compares as empty.
class BinChar {
 public:
  int len() const;
  // `text` itself, which stays the object's.
  operator const wchar_t*() const;
  bool operator==(const BinChar& other) const;
  bool operator==(const wchar_t* text) const;
  bool operator!=(const BinChar& other) const;
  bool operator!=(const wchar_t* text) const;
  // Points `text` at a new block with both texts, which the caller frees with VorxFreeMem. The old
  // text is freed only if the engine made it.
  BinChar& operator+=(const BinChar& other);

  int32_t length;
  const wchar_t* text;
};
VORX_ASSERT_SIZE(BinChar, 8);
VORX_ASSERT_OFFSET(BinChar, text, 4);

// An open registry key.
class FReg {
 public:
  bool IsValid();  // whether it holds a key
  // The DWORD value of that name, or `default_value` when there is none.
  unsigned long GetInt(const wchar_t* name, unsigned long default_value);
  operator HKEY__*();

  uint32_t reserved[2];
  HKEY__* key;
};
VORX_ASSERT_SIZE(FReg, 12);
VORX_ASSERT_OFFSET(FReg, key, 8);

// VorxGetCDStampHash of import.h, whose device handle this name calls a CSourceDriveInfo*.
char* VORX_CDECL VorxGetCDStampHash(CSourceDriveInfo* device);

// VorxAssociateRobo of robots.h, under the name of this signature.
VORXAPI_ROBO_ERROR VORX_CDECL VorxAssociateRobo(CSourceDriveInfo* device, const wchar_t* driver,
                                                VORX_COMMNODE_TYPE type, int port,
                                                VORX_ROBO_LABEL_CALLBACK label, void* user_data);
