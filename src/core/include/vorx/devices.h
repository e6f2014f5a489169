/* Drives, the image recorder and the discs in them. */
#ifndef VORX_DEVICES_H
#define VORX_DEVICES_H

#include "vorx/calendar_time.h"
#include "vorx/media.h"
#include "vorx/types.h"

/* A drive or the image recorder. It stays valid until the last VorxDone, even when the drive is
 * unplugged. */
typedef struct VORX_DEVICE* VORX_DEVICE_HANDLE;

/* The state of a drive, and the result of most functions that take a device handle. */
enum {
  VORX_DEVICE_OK = 0,
  VORX_DEVICE_ERROR = 1,
  VORX_DEVICE_IN_USE = 2, /* locked by another program */
  VORX_DEVICE_NOT_READY = 3,
  VORX_DEVICE_NOT_AVAILABLE = 4,
  VORX_DEVICE_NO_DISC = 5,
  VORX_DEVICE_NO_DISC_TRAY_OPEN = 6,
  VORX_DEVICE_NO_DISC_TRAY_CLOSED = 7,
  VORX_DEVICE_NOT_ERASABLE = 8 /* only from erasing */
};

/* Writes the VORX_DEVICE_ value of the latest failure of a device function. Writes nothing when
 * the library is not in use. */
VORX_API void VorxGetLastDriveError(int32_t* state);

/* ---- Speeds ---- */

#define VORX_MAX_SPEEDS 64

/* Ends the list of usual speeds that stands in when a drive names none of its own. */
#define VORX_SPEED_MAXIMUM 0xFFFFFFu

/* Speeds are in KB/s (1024 bytes), the slowest first. */
typedef struct VORX_SPEED_INFO {
  uint32_t count;
  uint32_t base_speed; /* 1x: 150 for CD, 1385 for DVD, 4495 for Blu-ray */
  uint32_t speeds[VORX_MAX_SPEEDS];
  uint32_t multiples[VORX_MAX_SPEEDS]; /* speeds[i] / base_speed */
  uint32_t reserved[32];
} VORX_SPEED_INFO;
VORX_ASSERT_SIZE(VORX_SPEED_INFO, 648);

enum { VORX_ACCESS_WRITE = 0, VORX_ACCESS_READ = 1 };

/* The drive's speeds of a VORX_ACCESS_ kind for `media` (for CDs when that is VORX_MEDIA_NONE). The
 * image recorder has none. Null for a null handle; free it with VorxFreeMem. */
VORX_API VORX_SPEED_INFO* VorxGetAvailableSpeeds(VORX_DEVICE_HANDLE device, int32_t access,
                                                 VORX_MEDIA_TYPE media);

/* ---- Listing and opening drives ---- */

enum {
  VORX_DEVICE_TYPE_RECORDER = 1,
  VORX_DEVICE_TYPE_CD_READER = 2,
  VORX_DEVICE_TYPE_DVD_READER = 3
};

#define VORX_IMAGE_RECORDER_HOST (-1)

/* Bits of VORX_DEVICE_INFO.capabilities. */
#define VORX_CAP_ALWAYS_SET 0x4009u
#define VORX_CAP_DISC_AT_ONCE 0x2u
#define VORX_CAP_READ_CD_TEXT 0x4u
#define VORX_CAP_WRITE_CD_TEXT 0x10u
#define VORX_CAP_VARIABLE_PAUSES 0x20u
#define VORX_CAP_IMAGE_RECORDER 0x40u
#define VORX_CAP_BUS_ATAPI 0x100u
#define VORX_CAP_BUS_SCSI 0x200u
#define VORX_CAP_UNDERRUN_PROTECTION 0x400u
#define VORX_CAP_AUDIO_MASTER 0x800u
#define VORX_CAP_AUDIO_MASTER_QR 0x1000u
#define VORX_CAP_SET_BOOK_TYPE 0x2000u
#define VORX_CAP_OVERBURN 0x8000u
#define VORX_CAP_SPEED_CONTROL 0x10000u /* lowers its speed for poor media */
#define VORX_CAP_MINIMUM_RADIUS 0x20000u
#define VORX_CAP_SPEED_PROBE 0x40000u /* finds the best speed before writing */
#define VORX_CAP_RAW_96 0x80000u
#define VORX_CAP_DUAL_LAYER_OPTIONS 0x100000u
#define VORX_CAP_LAYER_JUMP 0x200000u

