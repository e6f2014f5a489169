#include "burn/job/write_mode_decisions.h"

#include "burn/job/burn_log.h"
#include "burn/recorder_queries.h"
#include "core/devices/write_modes.h"
#include "platform/format.h"
#include "support/media_info.h"

namespace vorx {
namespace {

using enum WriteMode;

bool WritesAtOnceOnlyRaw(int32_t ultra_raw) { return ultra_raw == 1 || ultra_raw == 3; }
bool ClosesDataDiscs(int32_t dao_abilities) {
  return dao_abilities & dao_ability::kClosesDataDiscs;
}

class WriteModeDecisions {
 public:
  WriteModeDecisions(IBurnContext& context, BurnSettings& requested)
      : context_(context),
        requested_(requested),
        recorders_(context.GetRecorders()),
        selection_(*context.GetSelection()),
        generator_(*context.GetGenerator()),
        transfer_(*context.GetTransfer()) {}

  WriteMode Decide() {
    ChooseFirstMode();
    ConsiderPacketWriting();
    if (IsCd()) {
      PreferRawWriting();
      AvoidRawOnOpenDisc();
    }
    for (const auto& recorder : recorders_) SwitchRecorder(*recorder);
    selection_.write_mode = mode_;
    transfer_.CommitWriteModes();
    ConfigureGenerator();
    Require(transfer_.Prepare());
    return mode_;
  }

 private:
  bool IsCd() const {
    return HasAny(context_.GetCompilation().GetMediumTypeMask(), DISC_MEDIA_TYPE::CD);
  }
  bool ClosesEmptyDisc() const {
    return context_.GetSettings().close_disc && context_.GetCompilation().IsIncrementalWrite();
  }
  bool HasSeveralSessions() const { return generator_.GetSessionCount() > 1; }
  int CountRawOnly() const {
    return CountRecorders(recorders_, DriveProperty::UltraRaw96, WritesAtOnceOnlyRaw);
  }

  void ChooseFirstMode() {
    const bool at_once = ToNumber(requested_.write_mode) > 0;
    const WriteMode candidate = at_once ? requested_.write_mode : requested_.fallback_write_mode;
    const bool suits_all = recorders_.size() == 1 ||
                           GetSpecialWriteMode(candidate).Has(SpecialWriteMode::kSeveralRecorders);
    mode_ = suits_all ? candidate : at_once ? DiscAtOnce : TrackAtOnce;
  }

  void ConsiderPacketWriting() {
    using Kind = PacketWriteInfo::Kind;
    const std::optional<PacketWriteInfo> packets = generator_.GetPacketWriteInfo();
    if (packets && mode_ == DiscAtOnce && IsCd() && HasAny(packets->media, DISC_MEDIA_TYPE::CD) &&
        packets->kind != Kind::None) {
      mode_ = packets->kind == Kind::MountRainier ? MountRainier : FixedPackets;
    }
    ApplyLayerBreak(context_);
  }

  void PreferRawWriting() {
    if (mode_ != DiscAtOnce || !AllRecordersHave(recorders_, DriveProperty::UltraRaw96)) return;
    const auto is_set = [](int32_t blocks) { return blocks > 0; };
    if (ClosesEmptyDisc() && CountRecorders(recorders_, DriveProperty::ShortLeadOut, is_set) > 0) {
      LogDetail(u"Switch to preferred DAO/96 due to ShortLeadOut Option", 3570);
      mode_ = UltraRaw96;
    } else if (CountRawOnly() < std::ssize(recorders_) && HasSeveralSessions() &&
               CountRecorders(recorders_, DriveProperty::DaoAbilities, ClosesDataDiscs) > 0) {
      LogDetail(u"Switch multi-recording to preferred DAO/96", 3581);
      mode_ = UltraRaw96;
    }
  }

  void AvoidRawOnOpenDisc() {
    if (requested_.write_mode == TrackAtOnce || ClosesEmptyDisc()) return;
    const bool raw_only = CountRawOnly() > 0;
    if (raw_only ||
        (mode_ == DiscAtOnce && CountRecorders(recorders_, DriveProperty::RawWriting) > 0)) {
      LogDetail(u"CUE-Sheet mode is set active due to multisession / raw-writing conflict", 3593);
      SetOnAllRecorders(recorders_, DriveProperty::CueSheetMode, 1);
      mode_ = CueSheet;
    }
    if (!raw_only) return;
    LogDetail(u"TAO is set active due to multisession / raw-writing conflict", 3604);
    mode_ = TrackAtOnce;
    for (BurnSettings* settings : {&requested_, &context_.GetSettings()}) {
      settings->write_mode = settings->fallback_write_mode = TrackAtOnce;
    }
  }

