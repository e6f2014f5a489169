/* Kinds of media. A medium mask is one of these values, or several combined with |. */
#ifndef VORX_MEDIA_H
#define VORX_MEDIA_H

#include "vorx/types.h"

typedef uint32_t VORX_MEDIA_TYPE;

#define VORX_MEDIA_NONE 0x0u

/* A recordable kind of CD or single-layer DVD includes the bit of its family. */
#define VORX_MEDIA_CD 0x1u /* CD-R or CD-RW */
#define VORX_MEDIA_CDR 0x101u
#define VORX_MEDIA_CDRW 0x81u
#define VORX_MEDIA_CDROM 0x400u

#define VORX_MEDIA_DVD_M 0x4u /* DVD-R or DVD-RW */
#define VORX_MEDIA_DVD_M_R 0x804u
#define VORX_MEDIA_DVD_M_RW 0x1004u
#define VORX_MEDIA_DVD_P 0x8u /* DVD+R or DVD+RW */
#define VORX_MEDIA_DVD_P_R 0x2008u
#define VORX_MEDIA_DVD_P_RW 0x4008u
#define VORX_MEDIA_DVD_RAM 0x10u
#define VORX_MEDIA_DVD_P_R9 0x40000u /* two layers, as are the next two */
#define VORX_MEDIA_DVD_M_R9 0x80000u
#define VORX_MEDIA_DVD_M_RW9 0x40000000u
#define VORX_MEDIA_DVD_ANY 0xC001Cu /* any recordable DVD */
#define VORX_MEDIA_DVD_ROM 0x200u

#define VORX_MEDIA_BD_ROM 0x100000u
#define VORX_MEDIA_BD_R 0x200000u
#define VORX_MEDIA_BD_RE 0x400000u
#define VORX_MEDIA_BD_R_DL 0x10000000u
#define VORX_MEDIA_BD_RE_DL 0x20000000u
#define VORX_MEDIA_BD_R_TL 0x2u
#define VORX_MEDIA_BD_RE_TL 0x20u
#define VORX_MEDIA_BD_R_QL 0x8000u
#define VORX_MEDIA_BD_RE_QL 0x10000u
/* Passed alone, these groups also cover the discs of three and four layers. */
#define VORX_MEDIA_BD_ANY_R 0x10200000u
#define VORX_MEDIA_BD_ANY_RE 0x20400000u
#define VORX_MEDIA_BD 0x30600000u     /* any recordable Blu-ray disc */
#define VORX_MEDIA_BD_ANY 0x30700000u /* BD-ROM too */

/* HD DVDs are recognised, but not written. */
#define VORX_MEDIA_HD_DVD_ROM 0x800000u
#define VORX_MEDIA_HD_DVD_R 0x1000000u
#define VORX_MEDIA_HD_DVD_RW 0x2000000u
#define VORX_MEDIA_HD_DVD_RAM 0x4000000u
#define VORX_MEDIA_HD_DVD_R_DL 0x8000000u
#define VORX_MEDIA_HD_DVD_ANY_R 0x9000000u
#define VORX_MEDIA_HD_DVD 0xF000000u
#define VORX_MEDIA_HD_DVD_ANY 0xF800000u

/* The names of the recordable kinds in the mask, for display; empty for VORX_MEDIA_NONE. Free it
 * with VorxFreeMem. */
VORX_API VORX_WCHAR* VorxGetTypeNameOfMedia(VORX_MEDIA_TYPE media);

#endif
