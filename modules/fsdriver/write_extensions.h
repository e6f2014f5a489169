// The extensions through which a caller changes a volume whose format has a writer.
#pragma once

#include "modules/fsdriver/node_tree.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {

void AddWriteExtensions(const std::shared_ptr<NodeTree>& tree, const NodeRef& node,
                        EntryExtensions* extensions);

VorxPtr<IVorxFileSystemVolumeExtension> MakeTemplateExtension();

}  // namespace vorx::fsdriver
