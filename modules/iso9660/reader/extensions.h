// What the driver tells of entries and volumes beyond names, sizes and times.
#pragma once

#include "modules/iso9660/reader/directory_reader.h"
#include "vorx/helpers.h"

namespace vorx::iso9660 {

// The record's fields, its identifier, its Rock Ridge attributes if it has any, and the extents of
// a file that is not in one piece, so that a later session can point at them.
fsdriver::EntryExtensions MakeEntryExtensions(const IsoNode& node, const DirectoryReader& reader);

VorxPtr<IVorxFileSystemVolumeExtension> MakeDescriptorExtension(const VolumeDescriptor& descriptor);

std::u16string TextOf(const VolumeDescriptor& descriptor, VolumeDescriptor::Text which);

}  // namespace vorx::iso9660
