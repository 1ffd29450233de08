#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace zelvo_project_detector::binding {

/// A hash map from object addresses to small values, with open addressing: no allocation per
/// entry, which matters because every object handed to JavaScript is entered and later removed.
template <class Value>
class PointerTable {
 public:
  /// The value of `key`, or nullptr.
  Value* find(const void* key) {
    if (size_ == 0) return nullptr;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (slots_[i].key == nullptr) return nullptr;
    }
  }

  /// The value of `key`, made default when it was missing; `*inserted` tells which.
  Value& insert(const void* key, bool* inserted) {
    if ((size_ + 1) * 4 > capacity_ * 3) grow();
    std::size_t i = slot_of(key);
    for (; slots_[i].key != nullptr; i = (i + 1) & mask_) {
      if (slots_[i].key == key) {
        *inserted = false;
        return slots_[i].value;
      }
    }
    slots_[i].key = key;
    slots_[i].value = Value();
    ++size_;
    *inserted = true;
    return slots_[i].value;
  }

  /// Removes `key`, shifting later entries of its run back so that no tombstone is left.
  void erase(const void* key) {
    if (size_ == 0) return;
    std::size_t i = slot_of(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == nullptr) return;
      i = (i + 1) & mask_;
    }
    for (std::size_t j = (i + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
      const std::size_t home = slot_of(slots_[j].key);
      // Move j into the hole at i when its home slot does not lie in (i, j].
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = std::move(slots_[j]);
        i = j;
      }
    }
    slots_[i].key = nullptr;
    slots_[i].value = Value();
    --size_;
  }

  /// Calls `visit(key, value)` for every entry.
  template <class Visit>
  void for_each(Visit&& visit) {
    for (std::size_t i = 0; i < capacity_; ++i) {
      if (slots_[i].key != nullptr) visit(slots_[i].key, slots_[i].value);
    }
  }

  std::size_t size() const { return size_; }

 private:
  struct Slot {
    const void* key = nullptr;
    Value value{};
  };

  std::size_t slot_of(const void* key) const {
    // Addresses are aligned: mix the bits so that neighbours spread over the table.
    auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & mask_;
  }

  void grow() {
    const std::size_t old_capacity = capacity_;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    capacity_ = old_capacity == 0 ? 64 : old_capacity * 2;
    mask_ = capacity_ - 1;
    slots_.reset(new Slot[capacity_]);
    size_ = 0;
    for (std::size_t i = 0; i < old_capacity; ++i) {
      if (old[i].key == nullptr) continue;
      bool inserted;
      insert(old[i].key, &inserted) = std::move(old[i].value);
    }
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t capacity_ = 0;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zelvo_project_detector::binding
