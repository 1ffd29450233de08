#include "utils/unicode/punycode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelvo_project_detector::utils::unicode {
namespace {

constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 0x80;
constexpr std::uint64_t kMaxInt = 0x7FFFFFFF;

std::uint32_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return static_cast<std::uint32_t>(k + (kBase - kTMin + 1) * delta / (delta + kSkew));
}

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  return k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
}

int digit_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 26;
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  return -1;
}

char digit_char(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); }

// Counts of occupied slots over [0, size), with the k-th free or the occupied-before queries
// that place Punycode insertions without moving text.
class SlotTree {
 public:
  explicit SlotTree(std::size_t size) : tree_(size + 1, 0) {}

  void add(std::size_t slot, int delta) {
    for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }

  /// Sum over the slots before `slot`.
  std::int64_t before(std::size_t slot) const {
    std::int64_t sum = 0;
    for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

  /// The smallest slot whose prefix sum, inclusive, reaches `rank` (1-based).
  std::size_t find(std::int64_t rank) const {
    std::size_t position = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (position + step < tree_.size() && tree_[position + step] < rank) {
        position += step;
        rank -= tree_[position];
      }
    }
    return position;  // slot index (tree index position + 1, minus one)
  }

 private:
  std::vector<std::int64_t> tree_;
};

}  // namespace

bool decode_punycode(std::u32string_view encoded, std::u32string& out) {
  const std::size_t delimiter = encoded.rfind(U'-');
  const std::size_t basic = delimiter == std::u32string_view::npos ? 0 : delimiter;
  for (std::size_t i = 0; i < basic; ++i) {
    if (encoded[i] >= 0x80) return false;
  }
  // Each insertion is recorded as (code point, index in the text as it was then); the text is
  // laid out at the end.
  std::vector<std::pair<char32_t, std::uint32_t>> insertions;
  std::uint64_t n = kInitialN, i = 0;
  std::uint32_t bias = kInitialBias;
  std::uint64_t length = basic;
  // A delimiter with nothing before it is read as a digit (and fails).
  for (std::size_t in = basic > 0 ? basic + 1 : 0; in < encoded.size();) {
    const std::uint64_t old_i = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= encoded.size()) return false;
      const int digit = digit_value(encoded[in++]);
      if (digit < 0) return false;
      if (static_cast<std::uint64_t>(digit) > (kMaxInt - i) / w) return false;
      i += static_cast<std::uint64_t>(digit) * w;
      const std::uint32_t t = threshold(k, bias);
      if (static_cast<std::uint32_t>(digit) < t) break;
      if (w > kMaxInt / (kBase - t)) return false;
      w *= kBase - t;
    }
    bias = adapt(i - old_i, length + 1, old_i == 0);
    if (i / (length + 1) > kMaxInt - n) return false;
    n += i / (length + 1);
    i %= length + 1;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return false;
    insertions.emplace_back(static_cast<char32_t>(n), static_cast<std::uint32_t>(i));
    ++i;
    ++length;
  }

  const std::size_t start = out.size();
  out.resize(start + length);
  char32_t* text = out.data() + start;
  // Later insertions shift earlier ones right: going backwards, each takes the free slot of its
  // rank, and the basic code points fill the slots left over, in order.
  SlotTree free_slots(length);
  for (std::size_t slot = 0; slot < length; ++slot) free_slots.add(slot, 1);
  for (std::size_t k = insertions.size(); k-- > 0;) {
    const std::size_t slot = free_slots.find(static_cast<std::int64_t>(insertions[k].second) + 1);
    text[slot] = insertions[k].first;
    free_slots.add(slot, -1);
  }
  for (std::size_t slot = 0, b = 0; b < basic; ++b) {
    slot = free_slots.find(1);
    free_slots.add(slot, -1);
    text[slot] = encoded[b];
  }
  return true;
}

bool encode_punycode(std::u32string_view label, std::string& out) {
  std::uint64_t basic = 0;
  for (const char32_t cp : label) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      ++basic;
    }
  }
  if (basic > 0) out.push_back('-');
  // The others in the order the decoder inserts them: by code point, then by position.
  std::vector<std::uint32_t> order;
  for (std::size_t p = 0; p < label.size(); ++p) {
    if (label[p] >= 0x80) order.push_back(static_cast<std::uint32_t>(p));
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return label[a] < label[b]; });
  SlotTree placed(label.size());
  for (std::size_t p = 0; p < label.size(); ++p) {
    if (label[p] < 0x80) placed.add(p, 1);
  }
  std::uint64_t n = kInitialN, i = 0, length = basic;
  std::uint32_t bias = kInitialBias;
  for (const std::uint32_t p : order) {
    // The decoder's state must go from (n, i) to (label[p], index), where index counts the code
    // points already placed before p.
    const std::uint64_t index = static_cast<std::uint64_t>(placed.before(p));
    const std::uint64_t delta = (label[p] - n) * (length + 1) + index - i;
    if (delta > kMaxInt) return false;
    std::uint64_t q = delta;
    for (std::uint32_t k = kBase;; k += kBase) {
      const std::uint32_t t = threshold(k, bias);
      if (q < t) break;
      out.push_back(digit_char(static_cast<std::uint32_t>(t + (q - t) % (kBase - t))));
      q = (q - t) / (kBase - t);
    }
    out.push_back(digit_char(static_cast<std::uint32_t>(q)));
    bias = adapt(delta, length + 1, length == basic);
    placed.add(p, 1);
    ++length;
    n = label[p];
    i = index + 1;
  }
  return true;
}

}  // namespace zelvo_project_detector::utils::unicode
