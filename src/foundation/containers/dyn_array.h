// The engine's own arrays: standard vectors whose operations refuse a bad index.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace vorx {

template <typename T>
class CDynArray : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  size_t GetSize() const { return this->size(); }
  void SetSize(size_t size) { this->resize(size); }  // new elements are zero
  T* GetData() { return this->data(); }

  void Add(T element) { this->push_back(std::move(element)); }
  // An index equal to the size appends.
  bool InsertAt(T element, size_t index) {
    if (index > GetSize()) return false;
    this->insert(this->begin() + index, std::move(element));
    return true;
  }
  bool RemoveAt(size_t index) {
    if (index >= GetSize()) return false;
    this->erase(this->begin() + index);
    return true;
  }
  void RemoveAll() { this->clear(); }

  // Searches from `start` to the end and, with `wrap_around`, also what lies before `start`.
  bool Contains(const T& value, size_t start = 0, bool wrap_around = false) const {
    const auto from = this->begin() + (wrap_around ? 0 : std::min(start, GetSize()));
    return std::find(from, this->end(), value) != this->end();
  }
};

template <typename T>
class CSortableDynArray : public CDynArray<T> {
 public:
  using CDynArray<T>::CDynArray;

  void Sort() { std::sort(this->begin(), this->end()); }
};

template <typename T>
using CCopyDynArray = CDynArray<T>;

// Owns its elements, and deletes one that it is given but refuses.
template <typename T>
class CPtrDynArray : public CDynArray<std::unique_ptr<T>> {
 public:
  bool AddOwned(std::unique_ptr<T> element, bool allow_null = false) {
    return InsertAtOwned(std::move(element), this->GetSize(), allow_null);
  }
  bool InsertAtOwned(std::unique_ptr<T> element, size_t index, bool allow_null = false) {
    return (element || allow_null) && this->InsertAt(std::move(element), index);
  }

  bool RemoveAtAndDelete(size_t index) { return this->RemoveAt(index); }
};

}  // namespace vorx
