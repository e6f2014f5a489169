/* Burning: write records, flags, progress reports and the questions to the user. */
#ifndef VORX_BURN_H
#define VORX_BURN_H

#include "vorx/devices.h"
#include "vorx/iso.h"
#include "vorx/media.h"
#include "vorx/types.h"

/* ---- Progress ---- */

/* Kinds of log line. */
enum {
  VORX_LOG_INFO = 0,
  VORX_LOG_ERROR = 1,
  VORX_LOG_WARNING = 2,
  VORX_LOG_QUESTION = 3,
  VORX_LOG_PROGRESS = 4,
  VORX_LOG_NOTE = 5,
  VORX_LOG_UNKNOWN = 6
};

/* What VORX_PROGRESS.on_phase reports. */
enum {
  VORX_PHASE_UNSPECIFIED = -1,
  VORX_PHASE_CACHE_STARTED = 24,
  VORX_PHASE_CACHE_DONE = 25,
  VORX_PHASE_CACHE_FAILED = 26,
  VORX_PHASE_CACHE_ABORTED = 27,
  VORX_PHASE_SPEED_TEST_STARTED = 28,
  VORX_PHASE_SPEED_TEST_DONE = 29,
  VORX_PHASE_SPEED_TEST_FAILED = 30,
  VORX_PHASE_SPEED_TEST_ABORTED = 31,
  VORX_PHASE_SIMULATION_STARTED = 32,
  VORX_PHASE_SIMULATION_DONE = 33,
  VORX_PHASE_SIMULATION_FAILED = 34,
  VORX_PHASE_SIMULATION_ABORTED = 35,
  VORX_PHASE_WRITE_STARTED = 36,
  VORX_PHASE_WRITE_DONE = 37,
  VORX_PHASE_WRITE_FAILED = 38,
  VORX_PHASE_WRITE_ABORTED = 39,
  /* The same two passes where no speed applies, as with the image recorder. */
  VORX_PHASE_IMAGE_SIMULATION_STARTED = 61,
  VORX_PHASE_IMAGE_SIMULATION_DONE = 62,
  VORX_PHASE_IMAGE_SIMULATION_FAILED = 63,
  VORX_PHASE_IMAGE_SIMULATION_ABORTED = 64,
  VORX_PHASE_IMAGE_WRITE_STARTED = 65,
  VORX_PHASE_IMAGE_WRITE_DONE = 66,
  VORX_PHASE_IMAGE_WRITE_FAILED = 67,
  VORX_PHASE_IMAGE_WRITE_ABORTED = 68,
  VORX_PHASE_VERIFY_STARTED = 78,
  VORX_PHASE_VERIFY_ABORTED = 79,
  VORX_PHASE_VERIFY_DONE = 80,
  VORX_PHASE_VERIFY_FAILED = 81,
  /* The check of a DVD-Video folder, and the correction of the addresses in its IFO files. */
  VORX_PHASE_DVD_VIDEO_CHECK_STARTED = 112,
  VORX_PHASE_DVD_VIDEO_FILES_PATCHED = 113,
  VORX_PHASE_DVD_VIDEO_FILES_UNCHANGED = 114,
  VORX_PHASE_DVD_VIDEO_CHECK_FAILED = 115,
  VORX_PHASE_BURN_REFUSED = 169,
  VORX_PHASE_SPEED_LOWERED = 180,
  VORX_PHASE_SPEED_RESTORED = 181
};

/* The functions run on the thread that burns, and each may be null. A non-zero answer asks the
 * engine to stop. Texts are valid during the call only. */
typedef struct VORX_PROGRESS {
  VORX_BOOL(VORX_CDECL* on_percent)(void* user_data, uint32_t percent);
  VORX_BOOL(VORX_CDECL* is_aborted)(void* user_data);
  void(VORX_CDECL* on_log_line)(void* user_data, int32_t kind, const VORX_WCHAR* text);
  void(VORX_CDECL* on_phase_text)(void* user_data, const VORX_WCHAR* text);
  void* user_data;
  /* With VORX_BURN_DISABLE_ABORT: 0 when writing to a disc starts, 1 when it has ended. */
  void(VORX_CDECL* enable_abort)(void* user_data, VORX_BOOL enable);
  /* For callers of 5.5.5.8 and later. Codes without a VORX_PHASE_ name may be ignored. */
  void(VORX_CDECL* on_phase)(void* user_data, int32_t phase, void* reserved);
  /* For callers of 5.5.6.6 and later: how far a step within the phase has come. */
  VORX_BOOL(VORX_CDECL* on_sub_task)(void* user_data, uint32_t percent);
} VORX_PROGRESS;
VORX_ASSERT_SIZE(VORX_PROGRESS, 32);
VORX_ASSERT_OFFSET(VORX_PROGRESS, user_data, 16);

