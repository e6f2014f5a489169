// An application as Microsoft's tools build it: Microsoft's ABI, stdcall by default (/Gz), no
// standard library and no runtime, linked against VorxAPIEngine.lib alone. It burns a track of its
// own into "own.iso", reads the file back through a file-system driver, and moves "A/F" of the FAT
// image "fat.img" to "B/G". It answers 0 when all went as expected.
#include "vorx/block_devices.h"
#include "vorx/entry_extensions.h"
#include "vorx/iso_track.h"
#include "vorx/vorx.h"

using namespace vorx;

// The few things of the system that it needs, declared as Windows' headers would.
extern "C" {
// Crosses the border between two compilers in both directions: it calls the library's exports and
// interfaces, and the library calls the classes and callbacks defined here. Start is the entry
// point; its work is in Run, which initialises the library, burns the track, reads it back, moves
// the FAT entry and shuts down. Reading back needs the image that the burn wrote, so that order
// must stay. Checks add to one shared counter, which decides the exit code.
__declspec(dllimport) void* __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, uint32_t count,
                                              uint32_t* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(uint32_t code);

// What the compiler may call where a runtime would supply it.
int _fltused = 0;
// A call of a pure virtual function ends the process with 99, which tells it apart from the 1 of a
// failed check.
int __cdecl _purecall() { ExitProcess(99); }
// Without volatile, the compiler could recognise the loop as a memset and replace it with a call
// to this very function.
void* __cdecl memset(void* block, int value, size_t count) {
  auto* bytes = static_cast<volatile unsigned char*>(block);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value);
  return block;
}
// The volatile target prevents the same endless recursion as in memset.
void* __cdecl memcpy(void* target, const void* source, size_t count) {
  auto* to = static_cast<volatile unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
  return target;
}
}

namespace {

constexpr uint32_t kStandardOutput = static_cast<uint32_t>(-11);

// Globals here need constant initial values, as no runtime runs constructors before Start.
int failures = 0;

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Null equals nothing, not even another null. Testing one string for its end is enough, because
// the loop goes on only while both characters are equal: "F" and "Fed" part where the first one
// ends.
bool Same(const VORX_WCHAR* a, const VORX_WCHAR* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a == *b; ++a, ++b) {
    if (*a == 0) return true;
  }
  return false;
}

void Say(const char* text) {
  uint32_t written = 0;
  WriteFile(GetStdHandle(kStandardOutput), text, static_cast<uint32_t>(Length(text)), &written,
            nullptr);
}

// A failure is counted and the run goes on, so one run can report several. A caller that cannot
// continue has to return by itself.
void Check(bool holds, const char* what) {
  if (holds) return;
  ++failures;
  Say("failed: ");
  Say(what);
  Say("\n");
}

// ---- The track: one file, "FED.TXT", whose bytes come from a callback ----

constexpr char kContent[] = "These bytes come from a track that the application implements.";
// sizeof also counts the terminating zero, which is not part of the file: 63 - 1 = 62 bytes.
constexpr uint32_t kContentSize = sizeof kContent - 1;

// One pass over the content. Its memory belongs to the array in Content, so Destroy frees nothing
// and only marks the feed as available again.
class Feed final : public CVorxIsoDataCallback {
 public:
  void* Destroy(uint32_t) override {
    in_use = false;
    return nullptr;
  }
  // Gives at most what is left: at position 40, a request for 100 bytes moves 22. At the end it
  // moves 0. The position never exceeds the size, so the subtraction cannot wrap.
  uint32_t Transfer(void* buffer, uint32_t count) override {
    const uint32_t left = kContentSize - position_;
    const uint32_t moved = count < left ? count : left;
    memcpy(buffer, kContent + position_, moved);
    position_ += moved;
    return moved;
  }
  VORX_BOOL IsAtEnd() override { return position_ == kContentSize; }
  VORX_BOOL HasFailed() override { return 0; }

  void Start() {
    in_use = true;
    position_ = 0;
  }
  bool in_use = false;

 private:
  uint32_t position_ = 0;
};