/* Bits of VORX_DEVICE_INFO.extra_flags. */
#define VORX_EXTRA_LABELLING 0x1u
#define VORX_EXTRA_CPRM 0x2u
#define VORX_EXTRA_DATA_SIDE_LABELLING 0x4u

typedef struct VORX_DEVICE_INFO {
  char name[64]; /* vendor and product */
  union {
    char short_name[8];
    struct { /* with VORX_LIST_LONG_ADAPTER_NAME */
      char zeros[4];
      char* name; /* free it with VorxFreeMem */
    } long_form;
  } adapter;
  int32_t host;
  int32_t target;
  int32_t type;      /* VORX_DEVICE_TYPE_ */
  char drive_letter; /* 'a' to 'z', or 0 */
  char padding[3];
  uint32_t capabilities;
  VORX_SPEED_INFO read_speeds;
  VORX_SPEED_INFO write_speeds;
  const char* driver_name;      /* the library's, until the last VorxDone */
  char underrun_protection[64]; /* the maker's name for it, where it has one */
  uint32_t zero;
  VORX_MEDIA_TYPE writable_media;
  uint32_t buffer_size; /* KB */
  int32_t state;        /* VORX_DEVICE_; an empty drive is VORX_DEVICE_OK */
  VORX_MEDIA_TYPE readable_media;
  char firmware[8];
  uint32_t extra_flags; /* with VORX_LIST_EXTRA_FLAGS */
  uint32_t reserved[58];
} VORX_DEVICE_INFO;
VORX_ASSERT_SIZE(VORX_DEVICE_INFO, 1720);
VORX_ASSERT_OFFSET(VORX_DEVICE_INFO, adapter.long_form.name, 68);
VORX_ASSERT_OFFSET(VORX_DEVICE_INFO, capabilities, 88);
VORX_ASSERT_OFFSET(VORX_DEVICE_INFO, driver_name, 1388);
VORX_ASSERT_OFFSET(VORX_DEVICE_INFO, writable_media, 1460);
VORX_ASSERT_OFFSET(VORX_DEVICE_INFO, extra_flags, 1484);

typedef struct VORX_DEVICE_LIST {
  int32_t count;
  VORX_DEVICE_INFO devices[1]; /* `count` of them; the last is the image recorder */
} VORX_DEVICE_LIST;
VORX_ASSERT_OFFSET(VORX_DEVICE_LIST, devices, 4);

/* What callers older than 5.5.5.5 get from VorxGetAvailableDrivesEx and give to VorxOpenDevice. */
#define VORX_MAX_OLD_SPEEDS 20

typedef struct VORX_OLD_SPEED_INFO {
  uint32_t count;
  uint32_t multiples[VORX_MAX_OLD_SPEEDS];
} VORX_OLD_SPEED_INFO;

typedef struct VORX_OLD_DEVICE_INFO {
  char name[32];
  char adapter[8];
  int32_t host;
  int32_t target;
  int32_t type;
  char drive_letter;
  char padding[3];
  uint32_t capabilities;
  VORX_OLD_SPEED_INFO read_speeds;
  VORX_OLD_SPEED_INFO write_speeds;
  const char* driver_name;
  char underrun_protection[32];
  uint32_t zero;
  uint32_t reserved[23];
} VORX_OLD_DEVICE_INFO;
VORX_ASSERT_SIZE(VORX_OLD_DEVICE_INFO, 360);
VORX_ASSERT_OFFSET(VORX_OLD_DEVICE_INFO, read_speeds, 60);
VORX_ASSERT_OFFSET(VORX_OLD_DEVICE_INFO, driver_name, 228);

