// Descriptions of the disc in a drive, for support logs. Each appends to `text`, leaves out what
// the drive does not answer, and adds no error entry.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/drive/drive_driver.h"

namespace vorx {

// What the disc says of itself outside its user data: the three sections below, and on request the
// recording codes of its audio tracks.
void AppendDiscReport(std::u16string& text, CDRDriver& driver, bool with_isrc);

void AppendDiscStructures(std::u16string& text, CDRDriver& driver);  // DVD and Blu-ray
void AppendLeadInSubChannel(std::u16string& text, CDRDriver& driver);
void AppendAtip(std::u16string& text, CDRDriver& driver);

// The state of the disc, its sessions and its tracks. Nothing without a disc.
void AppendTrackSummary(std::u16string& text, const CTrackInfo* disc);

// The ISO 9660 volume descriptors of the track with that index.
void AppendVolumeDescriptors(std::u16string& text, CDRDriver& driver, int32_t track_index);

}  // namespace vorx
