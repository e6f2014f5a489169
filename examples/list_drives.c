/* Prints each drive with its letter, the media that it writes and reads, and its speeds. */
#include <ctype.h>
#include <stdio.h>

#include "vorx/vorx.h"

/* Starts the engine, asks it for the drives and prints a block of lines for each, then frees the
   list and shuts the engine down. A drive's media masks are turned into names through one table,
   whose order is the order of printing. The speeds are queried per media family into the drive's
   own record, so each query must be printed before the next. */
static const struct {
  VORX_MEDIA_TYPE mask;
  const char* name;
} kMedia[] = {
    {VORX_MEDIA_CDROM, "CD-ROM"},      {VORX_MEDIA_CDR, "CD-R"},
    {VORX_MEDIA_CDRW, "CD-RW"},        {VORX_MEDIA_DVD_ROM, "DVD-ROM"},
    {VORX_MEDIA_DVD_M_R, "DVD-R"},     {VORX_MEDIA_DVD_M_RW, "DVD-RW"},
    {VORX_MEDIA_DVD_P_R, "DVD+R"},     {VORX_MEDIA_DVD_P_RW, "DVD+RW"},
    {VORX_MEDIA_DVD_M_R9, "DVD-R/DL"}, {VORX_MEDIA_DVD_P_R9, "DVD+R/DL"},
    {VORX_MEDIA_DVD_RAM, "DVD-RAM"},   {VORX_MEDIA_BD_ROM, "BD-ROM"},
    {VORX_MEDIA_BD_R, "BD-R"},         {VORX_MEDIA_BD_RE, "BD-RE"},
    {VORX_MEDIA_BD_R_DL, "BD-R/DL"},   {VORX_MEDIA_BD_RE_DL, "BD-RE/DL"},
};

static void PrintMedia(const char* label, VORX_MEDIA_TYPE media) {
  if (media == VORX_MEDIA_NONE) return;
  printf("   %s:", label);
  for (size_t i = 0; i < sizeof kMedia / sizeof kMedia[0]; ++i) {
    /* All bits of the mask must be present, so a partial overlap prints no name. */
    if ((media & kMedia[i].mask) == kMedia[i].mask) printf(" %s", kMedia[i].name);
  }
  printf("\n");
}

static void PrintSpeeds(VORX_DEVICE_INFO* drive, const char* family, VORX_MEDIA_TYPE media) {
  /* One shared bit is enough here, as `media` stands for a whole family. */
  if ((drive->writable_media & media) == 0) return;
  if (VorxUpdateDeviceInfo(drive, media) != VORX_DEVICE_OK) return;
  if (drive->write_speeds.count == 0) return;
  printf("   %s write speeds:", family);
  for (uint32_t i = 0; i < drive->write_speeds.count; ++i) {
    const uint32_t speed = drive->write_speeds.speeds[i];
    if (speed == VORX_SPEED_MAXIMUM) continue;
    /* Speeds become multiples of the base: 22160 over a base of 1385 prints 16x. */
    printf(" %.3gx", (double)speed / drive->write_speeds.base_speed);
  }
  printf("\n");
}

static void PrintDrive(VORX_DEVICE_INFO* drive) {
  printf("%c: %s\n", drive->drive_letter ? toupper(drive->drive_letter) : '-', drive->name);
  PrintMedia("writes", drive->writable_media);
  PrintMedia("reads", drive->readable_media);
  PrintSpeeds(drive, "CD", VORX_MEDIA_CD);
  PrintSpeeds(drive, "DVD", VORX_MEDIA_DVD_ANY);
  PrintSpeeds(drive, "BD", VORX_MEDIA_BD);
}

int main(void) {
  const VORX_SETTINGS settings = {0};
  if (VorxInit(&settings, NULL) != VORX_INIT_OK) {
    fprintf(stderr, "The engine did not start.\n");
    return 1;
  }

  VORX_DEVICE_LIST* list = VorxGetAvailableDrivesEx(VORX_MEDIA_NONE, 0);
  /* Kept for the exit status, as the list is freed before the return. */
  const int listed = list != NULL;
  for (int32_t i = 0; listed && i < list->count; ++i) PrintDrive(list->devices + i);

  VorxFreeMem(list);
  VorxDone();
  return listed ? 0 : 1;
}
