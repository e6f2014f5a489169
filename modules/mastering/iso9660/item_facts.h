// What the writer asks of a compilation's items.
#pragma once

#include <string>

#include "formats/iso9660/rock_ridge.h"
#include "formats/iso9660/volume_descriptor.h"
#include "modules/mastering/source_tree.h"

namespace vorx::iso9660 {

// The bytes of the item's ISO 9660 or Joliet name.
std::string GetRecordedName(const mastering::SourceNode& node, HierarchyKind kind);

// UTF-8, or the very bytes of a POSIX name that is not. Always usable as one component of a path.
std::string GetRockRidgeName(const mastering::SourceNode& node);

// Everything but the name and what follows from the place in the hierarchy. An item without POSIX
// attributes is readable by everyone.
RockRidge GetRockRidgeValues(const mastering::SourceNode& node);
// The same into `values`, whose texts' storage serves again, with the name that GetRockRidgeName()
// answers when `with_name`.
void FillRockRidgeValues(const mastering::SourceNode& node, bool with_name, RockRidge& values);

CPortableTime GetRecordedTime(const mastering::SourceNode& node);

std::string GetXaField(const mastering::SourceNode& node);

// Asks the item what writing its record asks first, so that the writing finds it in the cache.
void BringToCache(const mastering::SourceNode& node);

}  // namespace vorx::iso9660
