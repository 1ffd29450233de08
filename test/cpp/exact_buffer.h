#pragma once

// A copy of a test input in a heap buffer of exactly its size, so that sanitizers see any read
// past its end.
#include <cstring>
#include <memory>
#include <string_view>

namespace zpd_test {

class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view text)
      : size_(text.size()), bytes_(new char[text.empty() ? 1 : text.size()]) {
    if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
  }
  std::string_view view() const { return std::string_view(bytes_.get(), size_); }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

}  // namespace zpd_test
