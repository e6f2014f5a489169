/* Data tracks: the files and folders of an ISO 9660, Joliet or UDF disc. Plain C.
 *
 * Describe the content as a tree of ISO_ITEM_RECORDs, wrap the tree in a track with
 * VorxCreateIsoTrackEx, and hand the track to VorxBurn, VorxEstimateTrackSize or
 * VorxCreateFileSystemReadHandle. An application that has a tree of its own implements the
 * interfaces of iso_track.h instead. 8-bit texts are in the system's code page (UTF-8 on Linux). */
#ifndef VORX_ISO_H
#define VORX_ISO_H

#include "vorx/calendar_time.h"
#include "vorx/devices.h"
#include "vorx/media.h"
#include "vorx/types.h"

typedef struct CVorxIsoTrack CVorxIsoTrack;                 /* iso_track.h */
typedef struct CImportInfo CImportInfo;                     /* iso_track.h */
typedef struct CAPISessionVolumeInfo CAPISessionVolumeInfo; /* describes an imported session */

/* An object of file_system.h. */
#ifdef __cplusplus
namespace vorx {
class IVorxFileSystemFileHandle;
}
typedef vorx::IVorxFileSystemFileHandle VORX_READ_HANDLE;
#else
typedef struct VORX_READ_HANDLE VORX_READ_HANDLE;
#endif

/* ---- Items ---- */

/* A file or a folder. Make it with VorxCreateIsoItem, fill it in and link it yourself. The texts
 * that it points to stay yours, except `longName` and `nameWide` of an imported item. */
typedef struct ISO_ITEM_RECORD {
  /* The name is `nameWide` when set, else `name` when not empty, else `longName`. */
  char name[252];
  const char* longName;
  VORX_BOOL isDirectory;
  VORX_BOOL isImported; /* the data is on the disc already, in an earlier session */
  /* The source is `sourcePathWide` when set, else `sourcePath` when not empty, else
   * `sourcePathLong`. A folder's source only gives its Rock Ridge attributes. */
  char sourcePath[248];
  const VORX_WCHAR* sourcePathWide;
  const char* sourcePathLong;
  struct ISO_ITEM_RECORD* firstChild;
  struct ISO_ITEM_RECORD* nextSibling;
  void* reserved;
  uint32_t importedStartBlock;
  uint64_t importedSize;
  /* Left zero, a file takes the time of its source and a folder the current time. */
  VORX_CALENDAR_TIME timeStamp;
  uint32_t recordSize;     /* set by the library */
  CImportInfo* importInfo; /* of an imported item; the record owns it */
  const VORX_WCHAR* nameWide;
} ISO_ITEM_RECORD;
VORX_ASSERT_SIZE(ISO_ITEM_RECORD, 592);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, longName, 252);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, isDirectory, 256);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, isImported, 260);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, sourcePath, 264);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, sourcePathWide, 512);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, sourcePathLong, 516);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, firstChild, 520);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, nextSibling, 524);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, importedStartBlock, 532);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, importedSize, 536);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, timeStamp, 544);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, recordSize, 580);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, importInfo, 584);
VORX_ASSERT_OFFSET(ISO_ITEM_RECORD, nameWide, 588);

/* A zeroed item of `size` bytes, at least sizeof(ISO_ITEM_RECORD); null without memory. */
VORX_API ISO_ITEM_RECORD* VorxCreateIsoItemOfSize(uint32_t size);
#define VorxCreateIsoItem() VorxCreateIsoItemOfSize(sizeof(ISO_ITEM_RECORD))

/* A copy of one item, without its children and siblings. Null for null. */
VORX_API ISO_ITEM_RECORD* VorxCopyIsoItem(const ISO_ITEM_RECORD* item);

/* Frees one item; its children and siblings are not touched. */
VORX_API void VorxFreeIsoItem(ISO_ITEM_RECORD* item);

/* Frees the item, the siblings after it and everything below them. */
VORX_API void VorxFreeIsoItemTree(ISO_ITEM_RECORD* item);

