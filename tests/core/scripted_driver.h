/*
 * Implements the CDRDriver interface on public maps that a test fills in beforehand and reads
 * afterwards. Setting a property and locking the medium write to the same table that queries
 * answer from, so a change made by the tested code is visible to both. Calls that the tables do
 * not cover report NotImplemented, return null or do nothing. TrayDriver adds counters for
 * ejecting and loading.
 */
#pragma once

#include <map>

#include "contracts/drive/drive_driver.h"

namespace vorx::test {

// A driver that answers from tables, for drives that no simulation covers.
class ScriptedDriver : public CDRDriver {
 public:
  DriveError QueryProperty(DriveProperty property, int32_t* value) override {
    if (!values.contains(property)) return DriveError::UnknownProperty;
    const bool steps =
        property == DriveProperty::NextWriteSpeed || property == DriveProperty::NextReadSpeed;
    // For a step, the caller passes the current speed in and gets the next one back: 2400 with a
    // step of 898 becomes 1502. A null pointer only asks whether the property is known.
    if (value != nullptr) *value = steps ? *value - values[property] : values[property];
    return DriveError::Ok;
  }
  DriveError SetProperty(DriveProperty property, int32_t value) override {
    // Checked before the table changes, so a refused property keeps its old value. While refused
    // is empty, it equals no property.
    if (property == refused) return DriveError::Failed;
    values[property] = value;
    return DriveError::Ok;
  }
  std::optional<std::string> GetText(DriveProperty property) override {
    return texts.contains(property) ? std::optional(texts[property]) : std::nullopt;
  }
  // A property without a list gives an empty one, so the caller cannot tell the two apart.
  std::vector<int32_t> GetList(DriveProperty property) override { return lists[property]; }
  DriveError GetMediumTypes(MediumTypes& types) override { return types = media, DriveError::Ok; }
  DriveError TestUnitReady() override { return readiness; }
  // Goes through SetProperty so that refused applies here too and the tests find the state under
  // TrayLocked.
  DriveError LockMedium(bool lock) override { return SetProperty(DriveProperty::TrayLocked, lock); }

  DriveError GetLastError() override { return kNo; }
  DriveError GetPropertyPtr(DriveProperty, void**) override { return kNo; }
  DriveError SetPropertyPtr(DriveProperty, void*) override { return kNo; }
  DriveError WaitUnitReady(int32_t) override { return kNo; }
  DriveError SetTimeout(int32_t) override { return kNo; }
  DriveError Eject(bool) override { return kNo; }
  DriveError Load(bool) override { return kNo; }
  DriveError Reset() override { return kNo; }
  DriveError GetCapacity(DiscCapacity&) override { return kNo; }
  DriveError GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t&) override { return kNo; }
  DriveError ReadDiscStatus(int32_t&) override { return kNo; }
  std::unique_ptr<CTrackInfo> GetDiscInfo(bool) override { return nullptr; }
  DriveError BeginSession(const SessionPlan&) override { return kNo; }
  DriveError BeginTrack(size_t, int32_t&) override { return kNo; }
  DriveError WriteSectors(const void*, int32_t, uint32_t) override { return kNo; }
  DriveError EndTrack() override { return kNo; }
  DriveError EndSession() override { return kNo; }
  void AbortSession() override {}

  // For the two "next speed" properties, the step.
  std::map<DriveProperty, int32_t> values;
  std::map<DriveProperty, std::string> texts;
  std::map<DriveProperty, std::vector<int32_t>> lists;
  std::optional<DriveProperty> refused;
  MediumTypes media;
  DriveError readiness = DriveError::Ok;

 private:
  static constexpr DriveError kNo = DriveError::NotImplemented;
};

// Counts what it is told to do with its tray.
class TrayDriver : public ScriptedDriver {
 public:
  DriveError Eject(bool) override { return ++ejects, DriveError::Ok; }
  DriveError Load(bool) override { return ++loads, DriveError::Ok; }
  int ejects = 0;
  int loads = 0;
};

}  // namespace vorx::test
