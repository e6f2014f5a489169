// The driver of every drive that speaks MMC-3 or later.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "contracts/drive/drive_driver.h"
#include "contracts/progress.h"
#include "modules/mmc/abilities.h"
#include "modules/mmc/medium/audio_order.h"
#include "modules/mmc/recording/packet_writer.h"
#include "modules/mmc/recording/session_writer.h"
#include "support/scsi/drive_lock_file.h"

namespace vorx::mmc {

// Operations run one at a time. Only TestUnitReady() and the drive's names and address never wait
// for another, so that polling goes on during a long erase.
//
// While another process holds the drive's lock, the drive is not ready (DriveInUse), and nothing
// that would change it or its disc is sent.
class MmcDriver final : public CDRDriver {
 public:
  // For "CdRom<number>". Throws Failure when it does not answer.
  explicit MmcDriver(int number);
  ~MmcDriver() override;

  void ReportError(std::u16string_view source, int32_t line, DriveError error) override;
  DriveError GetLastError() override;

  // properties.cpp
  DriveError QueryProperty(DriveProperty property, int32_t* value) override;
  DriveError SetProperty(DriveProperty property, int32_t value) override;
  DriveError GetPropertyPtr(DriveProperty property, void** value) override;
  DriveError SetPropertyPtr(DriveProperty property, void* value) override;
  std::optional<std::string> GetText(DriveProperty property) override;
  std::vector<int32_t> GetList(DriveProperty property) override;
  InterfaceKind GetInterfaceKind() override { return abilities_.bus; }

  // mmc_driver.cpp
  DriveError TestUnitReady() override;
  DriveError WaitUnitReady(int32_t timeout) override;
  DriveError SetTimeout(int32_t timeout) override;
  DriveError Eject(bool immediate) override;
  DriveError Load(bool immediate) override;
  DriveError LockMedium(bool prevent_removal) override;
  DriveError Reset() override;

  // reading.cpp
  DriveError GetMediumTypes(MediumTypes& types) override;
  DriveError GetCapacity(DiscCapacity& capacity) override;
  DriveError GetNextWritableAddress(TRACKMODE mode, AddressMethod method, int32_t& block) override;
  DriveError ReadDiscStatus(int32_t& used_blocks) override;
  std::unique_ptr<CTrackInfo> GetDiscInfo(bool reread) override;
  std::optional<bool> IsDiscErasable() override;
  DriveError GetRewritableInfo(RewritableInfo& info) override;
  bool NeedsPseudoOverwrite() override;
  DriveError GetCurrentProfile(Profile& profile) override;
  DriveError GetFeature(Feature feature, std::optional<FeatureDescriptor>& descriptor) override;
  DriveError ReadDiscInformation(DiscInformation& information) override;
  DriveError ReadTrackInformation(uint32_t number, TrackAddressing addressing,
                                  TrackInformation& information) override;
  DriveError ReadToc(TocFormat format, uint8_t track_or_session, bool msf, Toc& toc) override;
  DriveError ReadFullToc(FullToc& toc) override;
  DriveError ReadATIP(Atip& atip) override;
  DriveError ReadLeadInStart(std::array<uint8_t, 4>& time) override;
  DriveError ReadDiscStructure(const DiscStructureRequest& request,
                               DiscStructureAnswer& answer) override;
  DriveError SelectReadMode(TRACKMODE mode) override;
  DriveError LeaveReadMode() override;
  DriveError SetReadSpeed(int32_t speed) override;
  DriveError ReadSectors(void* buffer, int32_t block, uint32_t count) override;
  DriveError ReadSectorsAlt(void* buffer, int32_t block, uint32_t count) override;
  DriveError ReadCd(void* buffer, int32_t block, uint32_t count, SubChannelMode mode) override;
  DriveError ReadCdText(std::vector<uint8_t>& packs) override;
  DriveError ReadIsrc(int32_t track_number, std::string& isrc) override;
  DriveError ReadMcn(std::string& mcn) override;