// The engine may read the content more than once, and keeps handles after the entry is gone.
class Content final : public CVorxIsoHandle {
 public:
  // The object is a local of BurnOwnTrack, so there is nothing to free, and a handle stays usable
  // after it was destroyed.
  void* Destroy(uint32_t) override { return nullptr; }
  // The handle itself has no reading position, as each feed keeps its own, so one object can stand
  // for all its clones.
  CVorxIsoHandle* Clone() override { return this; }
  int32_t GetFileName(VORX_WCHAR*, int32_t) override { return 0; }
  // Lends the first feed that is not in use, set back to the start. Eight passes can overlap; one
  // more gets null until a feed is destroyed.
  CVorxIsoDataCallback* CreateDataCallback() override {
    for (Feed& feed : feeds_) {
      if (!feed.in_use) {
        feed.Start();
        return &feed;
      }
    }
    return nullptr;
  }

 private:
  Feed feeds_[8];
};

class FedFile final : public CVorxIsoEntry {
 public:
  explicit FedFile(Content* content) : content_(content) {}
  void* Destroy(uint32_t) override { return nullptr; }
  // A file has no children to walk through.
  CVorxIsoIterator* CreateIterator() override { return nullptr; }
  const VORX_WCHAR* GetName() override { return L"Fed.txt"; }
  uint64_t GetSize() override { return kContentSize; }
  CVorxIsoHandle* CreateHandle() override { return content_; }
  void GetItemValues(int32_t* file_order, int32_t* list_order) override {
    *file_order = 1;
    *list_order = 1;
  }

 private:
  Content* content_;
};

class OneFile final : public CVorxIsoIterator {
 public:
  explicit OneFile(FedFile* file) : file_(file) {}
  // The track hands out this same object for each walk, so ending one walk must rewind it for the
  // next. Walks therefore have to follow one another.
  void* Destroy(uint32_t) override {
    at_end_ = false;
    return nullptr;
  }
  CVorxIsoEntry* GetCurrent() override { return at_end_ ? nullptr : file_; }
  void* Next() override {
    at_end_ = true;
    return nullptr;
  }

 private:
  FedFile* file_;
  bool at_end_ = false;
};

class OwnTrack final : public CVorxIsoTrack {
 public:
  explicit OwnTrack(OneFile* root) : root_(root) {}
  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoIterator* CreateIterator() override { return root_; }
  const VORX_WCHAR* GetName() override { return L"OWN"; }
  VORX_BOOL UsesRockRidge() override { return 1; }

 private:
  OneFile* root_;
};

// ---- Callbacks: cdecl, whatever this program's default is ----

VORX_BOOL VORX_CDECL GiveUpWaits(void*) { return 1; }
int32_t VORX_CDECL AnswerDefault(void*, int32_t, intptr_t, intptr_t) { return VORX_ANSWER_DEFAULT; }
// Each report overwrites the one before, so after the burn the last value remains, which must be
// 100.
VORX_BOOL VORX_CDECL OnPercent(void* percent, uint32_t value) {
  *static_cast<uint32_t*>(percent) = value;
  return 0;
}

bool BurnOwnTrack() {
  VORX_DEVICE_LIST* list = VorxGetAvailableDrivesEx(VORX_MEDIA_NONE, 0);
  if (list == nullptr) return false;
  VORX_DEVICE_HANDLE recorder = nullptr;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->devices[i].capabilities & VORX_CAP_IMAGE_RECORDER) {
      recorder = VorxOpenDevice(&list->devices[i]);
    }
  }
  // The list may go only now, since VorxOpenDevice was given pointers into it.
  VorxFreeMem(list);
  if (recorder == nullptr) return false;

  // Each object keeps a plain pointer to the one declared before it and owns nothing. All of them
  // must outlive the burn, and as locals they end in the reverse order.
  Content content;
  FedFile file(&content);
  OneFile root(&file);
  OwnTrack track(&root);
  VORX_WRITE_DISC disc = {};
  disc.iso_track = &track;
  disc.media = VORX_MEDIA_CD;
  uint32_t percent = 0;
  VORX_PROGRESS progress = {};
  progress.on_percent = OnPercent;
  progress.user_data = &percent;

  // The burn is tried only if the recorder accepted the image file.
  bool burnt = VorxInitImageRecorder(recorder, L"own.iso", 0, VORX_MEDIA_CD) == VORX_DEVICE_OK &&
               VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &progress) ==
                   VORX_BURN_OK;
  Check(percent == 100, "the burn reports its progress through a cdecl callback");
  // The call stands before "&& burnt" so that it is made after a failed burn too.
  burnt = VorxInitImageRecorder(recorder, nullptr, 0, 0) == VORX_DEVICE_OK && burnt;
  VorxCloseDevice(recorder);
  return burnt;
}

