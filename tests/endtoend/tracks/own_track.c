/*
 * Builds by hand, in C, objects that a C++ caller can use through their virtual methods: each
 * begins with a pointer to a table of functions. MakeOwnTrack fills the tables for one layout and
 * returns an object for the root of a static tree; iterators, entries, handles and data callbacks
 * are then created from it on request. All objects share the tables, so only one layout can be in
 * use at a time. Each New has to be matched by a Destroy, which CountOwnObjects lets a test check.
 */
#include "tests/endtoend/tracks/own_track.h"

#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
/* On 32-bit Windows, C++ methods take the object in a register, which a plain C function would not
   look at. */
#define METHOD static __attribute__((thiscall))
#else
#define METHOD static
#endif

typedef void (*Slot)(void);
enum { SLOT_COUNT = 32 };

/* A size of UINT64_MAX marks a folder. A file without a path gets its bytes from the data
   callback. */
typedef struct Node {
  const VORX_WCHAR* name;
  uint64_t size;
  const VORX_WCHAR* path;
  const struct Node* children;
  const struct Node* next;
} Node;

/* One record serves for every kind of object. */
typedef struct Object {
  /* Has to stay first, where a C++ caller looks for the table. */
  const Slot* table;
  /* For an iterator this is the current place, and NULL once it is past the last sibling. */
  const Node* node;
  struct Object* entry; /* of an iterator */
  size_t position;      /* of a data callback */
} Object;

static Slot track_table[SLOT_COUNT], entry_table[SLOT_COUNT], iterator_table[3], handle_table[4],
    callback_table[4];
static int object_count;

static Object* New(const Slot* table, const Node* node) {
  Object* object = calloc(1, sizeof *object);
  object->table = table;
  object->node = node;
  ++object_count;
  return object;
}

/* Bit 0 of the flags asks for the memory to be freed as well. An iterator owns its entry and takes
   it along; an entry has none of its own, so the recursion ends there. */
METHOD void* Destroy(Object* self, uint32_t flags) {
  if (self->entry) Destroy(self->entry, 1);
  if (flags & 1) free(self);
  --object_count;
  return NULL;
}

/* Fills the slots that a layout does not have. */
static void Missing(void) { abort(); }

/* An object called through its table is not NULL, so these answer 0 and 1. */
METHOD intptr_t Zero(Object* self) { return self == NULL; }
METHOD intptr_t One(Object* self) { return self != NULL; }

/* Gives at most what is left of the 34 bytes: calls for 20 each get 20, 14 and then 0. */
METHOD uint32_t Transfer(Object* self, void* buffer, uint32_t count) {
  const size_t left = strlen(OWN_FED_TEXT) - self->position;
  if (count > left) count = (uint32_t)left;
  memcpy(buffer, &OWN_FED_TEXT[self->position], count);
  self->position += count;
  return count;
}

/* Takes over the node and not the entry, so the handle keeps its file when the iterator moves on.
   It also serves as a handle's own copy operation. */
METHOD Object* CreateHandle(Object* self) { return New(handle_table, self->node); }
METHOD Object* CreateDataCallback(Object* self) { return New(callback_table, self->node); }

/* Returns the full length even if the buffer is too small: a path of 9 characters with a capacity
   of 5 stores 4 and the terminator, and returns 9. Without a path the text is empty and the result
   0. */
METHOD int32_t GetFileName(Object* self, VORX_WCHAR* buffer, int32_t capacity) {
  const VORX_WCHAR* path = self->node->path;
  int32_t length = 0;
  for (; path && path[length]; ++length) {
    if (length < capacity - 1) buffer[length] = path[length];
  }
  buffer[length < capacity ? length : capacity - 1] = 0;
  return length;
}

/* Starts on the first child, so GetCurrent comes before the first Next. */
METHOD Object* CreateIterator(Object* self) {
  Object* iterator = New(iterator_table, self->node->children);
  iterator->entry = New(entry_table, NULL);
  return iterator;
}

/* The one entry is reused: a later call changes what an earlier result refers to. */
METHOD Object* GetCurrent(Object* self) {
  self->entry->node = self->node;
  return self->node ? self->entry : NULL;
}

/* Must not be called past the end, where there is no node to follow. */
METHOD const void* Next(Object* self) { return self->node = self->node->next; }
METHOD const VORX_WCHAR* GetName(Object* self) { return self->node->name; }
METHOD uint64_t GetSize(Object* self) { return self->node->size; }

