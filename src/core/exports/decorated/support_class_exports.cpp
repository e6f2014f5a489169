// Members of BinChar and FReg, for applications built with Microsoft's compiler. The .def file
// gives them their decorated names. They work on the caller's objects, which are laid out as below.
#include <string>

#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "platform/win32/native_registry.h"
#include "support/text/text.h"

#define VORX_MEMBER extern "C" __attribute__((thiscall))

using namespace vorx;

struct CallersBinChar {
  int32_t length;
  char16_t* text;
};

struct CallersFReg {
  uint32_t reserved[2];
  void* key;
};

VORX_MEMBER int32_t BinCharLength(const CallersBinChar* self) { return self->length; }

VORX_MEMBER const char16_t* BinCharText(const CallersBinChar* self) { return self->text; }

VORX_MEMBER bool BinCharEqualsText(const CallersBinChar* self, const char16_t* text) {
  return TextOrEmpty(self->text) == TextOrEmpty(text);
}

VORX_MEMBER bool BinCharEquals(const CallersBinChar* self, const CallersBinChar* other) {
  return BinCharEqualsText(self, other->text);
}

VORX_MEMBER bool BinCharDiffersFromText(const CallersBinChar* self, const char16_t* text) {
  return !BinCharEqualsText(self, text);
}

VORX_MEMBER bool BinCharDiffers(const CallersBinChar* self, const CallersBinChar* other) {
  return !BinCharEquals(self, other);
}

// The joined text is a block for VorxFreeMem. The one it replaces is freed only if it is one too.
VORX_MEMBER CallersBinChar* BinCharAppend(CallersBinChar* self, const CallersBinChar* other) {
  GuardExport([&] {
    const auto joined = std::u16string(TextOrEmpty(self->text)).append(TextOrEmpty(other->text));
    char16_t* copy = VorxMemDupW(joined, u"BinChar::operator+=");
    if (copy == nullptr) throw std::bad_alloc();
    if (IsTrackedBlock(self->text)) FreeTrackedBlock(self->text);
    *self = {static_cast<int32_t>(joined.size()), copy};
  });
  return self;
}

VORX_MEMBER bool FRegIsValid(const CallersFReg* self) { return self->key != nullptr; }

VORX_MEMBER void* FRegKey(const CallersFReg* self) { return self->key; }

VORX_MEMBER uint32_t FRegGetInt(const CallersFReg* self, const char16_t* name,
                                uint32_t default_value) {
  return platform::QueryNativeDword(self->key, name).value_or(default_value);
}
