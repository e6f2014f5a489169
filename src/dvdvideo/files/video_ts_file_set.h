// The DVD-Video files of a compilation's VIDEO_TS folder, by role.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx {

class CBaseIsoItemInfo;
class ICodingPFileFactoryInterface;

// Made for one use, from any file of the folder. The items belong to the compilation, which must
// outlive the set and keep them in place.
class VideoTsFileSet {
 public:
  struct TitleSet {
    CBaseIsoItemInfo* ifo = nullptr;
    CBaseIsoItemInfo* menu_vob = nullptr;       // may be null
    std::vector<CBaseIsoItemInfo*> title_vobs;  // VTS_nn_1.VOB on
    CBaseIsoItemInfo* bup = nullptr;
  };

  explicit VideoTsFileSet(CBaseIsoItemInfo& item);

  // Whether the folder is called VIDEO_TS and holds VIDEO_TS.IFO, VIDEO_TS.BUP and a BUP for each
  // title set taken. Title sets are taken from VTS_01 on, up to the first IFO that is missing.
  bool IsValid() const { return valid_; }
  const std::vector<TitleSet>& title_sets() const { return title_sets_; }
  CBaseIsoItemInfo* video_manager_ifo() const { return ifo_; }
  CBaseIsoItemInfo* video_manager_bup() const { return bup_; }

  // The first title set whose title VOBs hold the item; menu VOBs, IFOs and BUPs are not looked at.
  const TitleSet* FindTitleSet(const CBaseIsoItemInfo& item) const;
  // The block at which the compilation places the first title VOB; all ones without one.
  static uint32_t GetTitleVobsStart(const TitleSet& set);
  // The title VOBs read back to back; null when there is none or one cannot be opened.
  static std::unique_ptr<PFile> OpenTitleVobs(const TitleSet& set);
  // Sets the factory on the video manager's files, and on each title set's IFO, BUP and title
  // VOBs (not its menu VOB). Stops at the first item that refuses it, title VOBs aside.
  bool SetPFileFactoryOnAll(ICodingPFileFactoryInterface* factory) const;

 private:
  bool Build(CBaseIsoItemInfo& item);

  CBaseIsoItemInfo* ifo_ = nullptr;
  CBaseIsoItemInfo* vob_ = nullptr;
  CBaseIsoItemInfo* bup_ = nullptr;
  std::vector<TitleSet> title_sets_;
  bool valid_ = false;
};

}  // namespace vorx
