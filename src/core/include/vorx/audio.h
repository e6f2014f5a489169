/* The audio plug-ins: the target formats into which audio can be extracted. */
#ifndef VORX_AUDIO_H
#define VORX_AUDIO_H

#include "vorx/types.h"

/* The calling convention of the audio plug-ins' objects: COM's. */
#if defined(_WIN32) && !defined(_WIN64)
#define VORX_COM __stdcall
#else
#define VORX_COM
#endif

/* A target item: a COM object that encodes CD audio (44100 Hz, 16 bits, 2 channels) into the
 * format of one plug-in. The caller owns it and gives it back through VorxAudioCloseItem. */
typedef struct VorxAudioItem VorxAudioItem;

/* Room in each text of VorxAudioFormatInfo, the terminating zero included. */
#define VORX_AUDIO_FORMAT_TEXT 256

typedef struct VorxAudioFormatInfo {
  char name[VORX_AUDIO_FORMAT_TEXT];       /* UTF-8 on Linux, the code page on Windows */
  char extensions[VORX_AUDIO_FORMAT_TEXT]; /* without dots, joined by "," */
  int32_t is_target;                       /* 1 when it encodes: VorxAudioCreateTargetItem serves */
  int32_t has_settings;                    /* when is_target: 1 when it has settings to configure */
} VorxAudioFormatInfo;
VORX_ASSERT_SIZE(VorxAudioFormatInfo, 520);
VORX_ASSERT_OFFSET(VorxAudioFormatInfo, extensions, 256);
VORX_ASSERT_OFFSET(VorxAudioFormatInfo, is_target, 512);
VORX_ASSERT_OFFSET(VorxAudioFormatInfo, has_settings, 516);

/* Describes the plug-in at `index` (from 0). Answers 1, or 0 past the last plug-in or on failure;
 * the record is cleared first whenever it is given. */
VORX_API VORX_BOOL VorxAudioGetFormatInfo(int32_t index, VorxAudioFormatInfo* info);

/* A new target item of the plug-in at `index`, or null when it is no target plug-in. */
VORX_API VorxAudioItem* VorxAudioCreateTargetItem(int32_t index);

/* Lets the plug-in of `items` (all of one plug-in) set them up; with no items, every plug-in.
 * Answers 1 when done, 2 when the plug-in declined, 0 when it cannot be asked. */
VORX_API int32_t VorxAudioGUIConfigureItem(VorxAudioItem* const* items, int32_t count);

/* Releases an item of VorxAudioCreateTargetItem. Answers 1, or 0 for null. */
VORX_API VORX_BOOL VorxAudioCloseItem(VorxAudioItem* item);

#endif