/* A zeroed progress record. Free it with VorxFreeMem. */
VORX_API VORX_PROGRESS* VorxCreateProgress(void);

/* ---- Questions to the user ---- */

/* Requests of the VORX_DIALOG_CALLBACK. Without a callback every answer is VORX_ANSWER_NO. */
enum {
  VORX_DIALOG_NON_EMPTY_DISC = 12, /* by default VORX_ANSWER_EJECT */
  VORX_DIALOG_OVERBURN = 13,       /* data: VORX_OVERBURN_INFO*. Yes or no; by default no */
  /* data: the VORX_AUDIO_PROBLEM_ bits of what the recorder cannot write. Correct them and go on?
   * By default no, which aborts the burn. */
  VORX_DIALOG_AUDIO_PROBLEMS = 14,
  VORX_DIALOG_WAIT_FOR_DISC = 15,  /* data: a VORX_WAIT_ value. Show it and return at once */
  VORX_DIALOG_WAIT_REMINDER = 16,  /* the wait has lasted a minute */
  VORX_DIALOG_WAIT_DONE = 17,      /* take the prompt down */
  VORX_DIALOG_RECONNECT = 18,      /* yes or no; by default no */
  VORX_DIALOG_RESTART_SYSTEM = 19, /* yes or no; by default no */
  /* data: a buffer of `extra` VORX_WCHARs for the image's file name. Yes when it was filled. */
  VORX_DIALOG_IMAGE_FILE_NAME = 20,
  VORX_DIALOG_NO_SPACE_FOR_IMAGE = 21,
  /* data: the VORX_DEVICE_HANDLE of a recorder whose rewritable disc is not empty. Answer
   * VORX_ANSWER_NO to give up, _EJECT (the default) or _CONTINUE after erasing it. */
  VORX_DIALOG_NON_EMPTY_REWRITABLE = 22,
  VORX_DIALOG_WAIT_MEDIUM_INFO = 28, /* data: VORX_WAIT_MEDIUM_INFO* */
  VORX_DIALOG_MESSAGE_BOX = 29,      /* data: VORX_MESSAGE_BOX*. For callers of 6.0.0.6 and later */
  /* data: VORX_BACKUP_TARGET*. Fill its answer with the path of the backup's files on a hard
   * disk and answer non-zero; 0 gives up. */
  VORX_DIALOG_BACKUP_TARGET = 30,
  VORX_DIALOG_MEDIUM_DECISION = 31 /* use an unsuitable disc all the same? By default no */
};

/* What VORX_DIALOG_AUDIO_PROBLEMS reports. */
enum {
  VORX_AUDIO_PROBLEM_FIRST_PAUSE = 0x01, /* the first track's pause is not 2 to 3 seconds */
  VORX_AUDIO_PROBLEM_PAUSES = 0x02,      /* a pause that the recorder cannot write */
  VORX_AUDIO_PROBLEM_INDEX_MARKS = 0x04,
  VORX_AUDIO_PROBLEM_ISRC = 0x08,
  VORX_AUDIO_PROBLEM_TRACK_FLAGS = 0x10,
  VORX_AUDIO_PROBLEM_NO_TRACKS = 0x20
};

/* Answers of the VORX_DIALOG_CALLBACK. */
enum {
  VORX_ANSWER_DEFAULT = -1,
  VORX_ANSWER_ABORT = -2,
  VORX_ANSWER_NO = 0,
  VORX_ANSWER_YES = 1,
  VORX_ANSWER_EJECT = 4,
  VORX_ANSWER_CONTINUE = 5,
  /* Buttons of a message box. */
  VORX_BUTTON_CHOOSE_AGAIN = -4,
  VORX_BUTTON_GO_ON = -7,
  VORX_BUTTON_OK = -8,
  VORX_BUTTON_CANCEL = -9
};

