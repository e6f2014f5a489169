// What the burn engine knows of a compilation of any kind. The defaults are relied on.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "contracts/compilation/item.h"
#include "contracts/compilation/write_proposal.h"
#include "contracts/drive/track_info.h"
#include "vorx/file_system.h"

namespace vorx {

class CCopyDescription;
class CDRDriver;
class CISO9660Compilation;
class CProgress;
struct CTransferSettings;

enum class MultisessionType : int32_t { Start = 0, Continue = 1, None = 2 };

enum class CloseMode : int32_t { DiscAtOnceOnly = 0, Any = 3, CannotBurn = 4 };

// Who verifies a written disc.
enum class DiscCheckMode : int32_t {
  None = 0,
  ByCompilation = 1,
  ByTransfer = 2,
  ByTransferRaw = 3
};

// A date and time that a generator module keeps with the compilation, and two options beside it.
// The compilation stores the record as it is given; only the two flags have a meaning here.
struct CompilationDateRecord {
  uint8_t byte_option = 0;     // GetByteOption()
  uint8_t uses_text_pair = 0;  // GetConditionalText() answers the text pair's folder
  std::array<uint8_t, 14> date_time{};

  bool operator==(const CompilationDateRecord&) const = default;
};
static_assert(sizeof(CompilationDateRecord) == 16);

// Room for a generator module's own record of the volume; the compilation neither fills nor
// reads it.
struct CompilationVolumeRecord {
  std::array<uint8_t, 64> bytes{};
};

// What a generator module might make of the text pair. No module makes them yet.
class TextPairObject;

// The drivers of a burn's recorders, in their order.
using RecorderDrivers = std::span<CDRDriver* const>;

// Used from the thread that runs the burn. Its creator deletes it afterwards.
class CCompilation : public CItem {
 public:
  // Parts. Ask for the part and test the answer, not the kind.
  virtual CISO9660Compilation* GetIsoCompilation() { return nullptr; }
  virtual CCompilation* GetTrackCompilation() { return nullptr; }
  virtual bool GetMixedModeFlag() { return false; }
  // Of a disc copy: the source drive, and what the copy engine is told.
  virtual CDRDriver* GetSourceDisc() { return nullptr; }
  virtual CCopyDescription* GetCopyCompilation() { return nullptr; }

  // Media. Both setters answer the new mask.
  virtual DISC_MEDIA_TYPE GetMediumTypeMask() const { return media_; }
  // Allows the whole family of this medium.
  virtual DISC_MEDIA_TYPE SetMediumType(DISC_MEDIA_TYPE medium);
  // Allows those media of the mask that belong to its family.
  virtual DISC_MEDIA_TYPE SetMediumTypeMask(DISC_MEDIA_TYPE mask);

  // Layout.
  virtual std::optional<CWriteProposal> GetWriteProposal() { return std::nullopt; }
  virtual int32_t GetNumberOfSessions();
  virtual std::unique_ptr<CTrackInfo> CreateTrackInfo(bool /*with_lead_in*/) { return nullptr; }
  virtual DISC_TOC_TYPE GetSessionDiscType(int32_t /*session*/) { return DISC_TOC_TYPE::Unknown; }
  virtual bool IsFirstTrackData() { return true; }
  virtual bool IsUDFOnly() { return false; }
  // Its copies are the discs of one set, which differ from each other (see SelectCopy()).
  virtual bool IsBackup() { return false; }
  // From now on shows the copy with that index, from 0, as far as it has one.
  virtual void SelectCopy(int32_t /*copy*/) {}

