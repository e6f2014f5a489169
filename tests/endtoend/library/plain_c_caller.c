/* An application in plain C, from loading the library to leaving it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vorx/vorx.h"

#ifdef _WIN32
#include <windows.h>
/* Needs windows.h first. */
#include <dbt.h>
#include <tlhelp32.h>

/* Wine serves device notifications from a thread of its own, which lasts as long as the process. */
static void StartTheSystemsThreads(void) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {.dbcc_size = sizeof filter,
                                            .dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE};
  UnregisterDeviceNotification(
      RegisterDeviceNotificationW(GetDesktopWindow(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
}

static int CountThreads(void) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread = {.dwSize = sizeof thread};
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

/* The developer's messages go to a debugger, or else to whoever listens on the system's
 * debug-output buffer, as this program does while VorxDone runs. */
typedef struct DebugOutputListener {
  HANDLE buffer_ready, data_ready, stop, mapping;
  const char* buffer; /* the writer's process id, then its text */
  char* told;
  size_t size;
} DebugOutputListener;

static DWORD WINAPI Listen(void* context) {
  DebugOutputListener* listener = context;
  HANDLE wake[2] = {listener->data_ready, listener->stop};
  for (;;) {
    SetEvent(listener->buffer_ready);
    /* Of two events, the first is reported: text that came before the stop is still taken. */
    if (WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
    const size_t length = strlen(listener->told);
    strncat(listener->told, listener->buffer + sizeof(DWORD), listener->size - length - 1);
  }
}

static VORX_BOOL DoneTellingTheDeveloper(char* told, size_t size) {
  enum { kBufferSize = 4096 };
  DebugOutputListener listener = {
      .buffer_ready = CreateEventA(NULL, FALSE, FALSE, "DBWIN_BUFFER_READY"),
      .data_ready = CreateEventA(NULL, FALSE, FALSE, "DBWIN_DATA_READY"),
      .stop = CreateEventA(NULL, TRUE, FALSE, NULL),
      .mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, kBufferSize,
                                    "DBWIN_BUFFER"),
      .told = told,
      .size = size};
  told[0] = '\0';
  listener.buffer = MapViewOfFile(listener.mapping, FILE_MAP_READ, 0, 0, kBufferSize);
  HANDLE thread = CreateThread(NULL, 0, Listen, &listener, 0, NULL);
  const VORX_BOOL result = VorxDone();
  SetEvent(listener.stop);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  UnmapViewOfFile(listener.buffer);
  CloseHandle(listener.mapping);
  CloseHandle(listener.stop);
  CloseHandle(listener.data_ready);
  CloseHandle(listener.buffer_ready);
  return result;
}
#else
#include <unistd.h>

static void StartTheSystemsThreads(void) {}

static int CountThreads(void) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  int count = 0;
  while (fgets(line, sizeof line, status) && sscanf(line, "Threads: %d", &count) != 1) continue;
  fclose(status);
  return count;
}

/* Here the developer's messages go to the standard error stream. */
static VORX_BOOL DoneTellingTheDeveloper(char* told, size_t size) {
  FILE* capture = tmpfile();
  fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  const VORX_BOOL result = VorxDone();
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  rewind(capture);
  told[fread(told, 1, size - 1, capture)] = '\0';
  fclose(capture);
  return result;
}
#endif

/* The system may still list a thread for a moment after it was joined. */
static int ThreadsFallTo(int count) {
  for (const time_t deadline = time(NULL) + 10; time(NULL) < deadline;) {
    if (CountThreads() <= count) return 1;
  }
  return 0;
}

static int failures = 0;

#define CHECK(condition) \
  ((condition) ? (void)0 : (void)(++failures, printf("line %d: %s\n", __LINE__, #condition)))

/* Frees the text. */
static int TakeAndFind(VORX_WCHAR* text, const char* wanted) {
  char narrow[8192] = "";
  for (size_t i = 0; text && text[i] && i + 1 < sizeof narrow; ++i) narrow[i] = (char)text[i];
  VorxFreeMem(text);
  return strstr(narrow, wanted) != NULL;
}

static const VORX_SETTINGS kSettings = {0};

static void NothingBeforeTheStart(void) {
  int32_t state = -1;
  VorxGetLastDriveError(&state);
  VorxClearErrors();
  CHECK(state == -1);
  CHECK(VorxGetLastError() == NULL);
  CHECK(VorxGetErrorLog() == NULL);
  CHECK(VorxDone() == 0);
}

static void StartsAndStops(void) {
  CHECK(VorxInit(NULL, NULL) == VORX_INIT_INVALID_ARGUMENTS);
  NothingBeforeTheStart();

  CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_OK);
  CHECK(VorxInitEx(&kSettings, NULL, 0, NULL) == VORX_INIT_ALREADY_STARTED);
  VorxSetExpectedAPIVersion(5523);
  CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_OK);
  VorxSetExpectedAPIVersion(5548);
  CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_UNSUPPORTED_VERSION);
  for (int remaining = 3; remaining >= 0; --remaining) CHECK(VorxDone() == (remaining > 0));
  NothingBeforeTheStart();
}

static void Versions(void) {
  uint16_t part[4];
  CHECK(VorxGetAPIVersion() == 9090);
  CHECK(VorxGetAPIVersionEx(part, part + 1, part + 2, part + 3));
  CHECK(part[0] == 15 && part[1] == 0 && part[2] == 27 && part[3] == 0);
  CHECK(VorxSetExpectedAPIVersionEx(7, 0, 0, 0, part));
  CHECK(part[0] == 10 && part[1] == 1 && part[2] == 0 && part[3] == 0);
  CHECK(VorxAPIGlueGetModuleHandle() != NULL);
}

static void OptionsErrorsAndTexts(void) {
  int32_t size = VORX_MAX_WRITE_BUFFER_SIZE;
  CHECK(VorxSetOption(VORX_OPTION_WRITE_BUFFER_SIZE, &size) == 0);
  ++size;
  CHECK(VorxSetOption(VORX_OPTION_WRITE_BUFFER_SIZE, &size) == -1);
  CHECK(VorxGetLimitation(VORX_LIMITATION_RELAXED_VOLUME_NAMES, NULL) == 0);
  CHECK(VorxSetOption(VORX_OPTION_RELAX_VOLUME_NAMES, &size) == 0);
  CHECK(VorxGetLimitation(VORX_LIMITATION_RELAXED_VOLUME_NAMES, NULL) == 1);

  CHECK(VorxOpenDevice(NULL) == NULL);
  CHECK(TakeAndFind(VorxGetLastErrors(1, VORX_ERRORS_DETAILED), "invalid arguments"));
  CHECK(TakeAndFind(VorxGetErrorLog(), "VorxOpenDevice(): invalid arguments"));
  VorxClearErrors();
  CHECK(!TakeAndFind(VorxGetErrorLog(), "invalid arguments"));

  CHECK(TakeAndFind(VorxGetLocalizedWaitCDTexts(VORX_WAIT_WRITE), "disc"));
  CHECK(VorxGetLocalizedWaitCDTexts(999) == NULL);
  CHECK(TakeAndFind(VorxGetTypeNameOfMedia(VORX_MEDIA_DVD_P_RW), "DVD+RW"));
}

static void CurrentCallerOpensTheImageRecorder(void) {
  VORX_DEVICE_LIST* list = VorxGetAvailableDrives();
  const VORX_DEVICE_INFO* last = list->devices + list->count - 1;
  CHECK(sizeof(void*) != 4 || sizeof *last == 1720);
  CHECK(strcmp(last->name, "Image Recorder") == 0);
  CHECK(strcmp(last->driver_name, "kelimage.dll") == 0);
  CHECK(last->host == VORX_IMAGE_RECORDER_HOST && last->type == VORX_DEVICE_TYPE_RECORDER);
  CHECK(last->capabilities & VORX_CAP_IMAGE_RECORDER);
  CHECK(last->state == VORX_DEVICE_OK);

  VORX_DEVICE_HANDLE device = VorxOpenDevice(last);
  VorxFreeMem(list);
  VorxCloseDevice(device);
  VORX_DEVICE_INFO* info = VorxGetDeviceInfo(device, 0);
  CHECK(info != NULL && info->host == VORX_IMAGE_RECORDER_HOST);
  VorxFreeMem(info);
}

static void OldCallerOpensTheImageRecorder(void) {
  VorxSetExpectedAPIVersion(5554);
  VORX_OLD_DEVICE_LIST* list = (VORX_OLD_DEVICE_LIST*)VorxGetAvailableDrives();
  VORX_OLD_DEVICE_INFO* last = list->devices + list->count - 1;
  CHECK(sizeof(void*) != 4 || sizeof *last == 360);
  CHECK(strcmp(last->name, "Image Recorder") == 0);
  CHECK(strcmp(last->driver_name, "kelimage.dll") == 0);
  CHECK(last->host == VORX_IMAGE_RECORDER_HOST && last->read_speeds.count == 0);

  last->write_speeds.count = 100000;
  CHECK(VorxOpenDevice((VORX_DEVICE_INFO*)last) != NULL);
  CHECK(VorxOpenDevice(NULL) == NULL);
  VorxFreeMem(list);
}

static void KeptBlockIsReported(void) {
  CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_OK);
  VORX_PROGRESS* kept = VorxCreateProgress();
  char told[1024];
  CHECK(DoneTellingTheDeveloper(told, sizeof told) == 1);
  /* Each line is a message of its own, and other programs may write between them. */
  CHECK(strstr(told, "Detected VorxAPI memory leaks!\n"));
  CHECK(strstr(told, "\nBlock at 0x"));
  CHECK(strstr(told, " bytes long, allocated by VorxCreateProgress\n"));
  VorxFreeMem(kept);
}

/* Registered before the library's first use, so it runs after whatever that use registered. */
static void StopsFromAnExitHandler(void) {
  OptionsErrorsAndTexts();
  CHECK(VorxDone() == 0);
  fflush(stdout);
  if (failures != 0) _Exit(1);
}

int main(void) {
  atexit(StopsFromAnExitHandler);
  StartTheSystemsThreads();
  const int threads = CountThreads();
  NothingBeforeTheStart();
  for (int round = 0; round < 3; ++round) {
    StartsAndStops();
    KeptBlockIsReported();

    CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_OK);
    CurrentCallerOpensTheImageRecorder();
    Versions();
    OptionsErrorsAndTexts();
    OldCallerOpensTheImageRecorder();
    CHECK(VorxDone() == 0);
    CHECK(ThreadsFallTo(threads));
  }
  CHECK(VorxInit(&kSettings, NULL) == VORX_INIT_OK);
  return failures != 0;
}
