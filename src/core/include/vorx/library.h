/* Starting and stopping the library; options, versions, errors and returned memory. */
#ifndef VORX_LIBRARY_H
#define VORX_LIBRARY_H

#include "vorx/types.h"

/* ---- Start-up and shutdown ---- */

/* Called now and then while the engine waits. A non-zero answer ends a wait for a disc. */
typedef VORX_BOOL(VORX_CDECL* VORX_IDLE_CALLBACK)(void* user_data);

/* Asks or tells the user something. `request` is a VORX_DIALOG_ value (burn.h), which also says
 * what `data` and `extra` carry. Answer VORX_ANSWER_DEFAULT to requests you do not handle. */
typedef int32_t(VORX_CDECL* VORX_DIALOG_CALLBACK)(void* user_data, int32_t request, intptr_t data,
                                                  intptr_t extra);

typedef struct VORX_IDLE_HANDLER {
  VORX_IDLE_CALLBACK callback;
  void* user_data;
} VORX_IDLE_HANDLER;

typedef struct VORX_DIALOG_HANDLER {
  VORX_DIALOG_CALLBACK callback;
  void* user_data;
} VORX_DIALOG_HANDLER;

/* Bits of VORX_SETTINGS.overburn. */
#define VORX_OVERBURN_CD 0x1u  /* up to overburn_blocks */
#define VORX_OVERBURN_DVD 0x2u /* without a limit */

/* Read once by VorxInit, which copies the texts. Every pointer may be null. */
typedef struct VORX_SETTINGS {
  const VORX_WCHAR* data_folder;
  /* The application's place in the registry, as the burn report prints it. */
  const VORX_WCHAR* vendor;
  const VORX_WCHAR* product;
  /* A culture name ("de-DE") or the name of a message file in the library's folder. */
  const VORX_WCHAR* language;
  VORX_IDLE_HANDLER idle;
  VORX_DIALOG_HANDLER dialog;
  uint32_t overburn;
  uint32_t overburn_blocks; /* the most that an overburnt CD may hold */
} VORX_SETTINGS;
VORX_ASSERT_SIZE(VORX_SETTINGS, 40);
VORX_ASSERT_OFFSET(VORX_SETTINGS, idle, 16);
VORX_ASSERT_OFFSET(VORX_SETTINGS, dialog, 24);

/* Results of VorxInit and VorxInitEx. */
enum {
  VORX_INIT_OK = 0,
  VORX_INIT_INVALID_ARGUMENTS = 1,
  VORX_INIT_UNSUPPORTED_VERSION = 2, /* the expected version is 5.5.4.7 to 5.5.5.0 */
  VORX_INIT_FAILED = 3,              /* out of memory or of threads */
  VORX_INIT_ALREADY_STARTED = 5      /* callers older than 5.5.2.4 get VORX_INIT_OK */
};

/* Starts the engine and answers a VORX_INIT_ value. The reserved arguments are ignored. Every call
 * needs a matching VorxDone, except one that answered VORX_INIT_INVALID_ARGUMENTS or
 * VORX_INIT_FAILED. */
VORX_API int32_t VorxInit(const VORX_SETTINGS* settings, const void* reserved);
VORX_API int32_t VorxInitEx(const VORX_SETTINGS* settings, const void* reserved1,
                            uint32_t reserved2, void* reserved3);

/* Matches one start. The last one stops the library's threads, invalidates all device handles and
 * resets all options. Answers 1 while other starts remain, or when blocks were never given to
 * VorxFreeMem (they are listed on the debugger output); otherwise 0. While a burn or a wait for a
 * disc runs, as in its callbacks, the last start is kept and 1 answered: call it again after. */
VORX_API VORX_BOOL VorxDone(void);

/* For applications written against a loader stub, which a linked library has no need of: the first
 * two answer 1, and none of the three does anything. */
VORX_API VORX_BOOL VorxAPIGlueConnect(void);
VORX_API VORX_BOOL VorxAPIGlueInitEx(void);
VORX_API void VorxAPIGlueDone(void);

/* The library's own module handle: an HMODULE on Windows, a dlopen handle on Linux. */
VORX_API void* VorxAPIGlueGetModuleHandle(void);

/* ---- Options ---- */