typedef struct VORX_OLD_DEVICE_LIST {
  int32_t count;
  VORX_OLD_DEVICE_INFO devices[1];
} VORX_OLD_DEVICE_LIST;

/* Flags of VorxGetAvailableDrivesEx and VorxGetDeviceInfo. */
#define VORX_LIST_LONG_ADAPTER_NAME 0x1u
#define VORX_LIST_EXTRA_FLAGS 0x2u

/* All drives and the image recorder, with their speeds for `media` (none for VORX_MEDIA_NONE).
 * Free it with VorxFreeMem. VorxGetAvailableDrives asks for CDs, without flags. */
VORX_API VORX_DEVICE_LIST* VorxGetAvailableDrivesEx(VORX_MEDIA_TYPE media, uint32_t flags);
VORX_API VORX_DEVICE_LIST* VorxGetAvailableDrives(void);

/* The handle of a listed drive; null when the drive is gone or cannot be reached. */
VORX_API VORX_DEVICE_HANDLE VorxOpenDevice(const VORX_DEVICE_INFO* device);

/* Ends the use of a handle. The drive stays open, and the handle usable, until the last VorxDone.
 */
VORX_API void VorxCloseDevice(VORX_DEVICE_HANDLE device);

/* One drive's record, with its CD speeds; null for a null handle. Free it with VorxFreeMem. */
VORX_API VORX_DEVICE_INFO* VorxGetDeviceInfo(VORX_DEVICE_HANDLE device, uint32_t flags);

/* Reads a listed drive's letter, capabilities, media, state and speeds for `media` again. Answers
 * a VORX_DEVICE_ value. */
VORX_API int32_t VorxUpdateDeviceInfo(VORX_DEVICE_INFO* device, VORX_MEDIA_TYPE media);

/* The driver's own description of a drive. A field that the driver does not know is 0. */
typedef struct VORX_EXTENDED_DEVICE_INFO {
  uint32_t disc_at_once_abilities;  /* bits 1 to 6 */
  uint32_t track_at_once_abilities; /* bits 1 to 5 */
  uint32_t cd_text_modes;           /* bits 1 to 4 */
  uint32_t speed_control;           /* 0, 3, 4, 5 or 8 */
  uint32_t raw_96_modes;            /* 0 to 3 */
  uint32_t overburn_modes;          /* 0, 15 or 16 */
  char speed_technology[64];        /* the maker's name for its speed probe or speed control */
  uint32_t reserved[42];
} VORX_EXTENDED_DEVICE_INFO;
VORX_ASSERT_SIZE(VORX_EXTENDED_DEVICE_INFO, 256);

/* Null when the drive cannot be reached. Free it with VorxFreeMem. */
VORX_API VORX_EXTENDED_DEVICE_INFO* VorxGetExtendedDeviceInfo(VORX_DEVICE_HANDLE device);

/* ---- The image recorder ---- */

/* Makes the image recorder write `media` into `file_name` (*.iso, or *.vrn for an image of the
 * engine's own format, which holds any layout), or with a null name closes the
 * file. Answers VORX_DEVICE_OK; VORX_DEVICE_NOT_AVAILABLE when `device` is not the image recorder;
 * VORX_DEVICE_ERROR when a file is already attached, none is there to close, the file would be
 * closed during a burn or a wait for a disc, the name ends in neither (which leaves that
 * file alone and gives the reason on the error list), or attaching fails. A burn writes the new
 * image beside the file and puts it in the place of the file that the name leads to, through its
 * links, only when it is whole: until then an older image stays as it was. */
VORX_API int32_t VorxInitImageRecorder(VORX_DEVICE_HANDLE device, const VORX_WCHAR* file_name,
                                       uint32_t reserved, VORX_MEDIA_TYPE media);

/* ---- Device options ---- */