/* ---- Tracks ---- */

/* The flags of a track. */
enum {
  VORX_ISO_JOLIET = 0x1,
  VORX_ISO_MODE2 = 0x2,      /* Mode 2/XA blocks instead of Mode 1 */
  VORX_ISO_ROCK_RIDGE = 0x4, /* POSIX names and attributes, taken from the sources */
  VORX_ISO_ISO9660 = 0x8,
  VORX_ISO_UDF = 0x10,                     /* alone: UDF only; with VORX_ISO_ISO9660: both */
  VORX_ISO_SECOND_TREE_JOINS_FIRST = 0x20, /* the files of both trees are written as one list */
  VORX_ISO_DVD_VIDEO = 0x40,               /* check VIDEO_TS and correct its addresses */
  VORX_ISO_USE_DESCRIPTION = 0x80,         /* see VorxCreateIsoTrackEx */
  VORX_ISO_SECOND_TREE = 0x100,
  VORX_ISO_USE_DISC_CAPACITY = 0x200, /* kept for the generator; the supplied ones ignore it */
  /* Alone: a FAT image is made instead of a disc file system. With VORX_ISO_ISO9660: the second
   * tree is the content of a FAT boot image. */
  VORX_ISO_FAT = 0x400,
  VORX_ISO_SHARED_FAT_BOOT_IMAGE = 0x800, /* the boot image is a FAT view of the first tree */
  VORX_ISO_CONTENT_DVD_PLUS_VR = 0x1000,
  VORX_ISO_GENERATOR_OPTION = 0x2000,  /* kept for the generator; the supplied ones ignore it */
  VORX_ISO_UDF_FOR_DVD_VIDEO = 0x4000, /* DVD-Video's UDF settings and file order only */
  VORX_ISO_CONTENT_DVD_MINUS_VR = 0x8000,
  VORX_ISO_SET_ADP_TY = 0x10000,     /* mark the sectors of the DVD-Video files */
  VORX_ISO_ANY_CHARACTERS = 0x20000, /* keep names as they are; all other flags are ignored */
  VORX_ISO_CONTENT_OTHER_VIDEO = 0x40000,
  VORX_ISO_SINGLE_SESSION = 0x80000,
  VORX_ISO_CONTENT_APPENDABLE_VIDEO = 0x100000, /* starts a multisession disc */
  VORX_ISO_CONTENT_BLU_RAY_VIDEO = 0x400000,    /* UDF 2.50 with a virtual partition */
  VORX_ISO_CONTENT_SINGLE_SESSION_VIDEO = 0x800000,
  VORX_ISO_INCREMENTAL_WRITE = 0x2000000
};

/* A track with volume texts or a second tree. Every text may be null. */
typedef struct ISO_TRACK_DESCRIPTION {
  uint32_t reserved;
  ISO_ITEM_RECORD* rootItem;       /* the first item of the root folder */
  ISO_ITEM_RECORD* secondRootItem; /* reaches the disc only as a generated FAT boot image */
  const char* name;                /* the volume label */
  uint32_t flags;
  const char* systemIdentifier;
  const char* volumeSet;
  const char* publisher;
  const char* dataPreparer;
  const char* application; /* null: the library's name */
  const char* copyrightFile;
  const char* abstractFile;
  const char* bibliographicFile;
} ISO_TRACK_DESCRIPTION;
VORX_ASSERT_SIZE(ISO_TRACK_DESCRIPTION, 52);
VORX_ASSERT_OFFSET(ISO_TRACK_DESCRIPTION, rootItem, 4);
VORX_ASSERT_OFFSET(ISO_TRACK_DESCRIPTION, name, 12);
VORX_ASSERT_OFFSET(ISO_TRACK_DESCRIPTION, flags, 16);
VORX_ASSERT_OFFSET(ISO_TRACK_DESCRIPTION, application, 36);