/* Codes of VorxSetOption, with what its value is. */
enum {
  /* const VORX_WCHAR*: as VORX_SETTINGS.language. */
  VORX_OPTION_LANGUAGE = 0,
  /* int32_t*: bytes, at most VORX_MAX_WRITE_BUFFER_SIZE, which 0 stands for. */
  VORX_OPTION_WRITE_BUFFER_SIZE = 1,
  /* VORX_DIALOG_HANDLER*, VORX_IDLE_HANDLER*: exchanged with the handler in force. */
  VORX_OPTION_DIALOG_HANDLER = 2,
  VORX_OPTION_IDLE_HANDLER = 3,
  /* uint32_t*: the most blocks that an overburnt CD or DVD may hold; 0 or null forbids it. */
  VORX_OPTION_CD_OVERBURN = 4,
  VORX_OPTION_DVD_OVERBURN = 5,
  /* The value itself, non-null for on: volume names of video discs may hold any character. */
  VORX_OPTION_RELAX_VOLUME_NAMES = 6,
  /* uint32_t*: the blocks that a CD may be overburnt beyond its capacity; 0 or null forbids it. */
  VORX_OPTION_RELATIVE_CD_OVERBURN = 7,
  /* VORX_BOOL*, null for off: read audio tracks in the drive's alternative mode. */
  VORX_OPTION_ALTERNATIVE_AUDIO_READING = 9,
  /* The value itself: the cross-fade list of the audio discs that are burned, or null. It stays the
     caller's. Each entry is its size in bytes (at least 8) and then the length in CD frames
     (1/75 s) of the fade from the track before into its track; the first track's is not used. */
  VORX_OPTION_CROSS_FADES = 1000,
  /* No value. Both answer 0 and change nothing. */
  VORX_OPTION_QUERY_COUNTER = 1001,
  VORX_OPTION_NO_OPERATION = 1002,
  /* void**: receives the audio plug-in manager of VorxAudioGetFormatInfo, a COM object with a
     reference of the caller's (its third slot releases it), or null when it cannot be loaded. A
     null value is ignored. */
  VORX_OPTION_AUDIO_PLUGIN_MANAGER = 1003,
  /* int32_t*: data compilations answer it to a generator that asks; the library's own generators
     ask for none. */
  VORX_OPTION_GENERATOR_VALUE = 1004,
  /* VORX_BOOL*, null for on: recorders that can do so write a lead-out of only 375 blocks. */
  VORX_OPTION_SHORT_LEAD_OUT = 1005,
  /* const char*: the folder of the burn history; empty or null for the library's folder. */
  VORX_OPTION_USER_DATA_FOLDER = 1006
};

#define VORX_MAX_WRITE_BUFFER_SIZE 0x5000000

/* Answers 0, or -1 for an unknown code or a refused value. Options last until the last VorxDone. */
VORX_API int32_t VorxSetOption(int32_t option, void* value);

/* Codes of VorxGetLimitation. This library has no limited editions. */
enum {
  VORX_LIMITATION_FIRST_FEATURE = 0, /* this to the last feature: always 1, allowed */
  VORX_LIMITATION_LAST_FEATURE = 3,
  VORX_LIMITATION_CHECK_VALUE = 4,         /* 1 when the argument points to a non-zero int32_t */
  VORX_LIMITATION_RELAXED_VOLUME_NAMES = 5 /* the state of VORX_OPTION_RELAX_VOLUME_NAMES */
};

/* Answers as above, and -1 otherwise. Needs no started library. */
VORX_API int32_t VorxGetLimitation(int32_t code, const void* argument);

/* Both only note the flag; the engine behaves the same either way. */
VORX_API void VorxSetUnicodeInterfaceUsed(VORX_BOOL used);
VORX_API void VorxSetManifestUsed(VORX_BOOL used);

/* ---- Versions ---- */

/* The library's version as four digits, each part capped at 9: 15.0.27.0 is 9090. */
VORX_API uint32_t VorxGetAPIVersion(void);

/* Writes the four parts of the library's version. Answers 0 when a pointer is null, else 1. */
VORX_API VORX_BOOL VorxGetAPIVersionEx(uint16_t* major, uint16_t* minor, uint16_t* release,
                                       uint16_t* build);

/* Declare the interface version that the application was built against, before VorxInit. The
 * library then uses the records, medium masks and callbacks of that version. These headers
 * describe 10.1.0.0, which is also the default. `version` has one digit per part; `previous` is
 * null or receives the four parts that were in force. Both answer 1. */
VORX_API VORX_BOOL VorxSetExpectedAPIVersion(uint32_t version);
VORX_API VORX_BOOL VorxSetExpectedAPIVersionEx(uint16_t major, uint16_t minor, uint16_t release,
                                               uint16_t build, uint16_t* previous);

/* ---- Returned memory ---- */

/* Frees a block that the library handed out. Null is ignored. Any thread may call it. */
VORX_API void VorxFreeMem(void* block);

/* ---- Errors ---- */

/* The text of the calling thread's latest error, or null. Free it with VorxFreeMem. */
VORX_API VORX_WCHAR* VorxGetLastError(void);

/* Flags of VorxGetLastErrors. */
#define VORX_ERRORS_DETAILED 0x1u  /* also the entries and lines meant for diagnosis */
#define VORX_ERRORS_AS_REPORT 0x2u /* oldest first, each with its time, code and origin */

/* The texts of the latest `count` errors, newest first and with nothing between them; empty when
 * there are none. Free it with VorxFreeMem. */
VORX_API VORX_WCHAR* VorxGetLastErrors(int32_t count, uint32_t flags);

/* The report of the latest burn: system, recorder, settings and log. Without one, a report of the
 * present state. Null when the library is not in use. Free it with VorxFreeMem. */
VORX_API VORX_WCHAR* VorxGetErrorLog(void);

/* Forgets the calling thread's errors, the report and the last drive error. */
VORX_API void VorxClearErrors(void);

#endif
