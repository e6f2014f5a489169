/*
 * Builds a map of paths and contents, and copies such a map into a compilation in memory or into a
 * folder on disk. A trailing slash alone tells a folder from a file.
 */
#include "tests/support/sample_tree.h"

namespace vorx::test {

// `longest_name` must be at least 4, since the ".txt" counts towards it.
FileMap SampleTree(size_t longest_name) {
  FileMap tree = {
      {"empty.txt", ""},
      {"empty folder/", ""},
      {"README", "no extension"},
      {"sizes/2047.bin", RandomBytes(2047, 1)},
      {"sizes/2048.bin", RandomBytes(2048, 2)},
      {"sizes/2049.bin", RandomBytes(2049, 3)},
      {"sizes/large.bin", RandomBytes(300'000, 4)},
      {"Größe/日本語 файл.tar.gz", "unicode"},
      {std::string(longest_name - 4, 'n') + ".txt", "long name"},
      {"1/2/3/4/5/6/7/8/9/10/11/12/deep.txt", "deep"},
  };
  for (int i = 0; i < 60; ++i) {
    const std::string number = std::to_string(i);
    tree["many/a name that only differs at its very end " + number + ".dat"] = number;
  }
  // Loops over a copy, because the body inserts into the tree. The path "1/2/deep.txt" adds "1/"
  // and "1/2/"; operator[] leaves entries that exist as they are.
  for (const auto& [path, content] : FileMap(tree)) {
    for (size_t at = path.find('/'); at != path.npos; at = path.find('/', at + 1)) {
      tree[path.substr(0, at + 1)];
    }
  }
  return tree;
}

void AddTree(MemoryCompilation& compilation, const FileMap& tree) {
  for (const auto& [path, content] : tree) {
    if (path.ends_with('/')) {
      compilation.AddFolder(path.substr(0, path.size() - 1));
    } else {
      compilation.AddFile(path, content);
    }
  }
}

void WriteTree(const TempFolder& temp, const std::string& folder, const FileMap& tree) {
  for (const auto& [path, content] : tree) {
    if (path.ends_with('/')) {
      temp.MakeFolder(folder + "/" + path);
    } else {
      temp.Write(folder + "/" + path, content);
    }
  }
}

}  // namespace vorx::test