typedef struct VORX_OVERBURN_INFO {
  uint32_t blocks_needed;
  uint32_t capacity; /* blocks */
  uint32_t reserved[32];
} VORX_OVERBURN_INFO;
VORX_ASSERT_SIZE(VORX_OVERBURN_INFO, 136);

typedef struct VORX_WAIT_MEDIUM_INFO {
  uint32_t size; /* of this record */
  VORX_MEDIA_TYPE medium_in_drive;
  VORX_MEDIA_TYPE required_media;
  const char* medium_in_drive_name;
  const char* required_media_name;
} VORX_WAIT_MEDIUM_INFO;
VORX_ASSERT_SIZE(VORX_WAIT_MEDIUM_INFO, 20);

enum { VORX_MESSAGE_REPORT = 0, VORX_MESSAGE_GO_ON = 1, VORX_MESSAGE_OVERWRITE = 5 };

typedef struct VORX_MESSAGE_BOX {
  int32_t kind;   /* VORX_MESSAGE_ */
  int32_t style;  /* always 1 */
  int32_t answer; /* a VORX_BUTTON_: the default, for the callback to overwrite */
  const VORX_WCHAR* text;
} VORX_MESSAGE_BOX;
VORX_ASSERT_SIZE(VORX_MESSAGE_BOX, 16);

/* Where a backup into files goes. The engine asks again while the drive chosen has too little
 * room. */
typedef struct VORX_BACKUP_TARGET {
  const VORX_WCHAR* current_path; /* the path chosen so far, or empty */
  uint32_t reserved;
  int64_t free_bytes;   /* on the drive of current_path; 0 at first */
  int64_t needed_bytes; /* by the whole backup */
  VORX_WCHAR* answer;   /* zeroed; the callback writes the path into it, ended by a zero */
  uint32_t answer_size; /* in VORX_WCHARs */
  uint8_t reserved2[128];
} VORX_BACKUP_TARGET;
VORX_ASSERT_OFFSET(VORX_BACKUP_TARGET, needed_bytes, 16);
VORX_ASSERT_SIZE(VORX_BACKUP_TARGET, 160);

/* Why the engine waits for a disc. */
enum {
  VORX_WAIT_WRITE = 0,
  VORX_WAIT_SIMULATION = 1,
  VORX_WAIT_AUTOMATIC_RELOAD = 2,
  VORX_WAIT_REINSERT = 3,
  VORX_WAIT_NEXT_DISC = 4,
  VORX_WAIT_ORIGINAL = 5,
  VORX_WAIT_NOT_WRITABLE = 6,
  VORX_WAIT_NOT_ENOUGH_SPACE = 7,
  VORX_WAIT_INVALID_ORIGINAL = 8,
  VORX_WAIT_NOT_EMPTY = 9,
  VORX_WAIT_EMPTY_FOR_WRITE = 10,
  VORX_WAIT_EMPTY_FOR_SIMULATION = 11,
  VORX_WAIT_BLANK_ORIGINAL = 12,
  VORX_WAIT_MULTISESSION_FOR_WRITE = 13,
  VORX_WAIT_MULTISESSION_FOR_SIMULATION = 14,
  VORX_WAIT_REINSERT_MULTISESSION = 15,
  VORX_WAIT_DISC_INFO_UNREADABLE = 16,
  VORX_WAIT_MEDIUM_UNSUPPORTED = 17,
  VORX_WAIT_AUTOMATIC_RELOAD_FOR_VERIFY = 18,
  VORX_WAIT_REINSERT_FOR_VERIFY = 19,
  VORX_WAIT_NOT_FORMATTED = 20,
  VORX_WAIT_WRONG_MEDIUM = 21,
  VORX_WAIT_ACCESSING_DISC = 22,
  VORX_WAIT_REWRITABLE_NOT_EMPTY = 23,
  VORX_WAIT_DISC_TOO_SMALL = 24,
  VORX_WAIT_NEEDS_80_MINUTE_CD = 25,
  VORX_WAIT_LAYER_JUMP_NEEDS_UDF = 26,
  VORX_WAIT_NEEDS_LAYER_JUMP = 27,
  VORX_WAIT_UDF_PARAMETERS_ILLEGAL = 28,
  VORX_WAIT_UDF_MULTISESSION_ON_SEVERAL_RECORDERS = 29,
  VORX_WAIT_UDF_SPARABLE_MULTISESSION = 30,
  VORX_WAIT_UDF_NEEDS_1_50 = 31,
  VORX_WAIT_UDF_NEEDS_2_60 = 32,
  VORX_WAIT_HD_DVD_R_DL_MULTISESSION = 33,
  VORX_WAIT_UNKNOWN = 34
};