  // writing.cpp
  DriveError BeginSession(const SessionPlan& plan) override;
  DriveError BeginTrack(size_t index, int32_t& first_block) override;
  DriveError WriteSectors(const void* data, int32_t block, uint32_t count) override;
  DriveError EndTrack() override;
  DriveError EndSession() override;
  void AbortSession() override;
  DriveError BeginRecording(uint32_t unit_blocks) override;
  DriveError EndRecording() override;
  DriveError ReserveTrackAt(int32_t block) override;
  DriveError CloseTrackOrSession(CloseFunction function, uint32_t track_number) override;
  DriveError Erase(EraseMode mode, int32_t speed) override;
  int32_t GetEraseSeconds(EraseMode mode, int32_t speed) override;
  DriveError RunFormatCommand(const FormatRequest& request) override;
  DriveError GetFormatState(FormatState& state) override;

 private:
  using Step = std::function<void()>;

  // Each runs a step and answers its failure. Catch() takes no lock; Run() also keeps the failure
  // as the last error; Change() also demands a drive that nobody else is recording with.
  Failure Catch(const Step& step);
  DriveError Remember(Failure failure);
  DriveError Run(const Step& step);
  DriveError Change(const Step& step);
  // For the steps during which the drive takes no other commands for minutes.
  DriveError Occupy(const Step& step);
  void RequireNotHeld();
  void Idle();

  void OpenTray(bool immediate);
  void Claim(DriveProperty reason, bool claim);
  DriveError Read(void* buffer, int32_t block, uint32_t count, bool as_cd);
  // True when it recorded what a program that died left in the cache.
  bool FlushAbandonedCache();
  SessionRecorder& Session();
  void DropSession();
  void EndPackets();
  void FlushPackets();
  void ReserveTrack(int32_t blocks);
  RecordingOptions Options() const;

  std::optional<int32_t> FixedProperty(DriveProperty property) const;
  std::optional<int32_t> AbilityProperty(DriveProperty property);
  std::optional<int32_t> SpeedProperty(DriveProperty property, int32_t given);
  std::optional<int32_t> MediumProperty(DriveProperty property);
  std::optional<int32_t> AudioProperty(DriveProperty property);
  // Whether audio comes most significant byte first; false when that cannot be learnt.
  bool ReadsAudioSwapped();
  int32_t Setting(DriveProperty property) const { return settings_.at(property); }
  // Each thread has its own, so that one that lists the drives does not mislead one that burns.
  DISC_MEDIA_TYPE Filter();
  void SetFilter(DISC_MEDIA_TYPE media);
  // The media that a question is about: the disc in the drive when the filter lets it through,
  // else all that it lets through of `possible`.
  DISC_MEDIA_TYPE Subject(DISC_MEDIA_TYPE possible);
  // The media for which the drive's speeds hold; fails when the question is about others.
  DISC_MEDIA_TYPE SpeedSubject();
  static std::map<DriveProperty, int32_t> DefaultSettings();

  std::mutex notes_mutex_;  // guards the next four, and is never held during a command
  Failure last_failure_{DriveError::Ok};
  CProgress* progress_ = nullptr;
  std::thread::id progress_thread_;
  std::map<std::thread::id, DISC_MEDIA_TYPE> filters_;  // of those that are not ALL

  const int number_;
  Device device_;
  const Abilities abilities_;
  const std::unique_ptr<DriveLockFile> lock_file_;
  std::atomic<bool> present_ = true;
  std::atomic<bool> busy_ = false;  // the setting, for watchers who cannot wait for a long command
  // Only kept. It is set under the drive list's lock, which an idle callback takes after `mutex_`.
  std::atomic<int32_t> check_supported_media_ = 1;
  std::atomic<bool> in_session_ = false;
  std::atomic<bool> occupied_ = false;

  std::recursive_mutex mutex_;  // guards the rest; the progress object may call back
  std::map<DriveProperty, int32_t> settings_ = DefaultSettings();
  int32_t virtual_start_ = 0;
  bool tray_locked_ = false;
  TRACKMODE read_mode_ = TRM_DATA_MODE1;
  AudioOrder audio_order_;
  std::unique_ptr<SessionRecorder> session_;
  std::optional<PacketWriter> packets_;
};

}  // namespace vorx::mmc
