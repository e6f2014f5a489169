// A recorder's own driver, with some answers changed: for what no simulated drive does.
#pragma once

#include <map>
#include <set>
#include <utility>

#include "contracts/drive/drive_driver.h"
#include "support/errors/error_list.h"

namespace vorx::test {

// Passes each call on to own_, with five of them open to change through the public fields below; a
// test sets these before or between calls. With the fields at their defaults, the answers are
// own_'s. Only callers that go through this object see a change: when own_ calls one of its own
// methods, such as a property query inside its Load, it reaches its own version and gets its own
// value.
class RelayDriver : public CDRDriver {
 public:
  // The driver is borrowed, not owned, so it must outlive this object.
  explicit RelayDriver(CDRDriver& own) : own_(own) {}

  // A failure that a driver reports as real drivers do: with an entry on the error list.
  DriveError Fails(DriveError error) {
    // The list entry and the return value carry the same error, so code that checks the result and
    // code that reads the list agree on the failure. Nothing is passed to own_, whose state stays
    // as it was.
    ReportError(u"Relay", 1, error);
    return error;
  }

  // The order of the checks matters: a property in both refused and answers fails, and own_ is
  // asked only about a property in neither.
  DriveError QueryProperty(DriveProperty property, int32_t* value) override {
    // Unlike Fails, this adds no entry to the error list, and *value keeps what it held.
    if (refused.contains(property)) return DriveError::Failed;
    const auto answer = answers.find(property);
    if (answer == answers.end()) return own_.QueryProperty(property, value);
    // A null value is accepted for a changed answer: the result is still Ok and nothing is stored.
    if (value) *value = answer->second;
    return DriveError::Ok;
  }
  DriveError Load(bool immediate) override {
    // Counted before the answer is chosen, so failed loads count too: two calls with load_answer
    // set leave loads at 2 while own_ has loaded nothing.
    ++loads;
    return load_answer ? Fails(*load_answer) : own_.Load(immediate);
  }
  // With reset_answer set, the real reset does not take place, so own_ keeps the state it had
  // before the call.
  DriveError Reset() override { return reset_answer ? Fails(*reset_answer) : own_.Reset(); }
  DriveError GetNextWritableAddress(TRACKMODE mode, AddressMethod method,
                                    int32_t& address) override {
    // The exchange reads the flag and clears it in one step, so one setting fails exactly one
    // call. The next call goes to own_ again, which lets a test follow a caller that retries. The
    // failed call leaves address untouched.
    if (std::exchange(fail_next_address, false)) return Fails(DriveError::Failed);
    return own_.GetNextWritableAddress(mode, method, address);
  }
  std::unique_ptr<CTrackInfo> GetDiscInfo(bool reread) override {
    // Only the entry matters here, so the error that Fails returns is dropped and the caller still
    // gets own_'s information. A call with reread set adds no entry. The field is not cleared, so
    // each call without reread adds another one.
    if (disc_info_entry && !reread) Fails(*disc_info_entry);
    return own_.GetDiscInfo(reread);
  }