  // How it is written.
  virtual bool GetFixationControl() { return false; }  // it decides whether the disc is closed
  virtual CloseMode GetCloseMode() { return CloseMode::Any; }
  virtual int32_t GetSessionCloseMode() { return 2; }
  // Also tells the wait for a disc to accept only an empty one.
  virtual bool IsIncrementalWrite() { return false; }
  bool RequiresEmptyDisc() { return IsIncrementalWrite(); }
  virtual bool GetForceIncrementalFlag() { return false; }
  virtual void SetForceIncrementalFlag(bool) {}
  virtual bool CanAppend() { return false; }
  virtual uint32_t GetExtraBufferSize() { return 0; }  // bytes, for writing disc-at-once
  virtual MultisessionType GetMultisessionType() { return MultisessionType::None; }
  virtual void SetMultisessionType(MultisessionType) {}
  // Carries the block where the next virtual session begins on an overwritable disc (the imported
  // session's next writable block, moved on while a session is written); 0 for none.
  virtual uint32_t GetAttachedValue() { return 0; }
  virtual void SetAttachedValue(uint32_t) {}

  // Values that generator modules give their meaning. Only the data compilations keep them.
  virtual void SetByteOption(bool) {}
  virtual bool GetByteOption() { return false; }
  virtual void GetDateTime(CompilationDateRecord&) {}
  virtual void SetDateTime(const CompilationDateRecord&) {}
  // Two passwords, kept for this compilation only. False when it keeps none.
  virtual bool SetText1(std::u16string_view) { return false; }
  virtual void GetText1(std::u16string&) {}
  virtual bool SetText2(std::u16string_view) { return false; }
  virtual void GetText2(std::u16string&) {}
  // Null for the two texts empties both.
  virtual void SetTextPair(const char16_t* /*first*/, const char16_t* /*second*/) {}
  // Both outputs are null afterwards unless it answers true with objects made from the pair.
  virtual bool MakeObjectsFromTextPair(TextPairObject*& first, TextPairObject*& second) {
    first = second = nullptr;
    return false;
  }
  // True when the text pair is in use; `folder` then holds the first text's folder.
  virtual bool GetConditionalText(std::u16string& /*folder*/) { return false; }
  virtual CompilationVolumeRecord* GetVolumeObject() { return nullptr; }

  // A burn, in its order.
  // Prepares the compilation (names its items, makes its boot image) and answers the file name of
  // the generator module that makes its tracks (see module_names.h); empty on failure. Either
  // argument may be null.
  virtual std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*);
  virtual bool BeginBurnSession(int /*real_recorders*/, int /*image_recorders*/, int /*copies*/) {
    return true;
  }
  virtual bool NeedsRecorderPreparation() { return false; }
  virtual bool PrepareRecorders(RecorderDrivers, CProgress*) { return true; }
  // True when PrepareRecorders() wrote the whole compilation itself, elsewhere than onto discs:
  // its false answer then ends the burn with success, and nothing is burned.
  virtual bool IsWrittenElsewhere() { return false; }
  // A disc is in the drive. True when the tracks must be prepared anew for it.
  virtual bool OnRecorderEvent(DISC_MEDIA_TYPE /*medium*/) { return false; }
  // True when preparing anew includes GetGeneratorLibraryName().
  virtual bool NeedsFullPreparation() { return false; }
  virtual void OnWritePassBegin() {}
  virtual void OnWritePassEnd(bool /*succeeded*/) {}
  virtual bool CanVerify() { return true; }
  virtual DiscCheckMode GetDiscCheckMode() { return DiscCheckMode::ByTransfer; }
  // The compilation's own verification.
  virtual bool CheckRecorderDiscs(RecorderDrivers, CProgress*) { return false; }
  virtual void EndBurnSession() {}
  // Undoes what GetGeneratorLibraryName() prepared.
  virtual void PrepareItems(bool /*written*/) {}
  virtual bool NotifyEndOfBurn() { return true; }

  // The extensions of an imported volume.
  virtual int32_t GetExtensionCount() { return 0; }
  virtual IVorxFileSystemVolumeExtension* GetExtension(int32_t) { return nullptr; }
  virtual IVorxFileSystemVolumeExtension* FindExtension(VorxFSExtensionsType) { return nullptr; }

 private:
  DISC_MEDIA_TYPE media_ = DISC_MEDIA_TYPE::CD;
};

}  // namespace vorx