/* Codes of the per-device options. Every value is an int32_t. */
enum {
  VORX_DEVICE_OPTION_BOOK_TYPE = 0,          /* VORX_BOOK_TYPE_; also applied to the disc */
  VORX_DEVICE_OPTION_LAYER_BREAK = 1,        /* blocks in layer 0, a multiple of 16 */
  VORX_DEVICE_OPTION_NEXT_BOOK_TYPE = 2,     /* VORX_BOOK_TYPE_, for the next burn */
  VORX_DEVICE_OPTION_LAYER_JUMP_ADDRESS = 3, /* blocks, a multiple of 16 */
  VORX_DEVICE_OPTION_DEFECT_MANAGEMENT = 4,  /* reads the disc's state */
  VORX_DEVICE_OPTION_STREAM_RECORDING = 5,
  VORX_DEVICE_OPTION_NEXT_DEFECT_MANAGEMENT = 6, /* reads what was set */
  VORX_DEVICE_OPTION_READ_RETRIES = 7,
  VORX_DEVICE_OPTION_QUALITY_MODE = 8,
  VORX_DEVICE_OPTION_DRIVE_LOCK = 1000,
  VORX_DEVICE_OPTION_TRAY_LOCK = 1001,
  VORX_DEVICE_OPTION_BURN_LOCK = 1002,
  VORX_DEVICE_OPTION_MEDIUM_CHANGE_LOCK = 1003,
  VORX_DEVICE_OPTION_NO_OPERATION = 1004,
  VORX_DEVICE_OPTION_KEEP_ALIVE_LOCK = 1005,
  VORX_DEVICE_OPTION_SPEED_PROBE = 1006,
  VORX_DEVICE_OPTION_SPEED_CONTROL = 1007,
  VORX_DEVICE_OPTION_DUAL_LAYER_OPTIONS = 1008,
  VORX_DEVICE_OPTION_MEDIUM_PROTECTION = 1009 /* read only */
};

enum {
  VORX_BOOK_TYPE_OF_MEDIUM = 0,
  VORX_BOOK_TYPE_DVD_ROM = 1,
  VORX_BOOK_TYPE_UNCHANGED = 2,
  VORX_BOOK_TYPE_AUTOMATIC = 3
};

/* Answers a VORX_DEVICE_ value: VORX_DEVICE_IN_USE for a lock that another program holds, and
 * VORX_DEVICE_ERROR for a value or an option that the drive does not take. A lock is taken with 1
 * and released with 0; those that are still held end with the last VorxDone. */
VORX_API int32_t VorxSetDeviceOption(VORX_DEVICE_HANDLE device, int32_t option,
                                     const int32_t* value);

/* Null when the drive cannot answer. Free it with VorxFreeMem. */
VORX_API int32_t* VorxGetDeviceOption(VORX_DEVICE_HANDLE device, int32_t option);

/* ---- Discs ---- */

/* The kind of the disc in the drive; VORX_MEDIA_NONE when it is empty or cannot be reached. */
VORX_API VORX_MEDIA_TYPE VorxGetCurrentMediumType(VORX_DEVICE_HANDLE device);

/* What to read into a VORX_DISC_INFO beyond the table of contents. */
#define VORX_READ_CD_TEXT 0x1u
#define VORX_READ_ISRC 0x2u
#define VORX_READ_TRACK_FLAGS 0x8u
#define VORX_READ_EXTRA_FLAGS 0x10u
#define VORX_READ_FREEDB_ID 0x20u

enum { VORX_TRACK_UNKNOWN = 0, VORX_TRACK_DATA = 1, VORX_TRACK_AUDIO = 2 };

/* Bits of VORX_TRACK_INFO.flags. */
#define VORX_TRACK_HAS_ISO9660 0x1u
#define VORX_TRACK_HAS_UDF 0x2u
#define VORX_TRACK_HAS_APPLE_PARTITIONS 0x4u
#define VORX_TRACK_HAS_AUDIO 0x20u
#define VORX_TRACK_HAS_CDRFS 0x40u
#define VORX_TRACK_HAS_DIRECTCD 0x80u
#define VORX_TRACK_HAS_PACKETCD 0x100u
#define VORX_TRACK_HAS_JOLIET 0x200u
#define VORX_TRACK_IS_BOOTABLE 0x400u
#define VORX_TRACK_IS_MODE1 0x800u
#define VORX_TRACK_IS_MODE2 0x1000u