/* The prompt for a VORX_WAIT_ value in the chosen language, or null. Free it with VorxFreeMem. */
VORX_API VORX_WCHAR* VorxGetLocalizedWaitCDTexts(int32_t reason);

/* ---- Write records. The library only reads them. ---- */

/* The format of a burn says which record describes it. */
enum {
  VORX_FORMAT_ISO_AUDIO = 0,    /* VORX_WRITE_DISC */
  VORX_FORMAT_VIDEO_CD = 1,     /* VORX_WRITE_VIDEO_CD */
  VORX_FORMAT_IMAGE = 2,        /* VORX_WRITE_IMAGE */
  VORX_FORMAT_FREESTYLE = 3,    /* VORX_WRITE_FREESTYLE */
  VORX_FORMAT_CONTAINER = 4,    /* VORX_WRITE_CONTAINER */
  VORX_FORMAT_COPY = 1000,      /* VORX_WRITE_COPY */
  VORX_FORMAT_BACKUP = 1001,    /* VORX_WRITE_BACKUP */
  VORX_FORMAT_EXTENDED = 0xBEEF /* VORX_WRITE_EXTENDED */
};

/* Kinds of VORX_DATA_EXCHANGE. The three kinds of file are told apart by their content. */
enum {
  VORX_EXCHANGE_WAV_FILE = 0,
  VORX_EXCHANGE_CALLBACKS = 1,
  VORX_EXCHANGE_ENCODED_FILE = 2,
  VORX_EXCHANGE_AUDIO_FILE = 3,
  VORX_EXCHANGE_RAW_FILE = 4,
  VORX_EXCHANGE_AUDIO_ITEM = 5
};

/* Where a track's data comes from or goes to. The callbacks of a track that is burned run on the
 * thread that burns, or on a thread of the library's for a track with a cross-fade. `transfer`
 * answers the bytes that it put into the buffer, at least 1 and at most `size`: any other answer
 * fails the burn, as does a non-zero answer of `failed`. A non-zero answer of `at_end` ends the
 * track's data. */
typedef struct VORX_DATA_EXCHANGE {
  int32_t kind;
  union {
    char file_name[256];
    struct { /* when the first byte is 0 */
      uint32_t zero;
      const char* name;
    } long_file_name;
    struct {
      void* user_data;
      uint32_t(VORX_CDECL* transfer)(void* user_data, uint8_t* buffer,
                                     uint32_t size); /* bytes moved */
      VORX_BOOL(VORX_CDECL* at_end)(void* user_data);
      VORX_BOOL(VORX_CDECL* failed)(void* user_data);
    } callbacks;
    struct {
      void* item;
      void* format;
    } audio_item;
  } data;
} VORX_DATA_EXCHANGE;
VORX_ASSERT_SIZE(VORX_DATA_EXCHANGE, 260);
VORX_ASSERT_OFFSET(VORX_DATA_EXCHANGE, data, 4);

/* ---- Digital audio extraction ---- */

typedef struct VORX_DAE_PROGRESS {
  /* Told the percentage done, 0 to 100; answers non-zero to abort. On the calling thread. */
  VORX_BOOL(VORX_CDECL* on_percent)(void* user_data, int32_t percent);
  void* user_data;
} VORX_DAE_PROGRESS;
VORX_ASSERT_SIZE(VORX_DAE_PROGRESS, 8);

enum { VORX_DAE_OK = 0, VORX_DAE_FAILED = 1 };

