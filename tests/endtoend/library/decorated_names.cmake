# Declares the members as an application built with Microsoft's compiler sees them, lets clang's
# Microsoft target name the calls to them, and compares those names with the ones that DEF exports.
if(NOT EXISTS "${CLANG}")
  message(FATAL_ERROR "clang++ is needed to tell Microsoft's decorated names (scripts/setup test)")
endif()

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/callers.cpp [=[
struct HKEY__;
class CSourceDriveInfo;

class BinChar {
 public:
  int len() const;
  operator const wchar_t*() const;
  bool operator==(const BinChar& other) const;
  bool operator==(const wchar_t* text) const;
  bool operator!=(const BinChar& other) const;
  bool operator!=(const wchar_t* text) const;
  BinChar& operator+=(const BinChar& other);
};

class FReg {
 public:
  bool IsValid();
  unsigned long GetInt(const wchar_t* name, unsigned long default_value);
  operator HKEY__*();
};

char* VorxGetCDStampHash(CSourceDriveInfo* device);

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
}
]=])
execute_process(COMMAND ${CLANG} --target=i686-pc-windows-msvc -S -o - ${WORK}/callers.cpp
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
