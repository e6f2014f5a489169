#pragma once

#include <cstring>

#include "compilation/content/content_converter.h"
#include "compilation/data/track_conversion.h"

namespace vorx {

// A data compilation that the caller fills through the content interfaces. The compilation is the
// first base, so that it outlives the view of it.
class ContainedCompilation : public CompilationContainer {
 public:
  CAPIIsoCompilation& GetCompilation() override { return compilation_; }

 protected:
  ~ContainedCompilation() = default;

 private:
  CAPIIsoCompilation compilation_;
};

class CAPIFileSystemContainer final : public ContainedCompilation,
                                      public CCompilationContentConverter {
 public:
  CAPIFileSystemContainer() { AttachCompilation(GetCompilation()); }

  void* GetInterface(const char* name) override {
    if (name && std::strcmp(name, kName) == 0) return static_cast<CompilationContainer*>(this);
    return CCompilationContentConverter::GetInterface(name);
  }
};

}  // namespace vorx
