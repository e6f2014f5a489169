// The transfer engine, which moves a generator's tracks to the recorders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "contracts/drive/drive_driver.h"
#include "foundation/files/pfile.h"

namespace vorx {

class CAbstractGenerator;
class CCompilation;
class CProgress;

// The plain and the special recording modes. Ids above 0 are disc-at-once.
enum class WriteMode : int32_t {
  TrackAtOnce = 0,
  DiscAtOnce = 1,
  MountRainier = 4,
  FixedPackets = 5,
  UltraRaw96 = 0x20,
  CueSheet = 0x40,
  AudioMaster = 0x80,
  AudioMasterQuality = 0x81,
};

// The burn may change these while the transfer lives; each pass reads them anew.
struct CTransferSettings {
  std::vector<CDRDriver*> recorders;
  WriteMode write_mode = WriteMode::TrackAtOnce;
  bool close_disc = true;
  int32_t speed = 1;                // KB/s
  uint32_t buffer_size = 0x400000;  // the most bytes that reading may be ahead of writing
  uint32_t chunk_size = 0x100000;   // the most bytes in one write to a recorder
  bool smart_scan = false;
  PFile* cache_file = nullptr;
  uint64_t cache_limit = 0;       // bytes
  CProgress* progress = nullptr;  // gets Update() while a pass runs
};

enum class TransferPass : int32_t { Cache = 1, Write = 2, Simulate = 3, SpeedTest = 4, Verify = 5 };

struct WriteSizes {
  uint64_t blocks = 0;          // with the pause before each track
  uint64_t bytes = 0;           // of the tracks' data
  uint32_t session_blocks = 0;  // from the session's start to where a virtual session could follow
};

// Called from the thread that runs the burn, which also reads the tracks and gets all progress
// calls. An operation that answers false has added an entry to its error list, unless the burn was
// aborted. `recorder` is an index into the settings' recorders.
class CAbstractTransfer {
 public:
  virtual ~CAbstractTransfer() = default;

  // Initialises and begins the generator. The three stay valid until Finish().
  virtual bool Connect(CAbstractGenerator& generator, CCompilation& compilation,
                       CProgress& progress) = 0;

  virtual bool AllowsMultiSessionDAO() = 0;
  virtual bool CanWriteMultiSessionDAO() = 0;
  virtual bool CanWriteDAO() = 0;
  virtual void CommitWriteModes() {}
  // Checks that the tracks can be written.
  virtual bool Prepare() = 0;

  virtual TRACKMODE GetTrackMode(size_t recorder) = 0;  // of the first track
  // True when the next writable address is to be asked for writing disc-at-once.
  virtual bool UsesAddressMethod2(size_t recorder) = 0;
  // Reads where that recorder's disc goes on, and has the tracks made for it.
  virtual bool PrepareRecorder(size_t recorder) = 0;
  virtual WriteSizes GetWriteSizes(size_t recorder) = 0;
  virtual void OnDiscsReady() {}
  // Called after the recorder has left the settings.
  virtual void RemoveRecorder(size_t recorder) = 0;

  // Before the passes of each copy.
  virtual bool Start() = 0;
  virtual bool Run(TransferPass pass) = 0;
  // Of the last speed test, in 2048-byte blocks a second.
  virtual int32_t GetSourceRate() = 0;
  // True when the last verification succeeded, but only by reading some blocks twice.
  virtual bool HasVerifyNotice() = 0;
  virtual void EndProgress() = 0;

  // Ends the generator and drops every reference that Connect() gave. Connect() may follow.
  virtual void Finish() = 0;
  virtual void Close() = 0;
};

inline constexpr uint32_t kTransferVersion = 0x30000;

// Null for another version. The settings outlive the transfer.
std::unique_ptr<CAbstractTransfer> OpenTransfer(CTransferSettings& settings, uint32_t version);

}  // namespace vorx