/* Copies `block_count` blocks of audio from `first_block` on into `target`, which is a
 * VORX_EXCHANGE_WAV_FILE (CD audio, 44100 Hz, 16 bits, stereo), VORX_EXCHANGE_CALLBACKS (its
 * `transfer` is given the samples, then `at_end` or `failed` is called) or VORX_EXCHANGE_AUDIO_ITEM
 * (a target item of VorxAudioCreateTargetItem, with the value that the item takes, for the WAV
 * target the UTF-16 path, in `format`). `speed` is in KB/s, 0 the fastest; `progress` may be null.
 * Answers a VORX_DAE_ value; a failure, also an abort or a target that cannot be completed, leaves
 * an entry on the error list. */
VORX_API int32_t VorxDAE(VORX_DEVICE_HANDLE device, int32_t first_block, int32_t block_count,
                         const VORX_DATA_EXCHANGE* target, int32_t speed,
                         const VORX_DAE_PROGRESS* progress);

#define VORX_MAX_INDEX_MARKS 98

/* A track of at least 4 seconds from a file (VORX_EXCHANGE_WAV_FILE, _ENCODED_FILE or _AUDIO_FILE)
 * or from callbacks (VORX_EXCHANGE_CALLBACKS, for `block_count` blocks of 2352 bytes). */
typedef struct VORX_AUDIO_TRACK {
  uint32_t pause_blocks; /* before the track, at 75 a second */
  /* Where index 2 and those after it begin, as byte offsets into the track, in any order; marks
   * that repeat one, or that are not inside the track, are left out. More than 98 are refused. */
  uint32_t index_count;
  uint32_t index_bytes[VORX_MAX_INDEX_MARKS];
  const char* title; /* CD-TEXT, or null */
  const char* performer;
  VORX_DATA_EXCHANGE source;
  uint32_t block_count; /* callbacks only */
  uint32_t item_value;  /* non-zero ends the track a pause early */
  uint32_t reserved[31];
} VORX_AUDIO_TRACK;
VORX_ASSERT_SIZE(VORX_AUDIO_TRACK, 800);
VORX_ASSERT_OFFSET(VORX_AUDIO_TRACK, title, 400);
VORX_ASSERT_OFFSET(VORX_AUDIO_TRACK, source, 408);
VORX_ASSERT_OFFSET(VORX_AUDIO_TRACK, block_count, 668);
VORX_ASSERT_OFFSET(VORX_AUDIO_TRACK, item_value, 672);

/* A data, audio or mixed-mode disc: at most 99 tracks. A data part with `mixed_mode` goes first, on
 * the same CD as the audio tracks; without `mixed_mode` the data part alone is burned. With
 * VORX_BURN_CD_TEXT the texts are written where the recorder can write CD-TEXT. The cross-fade list
 * (VORX_OPTION_CROSS_FADES) has an entry for every track. Before 5.5.4.3 the tracks began at
 * `media`. */
typedef struct VORX_WRITE_DISC {
  const char* performer;
  const char* title;
  CVorxIsoTrack* iso_track; /* null for an audio disc */
  VORX_BOOL mixed_mode;
  CAPISessionVolumeInfo* imported_session; /* of the disc to continue, or null */
  uint32_t track_count;                    /* audio tracks */
  VORX_MEDIA_TYPE media;                   /* VORX_MEDIA_NONE means CD */
  uint32_t reserved[32];
  VORX_AUDIO_TRACK tracks[1];
} VORX_WRITE_DISC;
VORX_ASSERT_OFFSET(VORX_WRITE_DISC, media, 24);
VORX_ASSERT_OFFSET(VORX_WRITE_DISC, tracks, 156);

enum { VORX_TRACK_MODE_1 = 0, VORX_TRACK_MODE_2_FORM_1 = 1, VORX_TRACK_MODE_AUDIO = 2 };