// ---- Reading and changing volumes ----

// Ends the objects that it is given, as their interfaces ask.
template <typename Object>
class Held {
 public:
  explicit Held(Object* object) : object_(object) {}
  // The library's objects are ended through their own Destroy, as this program has no runtime
  // whose delete could free them. Null is allowed, which lets callers wrap a result before they
  // check it.
  ~Held() {
    if (object_ != nullptr) object_->Destroy(VORX_DESTROY_AND_FREE);
  }
  // A copy would destroy the object a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Object* operator->() const { return object_; }
  Object* get() const { return object_; }

 private:
  Object* object_;
};

// The child of that name, or null. The caller destroys it.
IVorxFileSystemEntry* FindChild(IVorxFileSystemEntry* folder, const VORX_WCHAR* name) {
  IVorxFileSystemEntry* child = nullptr;
  for (FSResult result = folder->GetFirstChild(&child); result == FSResult::Ok && child != nullptr;
       result = folder->GetNextChild(&child)) {
    if (Same(child->GetName(), name)) {
      // EndChildren ends the enumeration together with its current child, so the caller gets a
      // clone that outlives both.
      IVorxFileSystemEntry* found = child->Clone();
      folder->EndChildren(&child);
      return found;
    }
  }
  folder->EndChildren(&child);
  return nullptr;
}

template <typename Extension>
Extension* FindExtension(IVorxFileSystemEntry* entry) {
  // A null entry gives null, so MoveAnEntry can pass on children that were not found. The cast is
  // right because the type asked for is the one that Extension itself names.
  return entry != nullptr ? static_cast<Extension*>(entry->FindExtension(Extension::kType))
                          : nullptr;
}

void ReadBack() {
  IVorxFileSystemBlockAccess* access =
      VorxCreateBlockAccessFromImage(L"own.iso", VORX_BLOCKS_READ_ONLY);
  Held<IVorxMediumDriver> driver(
      VorxCreateFileSystemDriverFromBlockAccess(access, 0, VORX_DRIVER_COMBINE_VOLUMES, nullptr));
  Check(driver.get() != nullptr && driver->GetVolumeCount() > 0, "the image has a volume");
  if (driver.get() == nullptr) return;
  // Held objects end in reverse order: the handle, the file, the root and the volume all go before
  // the driver that they came from.
  Held<IVorxFileSystemVolume> volume(driver->GetVolume(0));
  if (volume.get() == nullptr) return;
  Held<IVorxFileSystemEntry> root(volume->GetRootEntry());
  Held<IVorxFileSystemEntry> file(root.get() ? FindChild(root.get(), L"Fed.txt") : nullptr);
  Check(file.get() != nullptr && file->GetSize() == kContentSize, "the file has its size");
  if (file.get() == nullptr) return;
  IVorxFileSystemFileHandle* opened = nullptr;
  Check(file->OpenFile(&opened) == FSResult::Ok, "the file opens");
  Held<IVorxFileSystemFileHandle> handle(opened);
  if (opened == nullptr) return;
  // There is room for one byte more than the file should have, and the read asks for it: a file
  // that is too long would return 63 instead of 62.
  char bytes[sizeof kContent] = {};
  Check(handle->Read(bytes, sizeof bytes) == kContentSize, "the file reads whole");
  bool same = true;
  for (uint32_t i = 0; i < kContentSize; ++i) same = same && bytes[i] == kContent[i];
  Check(same, "the file holds what the track fed");
}