/* A track whose root folder holds `root` and its siblings. `nameOrDescription` is the volume label
 * as a wide text or, with VORX_ISO_USE_DESCRIPTION, an ISO_TRACK_DESCRIPTION, which then replaces
 * the other two arguments. The items are not copied: they must outlive the track. */
VORX_API CVorxIsoTrack* VorxCreateIsoTrackEx(ISO_ITEM_RECORD* root, const void* nameOrDescription,
                                             uint32_t flags);

/* The same for a plain ISO 9660 track. */
VORX_API CVorxIsoTrack* VorxCreateIsoTrack(ISO_ITEM_RECORD* root, const VORX_WCHAR* name,
                                           VORX_BOOL joliet, VORX_BOOL mode2);

/* Frees the track, but not its items. */
VORX_API void VorxFreeIsoTrack(CVorxIsoTrack* track);

/* What an El Torito boot image stands for. */
enum {
  VORX_BOOT_NO_EMULATION = 0,
  VORX_BOOT_FLOPPY_1200 = 1,
  VORX_BOOT_FLOPPY_1440 = 2,
  VORX_BOOT_FLOPPY_2880 = 3,
  VORX_BOOT_HARD_DISK = 4
};

/* El Torito's platform identifiers. */
enum {
  VORX_BOOT_PLATFORM_X86 = 0,
  VORX_BOOT_PLATFORM_POWERPC = 1,
  VORX_BOOT_PLATFORM_MAC = 2,
  VORX_BOOT_PLATFORM_EFI = 0xEF
};

/* Makes the disc bootable. `imagePath` is an image file, or a removable drive ("A:") whose whole
 * medium is the image; null or empty, a FAT image is made from the second tree. The firmware loads
 * `sectorCount` sectors of 512 bytes to `loadSegment` (usually 0x7C0). Does nothing to a track
 * that the library did not make, or for callers of an interface version before 5.5.9.15.
 *
 * Two kinds of image are adapted on the disc; the file itself never changes. An ISOLINUX loader is
 * told where it lies, and the disc must hold its isolinux.cfg. A DOS floppy of 1.44 MB that is
 * named DosBootimage.IMA and holds AUTODOS7.BAT becomes drive C: for VORX_BOOT_HARD_DISK. */
VORX_API void VorxIsoTrackSetBootOptions(CVorxIsoTrack* track, uint32_t emulation,
                                         uint32_t platform, const VORX_WCHAR* idText,
                                         const VORX_WCHAR* imagePath, uint16_t sectorCount,
                                         uint16_t loadSegment);

enum {
  VORX_UDF_REVISION_AUTOMATIC = 0,
  VORX_UDF_REVISION_102 = 1,
  VORX_UDF_REVISION_150 = 2,
  VORX_UDF_REVISION_200 = 3,
  VORX_UDF_REVISION_201 = 4,
  VORX_UDF_REVISION_250 = 5,
  VORX_UDF_REVISION_260 = 6
};

enum {
  VORX_UDF_PARTITION_AUTOMATIC = 0,
  VORX_UDF_PARTITION_PHYSICAL = 1,
  VORX_UDF_PARTITION_VIRTUAL = 2,
  VORX_UDF_PARTITION_SPARABLE = 3
};

/* A virtual or sparable partition needs revision 1.50 or later, and a sparable one also
 * VORX_ISO_SINGLE_SESSION: the burn fails otherwise. Left automatic, a disc gets 1.02, a continued
 * one the revision it has, and a multisession BD-R 2.60.
 *
 * Both answer whether the wish was stored: not in a track that the library did not make, and not
 * for callers of an interface version before 6.6.0.13. */
VORX_API VORX_BOOL VorxSetDesiredUDFRevision(CVorxIsoTrack* track, uint32_t revision);
VORX_API VORX_BOOL VorxSetDesiredUDFPartitionType(CVorxIsoTrack* track, uint32_t type);