/* As VORX_AUDIO_TRACK, in any mode; VORX_EXCHANGE_RAW_FILE is a file of the mode's blocks. */
typedef struct VORX_FREESTYLE_TRACK {
  uint32_t size; /* not read */
  uint32_t pause_blocks;
  uint32_t index_count;
  uint32_t index_blocks[VORX_MAX_INDEX_MARKS]; /* in blocks */
  const char* title;
  const char* performer;
  VORX_DATA_EXCHANGE source;
  uint32_t block_count; /* callbacks only */
  int32_t mode;         /* VORX_TRACK_MODE_ */
} VORX_FREESTYLE_TRACK;
VORX_ASSERT_SIZE(VORX_FREESTYLE_TRACK, 680);
VORX_ASSERT_OFFSET(VORX_FREESTYLE_TRACK, title, 404);
VORX_ASSERT_OFFSET(VORX_FREESTYLE_TRACK, source, 412);
VORX_ASSERT_OFFSET(VORX_FREESTYLE_TRACK, block_count, 672);
VORX_ASSERT_OFFSET(VORX_FREESTYLE_TRACK, mode, 676);

/* Tracks of any mode. Before 5.5.9.1 the tracks began at `container`. */
typedef struct VORX_WRITE_FREESTYLE {
  uint32_t size; /* not read */
  const char* performer;
  const char* title;
  CVorxIsoTrack* iso_track;
  VORX_BOOL mixed_mode;
  CAPISessionVolumeInfo* imported_session;
  uint32_t track_count;
  uint32_t iso_flags; /* for the container */
  void* container;    /* used in place of iso_track */
  VORX_MEDIA_TYPE media;
  uint32_t reserved[32];
  VORX_FREESTYLE_TRACK tracks[1];
} VORX_WRITE_FREESTYLE;
VORX_ASSERT_OFFSET(VORX_WRITE_FREESTYLE, container, 32);
VORX_ASSERT_OFFSET(VORX_WRITE_FREESTYLE, media, 36);
VORX_ASSERT_OFFSET(VORX_WRITE_FREESTYLE, tracks, 168);

/* The files of a file-system container. */
typedef struct VORX_WRITE_CONTAINER {
  uint32_t size; /* not read */
  void* container;
  VORX_MEDIA_TYPE media;
  uint32_t iso_flags;
} VORX_WRITE_CONTAINER;
VORX_ASSERT_SIZE(VORX_WRITE_CONTAINER, 16);

enum { VORX_VIDEO_MPEG = 0, VORX_VIDEO_TO_ENCODE = 2 };
enum { VORX_VIDEO_PAL = 0, VORX_VIDEO_NTSC = 1 };

typedef struct VORX_VIDEO_ITEM {
  int32_t pause_blocks; /* -1 for none */
  char file_name[252];
  const char* long_file_name;
  int32_t kind;
} VORX_VIDEO_ITEM;
VORX_ASSERT_SIZE(VORX_VIDEO_ITEM, 264);

/* Before 5.5.5.3 the items began at `work_folder`. */
typedef struct VORX_WRITE_VIDEO_CD {
  VORX_BOOL super_video_cd;
  uint32_t item_count;
  CVorxIsoTrack* iso_track; /* further files, or null */
  char work_folder[252];
  const char* long_work_folder; /* used when work_folder is empty */
  void* generator_factory;
  int32_t video_standard;
  uint32_t reserved[31];
  VORX_VIDEO_ITEM items[1];
} VORX_WRITE_VIDEO_CD;
VORX_ASSERT_OFFSET(VORX_WRITE_VIDEO_CD, long_work_folder, 264);
VORX_ASSERT_OFFSET(VORX_WRITE_VIDEO_CD, items, 400);

/* An image file or a cue sheet. The wide name counts first, then the inline one. */
typedef struct VORX_WRITE_IMAGE {
  char file_name[248];
  const VORX_WCHAR* wide_file_name;
  const char* long_file_name;
  VORX_MEDIA_TYPE media;
} VORX_WRITE_IMAGE;
VORX_ASSERT_SIZE(VORX_WRITE_IMAGE, 260);

/* The words of VORX_WRITE_COPY's `options` that a copy reads; the others are reserved, 0. */
enum {
  /* Non-zero: a data block that cannot be read is copied as zeros, with a warning; 0: it fails
   * the copy. */
  VORX_COPY_IGNORE_READ_ERRORS = 1,
  /* Either non-zero: the CD-TEXT of a CD's lead-in is copied. */
  VORX_COPY_CD_TEXT = 2,
  VORX_COPY_CD_TEXT_TOO = 4,
  /* Non-zero: the pauses and index marks of a CD's audio tracks are copied; 0: each gets the
   * standard pause and no index mark. */
  VORX_COPY_INDEX_MARKS = 9,
  /* How often a block is read again before it counts as unreadable. */
  VORX_COPY_READ_RETRIES = 10
};