/* Months count from 0 and years from 1900, so this is noon on 24 December 1999. */
METHOD VORX_BOOL GetEntryTime(Object* self, VORX_CALENDAR_TIME* time) {
  const VORX_CALENDAR_TIME noon = {0, 0, 12, 24, 11, 99, 0, 0, -1};
  *time = noon;
  return self != NULL;
}

/* Files with a path get 1 and everything else 2, which puts the data of Disk.txt before that of
   Fed.txt, against their order in the tree. */
METHOD void GetItemValues(Object* self, int32_t* file_order, int32_t* list_order) {
  *file_order = self->node->path ? 1 : 2;
  *list_order = 0;
}

METHOD void* QueryByName(Object* self, const char* name) { return name ? NULL : self; }

METHOD uint32_t GetFlags(Object* self) { return self ? VORX_ISO_ISO9660 | VORX_ISO_JOLIET : 0; }

METHOD const char* GetVolumeTexts(Object* self, const char** system, const char** volume_set,
                                  const char** publisher, const char** preparer,
                                  const char** application, const char** copyright,
                                  const char** abstract, const char** bibliographic) {
  *system = *volume_set = *preparer = *application = *copyright = *abstract = NULL;
  *publisher = self ? "PLAIN C" : NULL;
  return *bibliographic = NULL;
}

/* Fills from the first index up to, but not including, the second. */
static void Fill(Slot* table, int from, int to, Slot operation) {
  for (; from < to; ++from) table[from] = operation;
}

/* The track and its entries begin alike. Answers the number of an entry's slots. */
static int FillEntryTable(Slot* table, enum OwnLayout layout) {
  /* Indexed by OwnLayout, so the order has to follow the enum. */
  static const int kSlots[] = {8, 13, 21};
  Fill(table, 0, SLOT_COUNT, (Slot)Zero);
  table[0] = (Slot)Destroy;
  table[1] = (Slot)CreateIterator;
  table[2] = (Slot)GetName;
  table[3] = (Slot)GetSize;
  table[4] = (Slot)CreateHandle;
  table[7] = (Slot)GetEntryTime;
  table[9] = (Slot)GetItemValues;
  table[13] = (Slot)QueryByName;
  /* Has to come last: with 8 slots it takes back slots 9 and 13, which were set above. */
  Fill(table, kSlots[layout], SLOT_COUNT, Missing);
  return kSlots[layout];
}

static void FillTrackTable(enum OwnLayout layout) {
  /* The track's own operations follow directly behind those of an entry, from slot 8, 13 or 21.
     Those that a layout lacks keep Missing. */
  Slot* own = track_table + FillEntryTable(track_table, layout);
  own[0] = (Slot)One;  /* Joliet */
  own[1] = (Slot)Zero; /* Mode 2 */
  if (layout == OWN_LAYOUT_5039) return;
  own[2] = own[4] = (Slot)Zero; /* Rock Ridge, UDF */
  own[3] = (Slot)One;           /* ISO 9660 */
  own[5] = (Slot)GetFlags;
  own[6] = (Slot)Zero; /* second tree */
  if (layout == OWN_LAYOUT_55915) return;
  own[7] = (Slot)Zero; /* boot information */
  own[8] = (Slot)GetVolumeTexts;
}

CVorxIsoTrack* MakeOwnTrack(enum OwnLayout layout, const VORX_WCHAR* disk_file,
                            uint64_t disk_file_size) {
  static const Node fed = {u"Fed.txt", sizeof OWN_FED_TEXT - 1, NULL, NULL, NULL};
  /* Shared by all tracks: a further call of MakeOwnTrack changes the file of those made before. */
  static Node disk = {u"Disk.txt", 0, NULL, NULL, NULL};
  static const Node folder = {u"Folder", UINT64_MAX, NULL, &fed, &disk};
  static const Node root = {u"Own", UINT64_MAX, NULL, &folder, NULL};
  disk.path = disk_file;
  disk.size = disk_file_size;

  FillEntryTable(entry_table, layout);
  FillTrackTable(layout);
  iterator_table[0] = handle_table[0] = callback_table[0] = (Slot)Destroy;
  iterator_table[1] = (Slot)GetCurrent;
  iterator_table[2] = (Slot)Next;
  handle_table[1] = (Slot)CreateHandle;
  handle_table[2] = (Slot)GetFileName;
  handle_table[3] = (Slot)CreateDataCallback;
  callback_table[1] = (Slot)Transfer;
  callback_table[2] = callback_table[3] = (Slot)Zero;
  return (CVorxIsoTrack*)New(track_table, &root);
}

int CountOwnObjects(void) { return object_count; }
