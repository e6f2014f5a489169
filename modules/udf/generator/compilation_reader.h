// Turns what a compilation says into what the writer needs. Everything throws MasteringError.
#pragma once

#include "contracts/compilation/data_compilation.h"
#include "modules/mastering/source_tree.h"
#include "modules/udf/writer/file_tree.h"
#include "modules/udf/writer/volume_options.h"

namespace vorx::udf {

VolumeOptions ReadOptions(CUDFCompilation& compilation);

// The nodes have the indexes of the sources, which must hold one tree only. The tree reads its
// nodes' names, times and runs from the sources when it is written, so the sources must outlive
// it.
FileTree ReadFileTree(const mastering::SourceTree& sources);
// Where the file's data lie by now. Placing the file changes the blocks, and nothing else.
DataRuns ReadRuns(const mastering::SourceNode& file);

// A small imported file may lie inside its old entry, where no new entry can point. This makes it
// one that the session writes again.
void TakeOutEmbeddedData(mastering::SourceNode& node);

}  // namespace vorx::udf