/* A copy of the disc in the drive `source` onto the blank disc of the burn's drive. The ISRC and
 * the catalogue number of a CD are always copied. An image file that the copy goes through must
 * be of the engine's own format (NAME.vrn). */
typedef struct VORX_WRITE_COPY {
  VORX_DEVICE_HANDLE source;
  VORX_BOOL on_the_fly;
  const VORX_WCHAR* image_file_name; /* unless on the fly */
  VORX_BOOL delete_image;            /* 1 removes the image file afterwards */
  uint32_t read_speed;               /* of the source, in KB/s; 0 for the fastest */
  uint32_t options[12];              /* VORX_COPY_ */
  VORX_MEDIA_TYPE media;             /* the source's; VORX_MEDIA_NONE for a CD */
} VORX_WRITE_COPY;
VORX_ASSERT_OFFSET(VORX_WRITE_COPY, media, 68);

/* What a backup of a hard disk copies. The discs of a backup are burned one after the other. */
enum {
  VORX_BACKUP_SECTORS = 0,     /* every block of the disk, or of one partition */
  VORX_BACKUP_FILES = 1,       /* the files of one FAT partition, onto discs; burned with the
                                * image recorder, into an image of each disc, whose name
                                * VORX_DIALOG_IMAGE_FILE_NAME asks for */
  VORX_BACKUP_USED_SECTORS = 2 /* as VORX_BACKUP_SECTORS, but only the blocks that are used */
};

/* Block by block, into files on a hard disk instead of onto discs: the VORX_DIALOG_BACKUP_TARGET
 * asks where. */
#define VORX_BACKUP_TO_HARD_DISK 2u

typedef struct VORX_WRITE_BACKUP {
  uint32_t kind; /* VORX_BACKUP_ */
  /* The disk: a vorx::IVorxFileSystemBlockAccess (block_access.h) whose tracks are its
   * partitions, with the extensions of block_access_extensions.h that the kind needs. It stays the
   * caller's. A read asks for up to 1 MiB. */
  void* access;
  /* -1 for the whole disk, else the track of the partition. */
  int32_t partition;
  VORX_MEDIA_TYPE media;
  uint32_t flags; /* VORX_BACKUP_TO_HARD_DISK */
} VORX_WRITE_BACKUP;
VORX_ASSERT_OFFSET(VORX_WRITE_BACKUP, media, 12);
VORX_ASSERT_SIZE(VORX_WRITE_BACKUP, 20);

enum {
  VORX_EXTENDED_DATA = 0,
  VORX_EXTENDED_AUDIO = 1,
  VORX_EXTENDED_MIXED_MODE = 2,
  VORX_EXTENDED_CUE_SHEET = 3,
  VORX_EXTENDED_IMAGE = 4,
  VORX_EXTENDED_COPY = 5
};

typedef struct VORX_WRITE_EXTENDED {
  int32_t kind; /* VORX_EXTENDED_ */
  void* compilation;
  void* progress; /* used when the burn gets no progress record */
  uint32_t copy_count;
} VORX_WRITE_EXTENDED;
VORX_ASSERT_SIZE(VORX_WRITE_EXTENDED, 16);

/* ---- The burn ---- */