typedef struct VORX_TRACK_INFO {
  uint32_t session;
  uint32_t number;
  int32_t type; /* VORX_TRACK_UNKNOWN, _DATA or _AUDIO */
  uint32_t start_block;
  uint32_t block_count;
  char performer[65];
  char title[65];
  char isrc[14];
  uint32_t block_size;
  uint32_t flags;
  uint32_t reserved[27];
} VORX_TRACK_INFO;
VORX_ASSERT_SIZE(VORX_TRACK_INFO, 280);
VORX_ASSERT_OFFSET(VORX_TRACK_INFO, block_size, 164);

enum { VORX_DISC_READ_ONLY = 1, VORX_DISC_RECORDABLE = 2, VORX_DISC_REWRITABLE = 3 };

/* Bits of VORX_DISC_INFO.erase_modes. */
#define VORX_CAN_ERASE_ENTIRELY 0x1u
#define VORX_CAN_ERASE_QUICKLY 0x2u
#define VORX_CAN_ERASE_UNCLOSE 0x8u
#define VORX_CAN_ERASE_LAST_SESSION 0x20u
#define VORX_CAN_ERASE_AUDIO_TRACK 0x100u

/* Bits of VORX_DISC_INFO.flags. */
#define VORX_DISC_VIRTUAL_MULTISESSION 0x1u
#define VORX_DISC_WRITE_PROTECTED 0x4u
#define VORX_DISC_MEDIUM_SWITCHABLE 0x8u /* images only */

/* Bits of VORX_DISC_INFO.extra_flags. */
#define VORX_DISC_LABELLING 0x1u
#define VORX_DISC_CPRM 0x2u
#define VORX_DISC_DATA_SIDE_LABELLING 0x4u
#define VORX_DISC_CSS 0x8u

/* Values of VORX_DISC_INFO.book_type. */
enum {
  VORX_DISC_BOOK_UNKNOWN = 0,
  VORX_DISC_BOOK_DVD_ROM = 1,
  VORX_DISC_BOOK_DVD_RAM = 2,
  VORX_DISC_BOOK_DVD_M_R = 3,
  VORX_DISC_BOOK_DVD_P_R = 4,
  VORX_DISC_BOOK_DVD_M_RW = 5,
  VORX_DISC_BOOK_DVD_P_RW = 6,
  VORX_DISC_BOOK_DVD_P_R9 = 7
};

typedef struct VORX_DISC_INFO {
  uint32_t free_blocks;
  VORX_BOOL is_writable;
  int32_t kind; /* VORX_DISC_READ_ONLY, _RECORDABLE or _REWRITABLE */
  char performer[65];
  char title[65];
  char padding[2];
  uint32_t erase_modes;
  uint32_t unused_blocks; /* of the total, those that cannot be written */
  VORX_MEDIA_TYPE medium;
  uint32_t flags;
  uint32_t layer0_blocks; /* the most that layer 0 of a two-layer disc holds */
  uint32_t total_blocks;
  int32_t book_type;
  uint32_t extra_flags;
  uint32_t freedb_id;
  uint32_t reserved[23];
  uint32_t track_count;
  VORX_TRACK_INFO tracks[1]; /* `track_count` of them */
} VORX_DISC_INFO;
VORX_ASSERT_OFFSET(VORX_DISC_INFO, erase_modes, 144);
VORX_ASSERT_OFFSET(VORX_DISC_INFO, freedb_id, 176);
VORX_ASSERT_OFFSET(VORX_DISC_INFO, tracks, 276);

/* The disc in the drive; `flags` are VORX_READ_ bits. Null when there is none that can be read:
 * VorxGetLastDriveError tells why a drive was not ready. Free it with VorxFreeMem. */
VORX_API VORX_DISC_INFO* VorxGetCDInfo(VORX_DEVICE_HANDLE device, uint32_t flags);

