#pragma once

#include <cassert>
#include <initializer_list>
#include <vector>

namespace veka {

// The built-in tables are counted from 1; this keeps every index as the tables give it.
template <typename T>
class OneBasedList {
 public:
  OneBasedList() = default;
  OneBasedList(std::initializer_list<T> items) : items_(items) {}

  const T& operator[](int index) const {
    assert(index >= 1 && index <= size());
    return items_[static_cast<std::size_t>(index - 1)];
  }
  T& operator[](int index) {
    assert(index >= 1 && index <= size());
    return items_[static_cast<std::size_t>(index - 1)];
  }
  int size() const { return static_cast<int>(items_.size()); }
  void push_back(T item) { items_.push_back(std::move(item)); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
};

}  // namespace veka