// A folder of the application's own, which no driver knows.
class OwnFolder final : public IVorxFSExtWrite {
 public:
  // It reports the same type as a driver's own folder, so the type alone does not show that it is
  // foreign.
  VorxFSExtensionsType GetType() const override { return kType; }
  void* Destroy(uint32_t) override { return nullptr; }
  FSResult Rename(const VORX_WCHAR*) override { return FSResult::NotSupported; }
  FSResult Delete() override { return FSResult::NotSupported; }
  FSResult AcquireObject(IVorxFSFileResizer**) override { return FSResult::NotSupported; }
  FSResult OpenForWriting(IVorxFSFileWriter**) override { return FSResult::NotSupported; }
  FSResult CreateDirectoryEntry(const VORX_WCHAR*, IVorxFSEntryTemplate*,
                                IVorxFileSystemEntry**) override {
    return FSResult::NotSupported;
  }
  FSResult CreateFileEntry(const VORX_WCHAR*, IVorxFSEntryTemplate*,
                           IVorxFileSystemEntry**) override {
    return FSResult::NotSupported;
  }
};

void MoveAnEntry() {
  // Unlike in ReadBack, the image is opened for writing, and the move changes the file itself.
  IVorxFileSystemBlockAccess* access =
      VorxCreateBlockAccessFromImage(L"fat.img", VORX_BLOCKS_WRITE_TO_FILE);
  Held<IVorxMediumDriver> driver(
      VorxCreateFileSystemDriverFromBlockAccess(access, 0, 0, L"kelfatimport.dll"));
  Check(driver.get() != nullptr && driver->GetVolumeCount() > 0, "the FAT image has a volume");
  if (driver.get() == nullptr) return;
  Held<IVorxFileSystemVolume> volume(driver->GetVolume(0));
  if (volume.get() == nullptr) return;
  Held<IVorxFileSystemEntry> root(volume->GetRootEntry());
  if (root.get() == nullptr) return;
  Held<IVorxFileSystemEntry> a(FindChild(root.get(), L"A"));
  Held<IVorxFileSystemEntry> b(FindChild(root.get(), L"B"));
  Held<IVorxFileSystemEntry> f(a.get() ? FindChild(a.get(), L"F") : nullptr);
  auto* move = FindExtension<IVorxFSExtMove>(f.get());
  auto* into = FindExtension<IVorxFSExtWrite>(b.get());
  Check(move != nullptr && into != nullptr, "the FAT volume can be changed");
  if (move == nullptr || into == nullptr) return;

  OwnFolder own;
  // The refusal comes first, while the file is still in "A". It must leave the entry fit for the
  // real move that follows.
  Check(move->MoveTo(&own, L"G") == FSResult::NotSupported, "a folder of our own is refused");
  Check(move->MoveTo(into, L"G") == FSResult::Ok, "the file moves into the driver's folder");
}

bool Run() {
  VORX_SETTINGS settings = {};
  settings.vendor = L"Vorx";
  settings.product = L"Microsoft ABI caller";
  settings.idle.callback = GiveUpWaits;
  settings.dialog.callback = AnswerDefault;
  if (VorxInit(&settings, nullptr) != VORX_INIT_OK) return false;
  Check(BurnOwnTrack(), "the own track burns");
  ReadBack();
  MoveAnEntry();
  // By now the functions above have returned and their Held objects are destroyed, so whatever the
  // library still counts was really left behind.
  Check(VorxDone() == 0, "the library ends with nothing left over");
  return failures == 0;
}

}  // namespace

// With no runtime there is nothing to return to, so the process must end through ExitProcess, with
// 0 only if no check failed.
extern "C" void __cdecl Start() {
  const bool passed = Run();
  Say(passed ? "passed\n" : "FAILED\n");
  ExitProcess(passed ? 0 : 1);
}