/* The table of contents of an image file, as VorxGetCDInfo answers it of a disc: an image of the
 * engine's own format (*.vrn), or an ISO image (*.iso), which is one data track. Null for any other
 * file or one that cannot be read. Free it with VorxFreeMem. */
VORX_API VORX_DISC_INFO* VorxGetDiscImageInfo(const VORX_WCHAR* file_name);

/* Whether burning the image may write onto another kind of medium than the one it was made for. */
VORX_API VORX_BOOL VorxIsMediumTypeSwitchableForImage(const VORX_WCHAR* file_name);

/* 0 for a blank disc; -1 without a readable one. */
VORX_API int32_t VorxGetNumTracks(VORX_DEVICE_HANDLE device);

typedef struct VORX_CD_TEXT_TRACK {
  uint32_t size; /* of this record */
  VORX_WCHAR performer[65];
  VORX_WCHAR title[65];
} VORX_CD_TEXT_TRACK;
VORX_ASSERT_SIZE(VORX_CD_TEXT_TRACK, 264);

typedef struct VORX_CD_TEXT_INFO {
  uint32_t size; /* of the whole block */
  uint32_t language_count;
  VORX_WCHAR performer[65];
  VORX_WCHAR title[65];
  uint32_t track_count;
  VORX_CD_TEXT_TRACK tracks[1]; /* one for each track of the disc */
} VORX_CD_TEXT_INFO;
VORX_ASSERT_OFFSET(VORX_CD_TEXT_INFO, tracks, 272);

/* Of a disc with CD-TEXT in several languages, English when the library speaks Japanese and
 * Japanese when it speaks another language. Without it, the library's language. */
#define VORX_CD_TEXT_OTHER_LANGUAGE 0x1u

/* The CD-TEXT of the disc in the drive, with `flags` of VORX_CD_TEXT_ bits. Null when the drive
 * cannot read CD-TEXT or the disc has none. Free it with VorxFreeMem. */
VORX_API VORX_CD_TEXT_INFO* VorxGetCDTextInfo(VORX_DEVICE_HANDLE device, uint32_t flags);

/* The sessions that a disc without real ones (DVD+RW, DVD-RAM, BD-RE) keeps in its file system. */
typedef struct VORX_VMS_SESSION {
  char name[256];
  VORX_CALENDAR_TIME created; /* UTC */
  uint32_t first_block;
  uint32_t reserved[32];
} VORX_VMS_SESSION;
VORX_ASSERT_SIZE(VORX_VMS_SESSION, 424);

typedef struct VORX_VMS_INFO {
  uint32_t next_writable_block;
  uint32_t session_count;
  uint32_t reserved[32];
  VORX_VMS_SESSION sessions[1]; /* `session_count` of them */
} VORX_VMS_INFO;
VORX_ASSERT_OFFSET(VORX_VMS_INFO, sessions, 136);

/* Oldest first; none when this library has not recorded any. Null for other kinds of disc and for a
 * drive that is not ready. Free it with VorxFreeMem. */
VORX_API VORX_VMS_INFO* VorxGetVMSInfo(VORX_DEVICE_HANDLE device);

/* ---- Erasing and the drive's status ---- */

enum { VORX_ERASE_ENTIRELY = 0, VORX_ERASE_QUICKLY = 1 };

#define VORX_ERASE_FLAG_EJECT 0x2u

/* What stands in place of an erasing time that cannot be given. */
enum {
  VORX_ERASE_TIME_NOT_READY = -1,
  VORX_ERASE_TIME_NOT_ERASABLE = -2,
  VORX_ERASE_TIME_REFUSED = -3,
  VORX_ERASE_TIME_UNSUPPORTED = -4
};

/* Whether discs of exactly that kind can be erased. */
VORX_API VORX_BOOL VorxIsMediaErasable(VORX_MEDIA_TYPE medium);

/* How many seconds erasing in that VORX_ERASE_ mode will take, or a VORX_ERASE_TIME_ value. `speed`
 * is in KB/s; 0, which the second function passes, is the fastest. */