/* Frees what an import answered about the session and its disc. */
VORX_API void VorxFreeCDStamp(CAPISessionVolumeInfo* session);

/* ---- The image of a track, without burning it ---- */

/* TRACK_BUILD_OPTIONS.generatorFlags: the burn that the image is meant for. */
enum { VORX_BUILD_DISC_AT_ONCE = 0x8, VORX_BUILD_CLOSE_DISC = 0x10 };

typedef struct TRACK_BUILD_OPTIONS {
  uint32_t reserved;
  const CAPISessionVolumeInfo* session; /* of the session that the track continues, or null */
  VORX_MEDIA_TYPE mediumType;           /* 0 is a CD */
  /* The open device that the image is meant for; the image recorder will do. No image is made
   * without one. */
  VORX_DEVICE_HANDLE device;
  uint32_t generatorFlags;
  void* container; /* from VorxCreateFileSystemContainer, used instead of the track; or null */
  uint32_t containerFlags; /* track flags for the container */
} TRACK_BUILD_OPTIONS;
VORX_ASSERT_SIZE(TRACK_BUILD_OPTIONS, 28);
VORX_ASSERT_OFFSET(TRACK_BUILD_OPTIONS, session, 4);
VORX_ASSERT_OFFSET(TRACK_BUILD_OPTIONS, device, 12);
VORX_ASSERT_OFFSET(TRACK_BUILD_OPTIONS, container, 20);

/* What VorxEstimateTrackSize counts. */
enum {
  VORX_ESTIMATE_STRUCTURES = 0x1, /* a quick estimate of the file systems' own blocks */
  VORX_ESTIMATE_DATA = 0x2,       /* the files that are not on the disc yet */
  VORX_ESTIMATE_EXACT = 0x4       /* instead of both: lay the image out; needs a device */
};
#define VORX_ESTIMATE_FAILED 0xFFFFFFFFu

/* The size of the track in blocks of 2048 bytes, or VORX_ESTIMATE_FAILED. `options` may be null. */
VORX_API uint32_t VorxEstimateTrackSize(CVorxIsoTrack* track, uint32_t what,
                                        const TRACK_BUILD_OPTIONS* options);

/* A handle from which the track's image is read, once, from start to end; null on failure. `size`
 * (may be null) receives its length in bytes. The track, its items or the container must outlive
 * the handle, which the caller destroys. */
VORX_API VORX_READ_HANDLE* VorxCreateFileSystemReadHandle(CVorxIsoTrack* track,
                                                          const TRACK_BUILD_OPTIONS* options,
                                                          uint64_t* size);

/* What a name is for. */
enum { VORX_NAME_OF_FILE = 0, VORX_NAME_OF_FOLDER = 1, VORX_NAME_OF_VOLUME = 2 };

/* The naming rules of the file systems, with the longest file and volume names. */
enum {
  VORX_NAMES_ISO9660 = 0,     /* 8.3 and 32, in capitals, digits and '_' */
  VORX_NAMES_UDF = 1,         /* 254 (127 with a character above U+00FF) and 15 */
  VORX_NAMES_JOLIET = 2,      /* 64 and 16 */
  VORX_NAMES_LONG_JOLIET = 3, /* 101 and 16 */
  VORX_NAMES_VIDEO = 4        /* as ISO 9660, with a little punctuation; with
                                 VORX_OPTION_RELAX_VOLUME_NAMES, volume names are as in UDF */
};

/* Tells what becomes of a name on the disc, unless it has to be numbered to be unique.
 *
 * With a buffer of `bufferSize` bytes it writes at most bufferSize / 2 - 2 characters and a
 * terminator, and answers 1. Without one it answers whether the name would change. An empty name,
 * unknown rules and a buffer of less than 4 bytes give 0. */
VORX_API int32_t VorxConvertToValidFileSystemName(const VORX_WCHAR* name, VORX_WCHAR* buffer,
                                                  uint32_t bufferSize, int32_t nameType,
                                                  int32_t fileSystem);

#endif
