// The driver's operations that record, erase and format.
#include "modules/mmc/mmc_driver.h"
#include "modules/mmc/recording/cd_at_once_writer.h"
#include "modules/mmc/recording/closing.h"
#include "modules/mmc/recording/preparing.h"

namespace vorx::mmc {

// Takes a snapshot of the settings: a writer keeps or uses the copy it was given, so a property
// set later counts from the next operation on. A positive LayerBreak wins over VideoLayerBreak,
// and underrun protection needs both the drive's ability and the setting.
RecordingOptions MmcDriver::Options() const {
  using enum DriveProperty;
  constexpr int32_t kDefectManagementOff = 2;
  return {.speed = Setting(SelectedWriteSpeed),
          .underrun_protection = abilities_.underrun_protection && Setting(UnderrunProtection),
          .pad_to_30mm = Setting(Dvd30mm) != 0,
          .streaming = Setting(StreamRecording) != 0,
          .without_spares =
              !Setting(SpareAreas) || Setting(DefectManagementRequest) == kDefectManagementOff,
          .layer_break = Setting(LayerBreak) > 0 ? Setting(LayerBreak) : Setting(VideoLayerBreak),
          .virtual_start = virtual_start_};
}

SessionRecorder& MmcDriver::Session() {
  Require(session_ != nullptr, DriveError::InvalidParameter);
  return *session_;
}

// The writer is destroyed in any case, but its Abort sends commands and so runs only while
// present_ is set. No lock is taken here; AbortSession holds mutex_ around the call.
void MmcDriver::DropSession() {
  if (session_ && present_) session_->Abort();
  session_.reset();
  in_session_ = false;
}

DriveError MmcDriver::BeginSession(const SessionPlan& plan) {
  return Occupy([&] {
    // Packet writing ends first, so that its data is out of the cache and the disc settled before
    // the session writer examines it.
    EndPackets();
    {
      const std::lock_guard lock(notes_mutex_);
      last_failure_ = {DriveError::Ok};
    }
    // The disc is asked only when the plan wants something other than track-at-once. A disc that
    // is not a CD gets the SessionWriter whatever the plan says.
    if (plan.cd_writing != CdWriting::TrackAtOnce && ReadMediumKind(device_).is_cd()) {
      session_ = std::make_unique<CdAtOnceWriter>(device_, plan, Options(), abilities_.cd_at_once);
    } else {
      session_ = std::make_unique<SessionWriter>(device_, plan, Options());
    }
    // Reached only when the writer's constructor has accepted plan and disc, as a refusal throws
    // past it.
    in_session_ = true;
  });
}

DriveError MmcDriver::BeginTrack(size_t index, int32_t& first_block) {
  return Run([&] { first_block = Session().BeginTrack(index); });
}

DriveError MmcDriver::WriteSectors(const void* data, int32_t block, uint32_t count) {
  return Run([&] {
    Require(data != nullptr, DriveError::InvalidParameter);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // An open packet writer takes precedence over a session. It accepts any block but only whole
    // units, while a SessionWriter insists on the next block in order.
    packets_ ? packets_->Write(bytes, block, count) : Session().Write(bytes, block, count);
  });
}

DriveError MmcDriver::EndTrack() {
  return Run([&] { Session().EndTrack(); });
}

DriveError MmcDriver::EndSession() {
  return Run([&] {
    // If Finish throws, the session stays in place, so that AbortSession can still clean up after
    // it.
    Session().Finish();
    session_.reset();
    in_session_ = false;
  });
}

void MmcDriver::AbortSession() {
  const std::lock_guard lock(mutex_);
  DropSession();
}

void MmcDriver::FlushPackets() {
  if (packets_) packets_->Flush();
}

void MmcDriver::EndPackets() {
  // Moving from an optional leaves it engaged, hence the reset. It comes before Finish, so a
  // failure there does not leave a writer behind to be finished again.
  if (auto packets = std::move(packets_); packets) {
    packets_.reset();
    packets->Finish();
  }
}

DriveError MmcDriver::BeginRecording(uint32_t unit_blocks) {
  return Occupy([&] {
    EndPackets();
    packets_.emplace(device_, unit_blocks, Options());
  });
}

DriveError MmcDriver::EndRecording() {
  return Run([&] { EndPackets(); });
}

void MmcDriver::ReserveTrack(int32_t blocks) {
  Require(blocks > 0, DriveError::InvalidParameter);
  FlushPackets();
  const Medium medium = ReadMedium(device_);
  Require(!medium.is_overwritable(), DriveError::MediumNotSupported);
  // These checks precede PrepareForPackets, which may blank a quickly erased DVD-RW: a request
  // that cannot fit fails with the disc unchanged.
  Require(medium.is_appendable() && blocks <= medium.last_track.free_blocks, DriveError::DiscFull);
  PrepareForPackets(device_, medium, Options());
  ReserveBlocks(device_, blocks);
}

DriveError MmcDriver::ReserveTrackAt(int32_t block) {
  return Change([&] {
    FlushPackets();
    ReserveAt(device_, block);
  });
}

DriveError MmcDriver::CloseTrackOrSession(CloseFunction function, uint32_t track_number) {
  return Occupy([&] {
    // Flushing, unlike EndPackets, keeps the packet writer, so packets can be written after the
    // close.
    FlushPackets();
    if (function != CloseFunction::Track) return CloseSession(device_, function, Options());
    Require(track_number <= UINT16_MAX, DriveError::InvalidParameter);
    if (ReadMediumKind(device_).recording == Recording::Overwrite) return;  // its track never ends
    const TrackState track = mmc::ReadTrackInformation(device_, track_number);
    // A track that is already closed, or invisible, counts as success and gets no command.
    if (track.is_open() && !track.is_invisible())
      Close(device_, CloseOperation::Track, track_number);
  });
}

DriveError MmcDriver::Erase(EraseMode mode, int32_t speed) {
  return Occupy([&] {
    Require(mode == EraseMode::Full || mode == EraseMode::Quick, DriveError::InvalidParameter);
    EndPackets();
    RecordingOptions options = Options();
    options.speed = speed;
    // Reset before the erase, so even if that fails, the next session on an overwritable disc
    // begins at block 0.
    virtual_start_ = 0;
    EraseDisc(device_, mode, options);
  });
}

int32_t MmcDriver::GetEraseSeconds(EraseMode mode, int32_t speed) {
  // The error code is dropped, so a failed estimate shows only as -1.
  int32_t seconds = -1;
  Run([&] { seconds = EstimateEraseSeconds(device_, mode, speed); });
  return seconds;
}

DriveError MmcDriver::RunFormatCommand(const FormatRequest& request) {
  return Occupy([&] {
    FlushPackets();
    FormatDisc(device_, request);
  });
}

DriveError MmcDriver::GetFormatState(FormatState& state) {
  return Run([&] { state = ReadFormatState(device_); });
}

}  // namespace vorx::mmc