  // Failures made up by Fails are unknown to own_, so this does not return them; they are found in
  // the return value and on the error list.
  DriveError GetLastError() override { return own_.GetLastError(); }
  // A write goes to own_ even when answers holds the property, and a later QueryProperty still
  // returns the value from answers, not the one just set.
  DriveError SetProperty(DriveProperty property, int32_t value) override {
    return own_.SetProperty(property, value);
  }
  // The pointer, text and list forms do not look at answers or refused, which apply to
  // QueryProperty alone.
  DriveError GetPropertyPtr(DriveProperty property, void** value) override {
    return own_.GetPropertyPtr(property, value);
  }
  DriveError SetPropertyPtr(DriveProperty property, void* value) override {
    return own_.SetPropertyPtr(property, value);
  }
  std::optional<std::string> GetText(DriveProperty property) override {
    return own_.GetText(property);
  }
  std::vector<int32_t> GetList(DriveProperty property) override { return own_.GetList(property); }
  InterfaceKind GetInterfaceKind() override { return own_.GetInterfaceKind(); }
  // Readiness is what own_ finds, even after a Load that failed through load_answer.
  DriveError TestUnitReady() override { return own_.TestUnitReady(); }
  DriveError WaitUnitReady(int32_t timeout) override { return own_.WaitUnitReady(timeout); }
  DriveError SetTimeout(int32_t timeout) override { return own_.SetTimeout(timeout); }
  DriveError Eject(bool immediate) override { return own_.Eject(immediate); }
  DriveError LockMedium(bool prevent_removal) override { return own_.LockMedium(prevent_removal); }
  DriveError GetMediumTypes(MediumTypes& types) override { return own_.GetMediumTypes(types); }
  DriveError GetCapacity(DiscCapacity& capacity) override { return own_.GetCapacity(capacity); }
  DriveError ReadDiscStatus(int32_t& used_blocks) override {
    return own_.ReadDiscStatus(used_blocks);
  }
  std::optional<bool> IsDiscErasable() override { return own_.IsDiscErasable(); }
  DriveError GetRewritableInfo(RewritableInfo& info) override {
    return own_.GetRewritableInfo(info);
  }
  bool NeedsPseudoOverwrite() override { return own_.NeedsPseudoOverwrite(); }
  DriveError GetCurrentProfile(mmc::Profile& profile) override {
    return own_.GetCurrentProfile(profile);
  }
  DriveError GetFeature(mmc::Feature feature,
                        std::optional<mmc::FeatureDescriptor>& descriptor) override {
    return own_.GetFeature(feature, descriptor);
  }
  DriveError ReadDiscInformation(mmc::DiscInformation& information) override {
    return own_.ReadDiscInformation(information);
  }
  DriveError ReadTrackInformation(uint32_t number, TrackAddressing addressing,
                                  mmc::TrackInformation& information) override {
    return own_.ReadTrackInformation(number, addressing, information);
  }
  DriveError ReadToc(mmc::TocFormat format, uint8_t track_or_session, bool msf,
                     mmc::Toc& toc) override {
    return own_.ReadToc(format, track_or_session, msf, toc);
  }
  DriveError ReadFullToc(mmc::FullToc& toc) override { return own_.ReadFullToc(toc); }
  DriveError ReadATIP(mmc::Atip& atip) override { return own_.ReadATIP(atip); }
  DriveError ReadLeadInStart(std::array<uint8_t, 4>& start) override {
    return own_.ReadLeadInStart(start);
  }
  DriveError ReadDiscStructure(const DiscStructureRequest& request,
                               mmc::DiscStructureAnswer& answer) override {
    return own_.ReadDiscStructure(request, answer);
  }
  DriveError ReadCdText(std::vector<uint8_t>& packs) override { return own_.ReadCdText(packs); }
  DriveError ReadIsrc(int32_t track_number, std::string& isrc) override {
    return own_.ReadIsrc(track_number, isrc);
  }
  DriveError SelectReadMode(TRACKMODE mode) override { return own_.SelectReadMode(mode); }
  DriveError LeaveReadMode() override { return own_.LeaveReadMode(); }
  DriveError EnterReaderMode() override { return own_.EnterReaderMode(); }
  DriveError RestoreReaderMode(int32_t mode) override { return own_.RestoreReaderMode(mode); }
  DriveError SetReadSpeed(int32_t speed) override { return own_.SetReadSpeed(speed); }
  DriveError ReadSectors(void* buffer, int32_t block, uint32_t count) override {
    return own_.ReadSectors(buffer, block, count);
  }
  DriveError ReadSectorsAlt(void* buffer, int32_t block, uint32_t count) override {
    return own_.ReadSectorsAlt(buffer, block, count);
  }
  // The relay keeps no recording state of its own, so own_ sees the session, track and write calls
  // in the order in which the caller makes them.
  DriveError BeginRecording(uint32_t unit_blocks) override {
    return own_.BeginRecording(unit_blocks);
  }
  DriveError EndRecording() override { return own_.EndRecording(); }
  DriveError ReserveTrackAt(int32_t block) override { return own_.ReserveTrackAt(block); }
  DriveError CloseTrackOrSession(CloseFunction function, uint32_t track_number) override {
    return own_.CloseTrackOrSession(function, track_number);
  }
  DriveError Erase(EraseMode mode, int32_t speed) override { return own_.Erase(mode, speed); }
  int32_t GetEraseSeconds(EraseMode mode, int32_t speed) override {
    return own_.GetEraseSeconds(mode, speed);
  }
  DriveError RunFormatCommand(const FormatRequest& request) override {
    return own_.RunFormatCommand(request);
  }
  DriveError GetFormatState(FormatState& state) override { return own_.GetFormatState(state); }
  DriveError BeginSession(const SessionPlan& plan) override { return own_.BeginSession(plan); }
  DriveError BeginTrack(size_t index, int32_t& first_block) override {
    return own_.BeginTrack(index, first_block);
  }
  DriveError WriteSectors(const void* data, int32_t block, uint32_t count) override {
    return own_.WriteSectors(data, block, count);
  }
  DriveError EndTrack() override { return own_.EndTrack(); }
  DriveError EndSession() override { return own_.EndSession(); }
  void AbortSession() override { own_.AbortSession(); }
  int32_t GetCounter() override { return own_.GetCounter(); }
  // This leaves loads alone, which counts on its own and is not put back to 0 here.
  void ResetCounter() override { own_.ResetCounter(); }

  // An entry holds for each query until it is erased. A stored 0 is an answer like any other,
  // because the lookup tests for the key and not for the value.
  std::map<DriveProperty, int32_t> answers;
  std::set<DriveProperty> refused;  // queries that fail
  // While this holds a value, no Load reaches own_; empty it to let loads through again. The same
  // goes for reset_answer and Reset.
  std::optional<DriveError> load_answer;
  std::optional<DriveError> reset_answer;
  std::optional<DriveError> disc_info_entry;  // reported, though the information is read
  bool fail_next_address = false;
  int loads = 0;

 private:
  CDRDriver& own_;
};

}  // namespace vorx::test
