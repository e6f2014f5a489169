# Calls the members that vorx/decorated_exports.h declares as an application built with Microsoft's
# compiler (stdcall by default, as with /Gz) would, lets clang's Microsoft target name the calls,
# and compares those names with the ones that DEF exports.
if(NOT EXISTS "${CLANG}")
  message(FATAL_ERROR "clang++ is needed to tell Microsoft's decorated names (scripts/setup test)")
endif()

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/callers.cpp [=[
#include "vorx/decorated_exports.h"

void CallAll(BinChar& text, FReg& key) {
  (void)text.len();
  (void)static_cast<const wchar_t*>(text);
  (void)(text == text);
  (void)(text == L"");
  (void)(text != text);
  (void)(text != L"");
  text += text;
  (void)key.IsValid();
  (void)key.GetInt(L"", 0);
  (void)static_cast<HKEY__*>(key);
  (void)VorxGetCDStampHash(nullptr);
  (void)VorxAssociateRobo(static_cast<CSourceDriveInfo*>(nullptr), L"", VORX_COMMNODE_COM, 0,
                          nullptr, nullptr);
}
]=])
execute_process(COMMAND ${CLANG} --target=i686-pc-windows-msvc -std=c++17 -mrtd -ffreestanding
                        -I${INCLUDE} -S -o - ${WORK}/callers.cpp
                OUTPUT_VARIABLE assembly ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang failed:\n${errors}")
endif()

string(REGEX MATCHALL "calll[ \t]+\"[^\"]+\"" calls "${assembly}")
list(TRANSFORM calls REPLACE "calll[ \t]+\"([^\"]+)\"" "\\1")
list(SORT calls)
list(REMOVE_DUPLICATES calls)

file(STRINGS ${DEF} lines REGEX "^[ \t]*\"")
list(TRANSFORM lines REPLACE "^[ \t]*\"([^\"]+)\".*" "\\1")
list(SORT lines)

if(NOT calls STREQUAL lines)
  message(FATAL_ERROR "Microsoft's compiler calls\n  ${calls}\nbut the engine exports\n  ${lines}")
endif()