VORX_API int32_t VorxGetDiscErasingTime(VORX_DEVICE_HANDLE device, int32_t mode, uint32_t speed);
VORX_API int32_t VorxGetCDRWErasingTime(VORX_DEVICE_HANDLE device, int32_t mode);

/* Erases the disc, and returns when that is done; it cannot be interrupted. Answers a VORX_DEVICE_
 * value, which for a disc that can be written only once is VORX_DEVICE_NOT_AVAILABLE. The second
 * function passes no flags and the fastest speed. */
VORX_API int32_t VorxEraseDisc(VORX_DEVICE_HANDLE device, int32_t mode, uint32_t flags,
                               uint32_t speed);
VORX_API int32_t VorxEraseCDRW(VORX_DEVICE_HANDLE device, int32_t mode);

/* These three answer a VORX_DEVICE_ value. The wait ends at once when the drive is empty. */
VORX_API int32_t VorxIsDeviceReady(VORX_DEVICE_HANDLE device);
VORX_API int32_t VorxWaitForDeviceReady(VORX_DEVICE_HANDLE device, uint32_t milliseconds);
VORX_API int32_t VorxEjectLoadCD(VORX_DEVICE_HANDLE device, VORX_BOOL eject);

enum {
  VORX_DRIVE_STATUS_READY = 1,
  VORX_DRIVE_STATUS_LOCKED = 2,
  VORX_DRIVE_STATUS_NONE_KNOWN = 3,
  VORX_DRIVE_STATUS_NO_DRIVE = 5
};

/* A VORX_DRIVE_STATUS_ value: whether this program could use the drive now, with or without a disc.
 */
VORX_API int32_t VorxGetDriveStatus(VORX_DEVICE_HANDLE device);

/* ---- Notifications ---- */

/* What a drive callback reports. */
enum {
  VORX_DRIVE_BUSY = 0,
  VORX_DRIVE_FREE = 1,
  VORX_DRIVE_DISC_REMOVED = 2,
  VORX_DRIVE_DISC_INSERTED = 3,
  VORX_DRIVE_REMOVED = 4,
  VORX_DRIVE_ADDED = 5
};

/* What a drive-status callback watches. */
enum { VORX_WATCH_DISC = 0, VORX_WATCH_USE = 1 };

/* Runs on a thread of the library, one at a time. It may list drives, and register and unregister
 * callbacks, itself too; it must not call VorxDone. */
typedef void(VORX_CDECL* VORX_DRIVE_CALLBACK)(int32_t host, int32_t target, int32_t event,
                                              void* user_data);

/* What the functions below answer. */
enum {
  VORX_NOTIFY_OK = 0,
  VORX_NOTIFY_UNAVAILABLE = 1, /* the system gives no such events, or the drive is gone */
  VORX_NOTIFY_INVALID = -1
};

/* Reports VORX_DRIVE_ADDED and VORX_DRIVE_REMOVED. A callback and its user data are one
 * registration, which can be made once and removed once. Unregistering, here and below, waits for a
 * callback that is running on another thread; after it there are no more calls. */
VORX_API int32_t VorxRegisterDriveChangeCallback(VORX_DRIVE_CALLBACK callback, void* user_data);
VORX_API int32_t VorxUnregisterDriveChangeCallback(VORX_DRIVE_CALLBACK callback, void* user_data);

/* For one listed drive. VORX_WATCH_DISC reports VORX_DRIVE_DISC_INSERTED and _DISC_REMOVED.
 * VORX_WATCH_USE looks every four seconds, and reports changes between VORX_DRIVE_BUSY and _FREE.
 * The image recorder is accepted, and never reports. */
VORX_API int32_t VorxRegisterDriveStatusCallback(int32_t watch, const VORX_DEVICE_INFO* device,
                                                 VORX_DRIVE_CALLBACK callback, void* user_data);
VORX_API int32_t VorxUnregisterDriveStatusCallback(int32_t watch, const VORX_DEVICE_INFO* device,
                                                   VORX_DRIVE_CALLBACK callback, void* user_data);

#endif