#define VORX_BURN_SPEED_TEST 0x1u /* measure how fast the source can be read first */
#define VORX_BURN_SIMULATE 0x2u
#define VORX_BURN_WRITE 0x4u
#define VORX_BURN_DISC_AT_ONCE 0x8u
#define VORX_BURN_KEEP_DISC_OPEN 0x10u /* close only the session, so that others can follow */
#define VORX_BURN_CD_TEXT 0x20u
#define VORX_BURN_UNDERRUN_PROTECTION 0x40u
#define VORX_BURN_DISABLE_ABORT 0x80u         /* see VORX_PROGRESS.enable_abort */
#define VORX_BURN_ASK_ABOUT_REWRITABLE 0x100u /* see VORX_DIALOG_NON_EMPTY_REWRITABLE */
#define VORX_BURN_NO_EJECT 0x200u
#define VORX_BURN_VERIFY 0x400u          /* ignored by the image recorder */
#define VORX_BURN_SPEED_IN_KB 0x800u     /* the speed is in KB/s, not a multiple of 1x */
#define VORX_BURN_MINIMUM_RADIUS 0x1000u /* fill a DVD to 30 mm, as some players need */
#define VORX_BURN_JAPANESE_CD_TEXT 0x2000u
#define VORX_BURN_BOOK_TYPE_DVD_ROM 0x4000u
#define VORX_BURN_KEEP_BOOK_TYPE 0x8000u
#define VORX_BURN_RAW_96 0x10000u
#define VORX_BURN_EXACT_MEDIA 0x20000u /* only the media of the record's mask, not their family */
#define VORX_BURN_DVD_VIDEO_LAYOUT 0x20000000u
#define VORX_BURN_AUDIO_MASTER_QR 0x40000000u
#define VORX_BURN_AUDIO_MASTER 0x80000000u

/* Results of a burn. */
enum {
  VORX_BURN_OK = 0,
  VORX_BURN_UNKNOWN_FORMAT = 1,
  VORX_BURN_INVALID_DRIVE = 2,
  VORX_BURN_FAILED = 3,
  VORX_BURN_MEDIUM_REFUSED = 4,
  VORX_BURN_ABORTED = 6,
  VORX_BURN_RECORDER_CONDITION = 8 /* failed, for a reason that the recorder's log line gives */
};

/* Burns what the record of that format describes, and answers a VORX_BURN_ result when it is over.
 * VORX_FORMAT_ISO_AUDIO and VORX_FORMAT_FREESTYLE write data, audio and mixed-mode discs, and
 * VORX_FORMAT_CONTAINER data discs; each needs a progress record, though it may be zeroed. A track
 * whose file is missing or cannot be decoded fails the burn before anything is written. `speed` is
 * a multiple of the medium's 1x, or 0 for the fastest. A process runs one burn at a time.
 *
 * Without a suitable disc it prompts through the dialog callback, and waits until there is one, or
 * until that callback, the idle callback or VORX_PROGRESS.is_aborted gives up.
 *
 * A call that is turned away at once (_UNKNOWN_FORMAT, _INVALID_DRIVE, _MEDIUM_REFUSED) makes no
 * report. The reasons of any other failure go to VORX_PROGRESS.on_log_line, and stay in
 * VorxGetErrorLog's report.
 * A burn to the image recorder that fails while it writes leaves no image. */
VORX_API int32_t VorxBurn(VORX_DEVICE_HANDLE device, int32_t format, const void* record,
                          uint32_t flags, int32_t speed, const VORX_PROGRESS* progress);

/* An empty FileSystemContent::IFileSystemDescContainer (file_system_content.h) to fill and burn;
 * null without memory. Give it back with its Release(). */
VORX_API void* VorxCreateFileSystemContainer(void);

/* ---- Waiting for a disc without a burn ---- */

#define VORX_WAIT_FOR_EMPTY_DISC 0x1u

/* Prompts through the dialog callback until the recorder holds one of `media` that a burn with
 * these flags could write to; the flags must name a pass, such as VORX_BURN_WRITE. A used disc that
 * can be overwritten without erasing (DVD+RW, DVD-RAM, BD-RE) is accepted if it is in the drive
 * from the start. With an `imported_session`, which may be null, only its disc is accepted.
 *
 * Answers 0 when the wait was given up. The image recorder asks for a file name instead, unless it
 * has a file. */
VORX_API VORX_BOOL VorxWaitForDisc(VORX_DEVICE_HANDLE device, VORX_MEDIA_TYPE media,
                                   uint32_t burn_flags,
                                   const CAPISessionVolumeInfo* imported_session,
                                   uint32_t wait_flags, void* reserved);
VORX_API VORX_BOOL VorxWaitForMedia(VORX_DEVICE_HANDLE device, VORX_MEDIA_TYPE media,
                                    uint32_t burn_flags,
                                    const CAPISessionVolumeInfo* imported_session);

#endif