  void SwitchRecorder(CRecorderStatus& recorder) {
    if (mode_ == UltraRaw96 && requested_.write_mode == DiscAtOnce && !selection_.close_disc) {
      LogDetail(u"Set \"close disc\" on raw-recording", 3617);
      selection_.close_disc = true;
    }
    const std::u16string name = GetSpecialWriteModeNameW(mode_);
    if (ApplySpecialWriteMode(&recorder.driver(), mode_, true) != DriveError::Ok &&
        !recorder.IsImageRecorder()) {
      const std::u16string text = u"Recorder cannot burn in " + name;
      if (recorders_.size() > 1) {
        LogShown(text, 3639, ErrorIcon::Hand, recorder.name);
        FailBurn();
      }
      LogDetail(text, 3642);
    }
    LogDetail(FormatStringW(u"Turn on %s, using %s media", name,
                            GetTypeNameOfMedium(context_.GetCompilation().GetMediumTypeMask())),
              3647);
  }

  void ConfigureGenerator() {
    const bool switched_back = selection_.write_mode != TrackAtOnce && HasSeveralSessions() &&
                               !transfer_.CanWriteMultiSessionDAO();
    if (switched_back) {
      LogDetail(u"Some recorder cannot write MultipleSessions in DAO - we switch back to TAO",
                3671);
    }
    const bool dao_possible = !switched_back && transfer_.CanWriteDAO();
    if (!dao_possible) selection_.write_mode = TrackAtOnce;
    if (selection_.write_mode != TrackAtOnce && IsCd() &&
        !(transfer_.AllowsMultiSessionDAO() && HasSeveralSessions())) {
      RespectRecordersThatClose();
    }
    if (HasSeveralSessions()) LeaveSingleSessionMode();
    if (!generator_.Configure(selection_.write_mode, !switched_back, dao_possible)) {
      throw BurnCDEx_t::GeneratorRefused;
    }
  }

  // Some cannot leave a disc open when they write it at once.
  void RespectRecordersThatClose() {
    const bool all_audio = IsAllAudio();
    const auto must_close = [all_audio](int32_t abilities) {
      return !(abilities & dao_ability::kLeaveOpen) || (!all_audio && ClosesDataDiscs(abilities));
    };
    if (CountRecorders(recorders_, DriveProperty::DaoAbilities, must_close) == 0) return;
    if (HasSeveralSessions()) {
      selection_.write_mode = TrackAtOnce;
    } else {
      selection_.close_disc = true;
    }
  }

  bool IsAllAudio() const {
    for (CTransferItem* item = generator_.GetFirstItem(); item; item = item->GetNextItem()) {
      TrackProperties track;
      if (item->GetTrackInfo(track) && GetTrackModeDataKind(track.mode) != TrackDataKind::Audio)
        return false;
    }
    return true;
  }

  void LeaveSingleSessionMode() {
    const WriteMode mode = requested_.write_mode != TrackAtOnce ? requested_.write_mode
                                                                : requested_.fallback_write_mode;
    if (GetSpecialWriteMode(mode).AllowsSeveralSessions()) return;
    requested_.write_mode = IsSpecialWriteModeDAO(mode) ? DiscAtOnce : TrackAtOnce;
  }

  IBurnContext& context_;
  BurnSettings& requested_;
  CRecArray& recorders_;
  CRecorderSelection& selection_;
  CAbstractGenerator& generator_;
  CAbstractTransfer& transfer_;
  WriteMode mode_ = TrackAtOnce;
};

}  // namespace

WriteMode DecideWriteMode(IBurnContext& context, BurnSettings& requested) {
  return WriteModeDecisions(context, requested).Decide();
}

void ApplyLayerBreak(IBurnContext& context) {
  const std::optional<PacketWriteInfo> packets = context.GetGenerator()->GetPacketWriteInfo();
  if (!packets || packets->layer_break == 0) return;
  SetOnAllRecorders(context.GetRecorders(), DriveProperty::LayerBreak, packets->layer_break);
}

}  // namespace vorx
