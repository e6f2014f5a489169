/* The basic types and macros of the public headers. Plain C. */
#ifndef VORX_TYPES_H
#define VORX_TYPES_H

#include <stddef.h>
#include <stdint.h>

/* One UTF-16 code unit. On Windows it is wchar_t, unless C++ code defines VORX_CHAR16. */
#if defined(_WIN32) && !defined(VORX_CHAR16)
typedef wchar_t VORX_WCHAR;
#elif defined(__cplusplus)
typedef char16_t VORX_WCHAR;
#else
typedef uint16_t VORX_WCHAR;
#endif

/* 0 is false, anything else is true. */
typedef int32_t VORX_BOOL;

/* The calling convention of the library's functions and of every callback, whatever convention
 * the caller's compiler takes by default (Microsoft's /Gz or /Gr, GCC's -mrtd). */
#if defined(_WIN32) && !defined(_WIN64)
#define VORX_CDECL __cdecl
#else
#define VORX_CDECL
#endif

/* VORX_API precedes every function of the library. */
#ifdef __cplusplus
#define VORX_API extern "C" VORX_CDECL
#else
#define VORX_API extern VORX_CDECL
#endif

/* Pin the records' binary layout on 32-bit Windows. Elsewhere pointers make the records wider. */
#if defined(_WIN32) && !defined(_WIN64) && defined(__cplusplus)
#define VORX_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type)
#define VORX_ASSERT_OFFSET(type, field, at) static_assert(offsetof(type, field) == (at), #field)
#else
#define VORX_ASSERT_SIZE(type, size) struct VorxLayoutUnchecked
#define VORX_ASSERT_OFFSET(type, field, at) struct VorxLayoutUnchecked
#endif

#endif
