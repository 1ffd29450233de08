#include "utils/qualifier/utils_impl.h"

#include <array>
#include <cstddef>
#include <optional>

#include "utils/qualifier/language_code.h"
#include "utils/qualifier/mobile_code_tables.h"
#include "utils/qualifier/region_code_table.h"
#include "utils/unicode/ascii.h"
#include "utils/unicode/properties.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::qualifier {
namespace {

constexpr std::array<std::string_view, 2> kOrientations = {"vertical", "horizontal"};
constexpr std::array<std::string_view, 6> kDeviceTypes = {"phone", "tablet",   "car",
                                                          "tv",    "wearable", "2in1"};
constexpr std::array<std::string_view, 2> kColorModes = {"dark", "light"};
constexpr std::array<std::string_view, 6> kScreenDensities = {"sdpi",  "mdpi",   "ldpi",
                                                              "xldpi", "xxldpi", "xxxldpi"};

constexpr std::size_t kLongestWord = 10;  // "horizontal"

// No character takes more than 4 bytes (and an ill-formed sequence becomes one U+FFFD per at
// most 3 bytes), so longer values have too many characters to match without being decoded.
constexpr std::size_t kLongestWordInput = kLongestWord * 4;
constexpr std::size_t kLongestLanguageCodeInput = 2 * 4;

using unicode::is_ascii;
using unicode::next_code_point;
using unicode::to_ascii_lower;
using unicode::to_ascii_upper;

// The first character of the full upper- or lower-case mapping of `c`: U+00DF ß upper-cases
// to "SS", so this gives S; U+0130 lower-cases to i plus U+0307, so i.
char32_t first_of_case_mapping(char32_t c, bool upper) {
  return (upper ? unicode::to_upper_full(c) : unicode::to_lower_full(c)).chars[0];
}

// A value lower-cased for comparison with the ASCII words; `fits` is false when the lower-case
// form is longer than any word or holds a non-ASCII character, so that it matches none.
struct LoweredWord {
  std::array<char, kLongestWord> text{};
  std::size_t size = 0;
  bool fits = false;

  std::string_view view() const { return {text.data(), size}; }
};

LoweredWord lower_for_words(std::string_view value) {
  LoweredWord word;
  if (value.size() > kLongestWordInput) return word;
  if (is_ascii(value)) {
    if (value.size() > kLongestWord) return word;
    for (char c : value) word.text[word.size++] = to_ascii_lower(c);
    word.fits = true;
    return word;
  }
  // Lower-casing never maps a character to nothing, so a value of more characters than the
  // longest word cannot become one.
  for (std::size_t i = 0; i < value.size();) {
    const unicode::CaseMapping lower = unicode::to_lower_full(next_code_point(value, &i));
    for (const char32_t c : lower.view()) {
      if (c >= 0x80 || word.size == kLongestWord) return word;
      word.text[word.size++] = static_cast<char>(c);
    }
  }
  word.fits = true;
  return word;
}

template <std::size_t N>
bool is_word(const LoweredWord& word, const std::array<std::string_view, N>& words) {
  if (!word.fits) return false;
  for (std::string_view candidate : words) {
    if (word.view() == candidate) return true;
  }
  return false;
}

bool is_ascii_letter(char32_t c) {
  return c < 0x80 && unicode::is_ascii_alpha(static_cast<char>(c));
}

// Reads `code` as `prefix` followed by an unsigned 32-bit decimal number, every occurrence of
// `prefix` removed first (left to right, without overlap): "mcc4mcc60" reads as 460. The number
// may carry one leading "+" and leading zeros; nothing else is allowed.
std::optional<std::uint32_t> read_code_number(std::string_view code, std::string_view prefix) {
  if (!code.starts_with(prefix)) return std::nullopt;
  std::uint64_t number = 0;
  std::size_t remainder_length = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < code.size();) {
    if (code.compare(i, prefix.size(), prefix) == 0) {
      i += prefix.size();
      continue;
    }
    const char c = code[i++];
    if (c == '+' && remainder_length == 0) {
      ++remainder_length;
      continue;
    }
    ++remainder_length;
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > UINT32_MAX) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

bool is_alphabetic(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size();) {
    if (!unicode::is_alphabetic(next_code_point(piece, &i))) return false;
  }
  return true;
}

// How far the trailing qualifiers have got; each may appear once, in this order.
enum Stage : int {
  kNothingYet = 0,
  kLocale = 1,
  kOrientation = 2,
  kDeviceType = 3,
  kColorMode = 4,
  kScreenDensity = 5,
};

class Analysis {
 public:
  explicit Analysis(std::string_view name) : name_(name) {}

  std::vector<Qualifier> run() {
    bool first = true;
    for (std::size_t start = 0; start <= name_.size();) {
      std::size_t end = name_.find('-', start);
      if (end == std::string_view::npos) end = name_.size();
      const std::string_view part = name_.substr(start, end - start);
      start = end + 1;
      if (part.empty()) continue;
      const bool ok = first ? first_part(part) : later_part(part);
      first = false;
      if (!ok) return {};
    }
    return std::move(records_);
  }

 private:
  bool first_part(std::string_view part) {
    if (part.find('_') == std::string_view::npos) {
      if (is_language_code(part)) return record(part, QualifierType::LanguageCode, kLocale);
      if (is_region_code(part)) return record(part, QualifierType::RegionCode, kLocale);
      return tail_token(part);
    }
    if (part.starts_with("mcc") && part.find("_mnc") != std::string_view::npos) {
      return network_group(part);
    }
    return locale_group(part);
  }

  bool later_part(std::string_view part) {
    if (part.find('_') == std::string_view::npos) return tail_token(part);
    if (stage_ > kLocale) return false;
    return locale_group(part);
  }

  // mcc<country>_mnc<network>, optionally followed by "_" and locale pieces.
  bool network_group(std::string_view part) {
    const std::size_t first_underscore = part.find('_');
    const std::string_view country = part.substr(0, first_underscore);
    const std::size_t network_start = first_underscore + 1;
    const std::size_t second_underscore = part.find('_', network_start);
    const std::string_view network = part.substr(network_start, second_underscore - network_start);

    const std::optional<std::uint32_t> mcc = read_code_number(country, "mcc");
    if (!mcc || !is_listed_mcc(*mcc)) return false;
    records_.push_back({std::string(country), QualifierType::MCC});
    if (!is_mnc_code(network, *mcc)) return false;
    records_.push_back({std::string(network), QualifierType::MNC});
    if (second_underscore != std::string_view::npos &&
        !locale_pieces(part.substr(second_underscore + 1))) {
      return false;
    }
    stage_ = kLocale;
    return true;
  }

  bool locale_group(std::string_view group) {
    if (!locale_pieces(group)) return false;
    stage_ = kLocale;
    return true;
  }

  // The pieces between underscores, empty ones skipped; they may come in any order and repeat
  // a type (CN_zh, zh_en).
  bool locale_pieces(std::string_view group) {
    for (std::size_t start = 0; start <= group.size();) {
      std::size_t end = group.find('_', start);
      if (end == std::string_view::npos) end = group.size();
      const std::string_view piece = group.substr(start, end - start);
      start = end + 1;
      if (piece.empty()) continue;
      if (!locale_piece(piece)) return false;
    }
    return true;
  }

  bool locale_piece(std::string_view piece) {
    // The language test first: in pt_BR, BR is also a language code and is recorded as one.
    if (piece.size() == 2 && is_language_code(piece)) {
      return append(piece, QualifierType::LanguageCode);
    }
    if (is_region_code(piece)) return append(piece, QualifierType::RegionCode);
    // Script subtags (Hans, Latn) and three-letter words (zho).
    if ((piece.size() == 3 || piece.size() == 4) && is_alphabetic(piece)) {
      return append(piece, QualifierType::LanguageCode);
    }
    // Longer spellings whose case mapping still gives two letters.
    if (piece.size() != 2 && is_language_code(piece)) {
      return append(piece, QualifierType::LanguageCode);
    }
    return false;
  }

  // Orientation, device type, colour mode and screen density, each only after the ones before
  // it in that order.
  bool tail_token(std::string_view part) {
    const LoweredWord word = lower_for_words(part);
    if (stage_ <= kLocale && is_word(word, kOrientations)) {
      return record(part, QualifierType::Orientation, kOrientation);
    }
    if (stage_ <= kOrientation && is_word(word, kDeviceTypes)) {
      return record(part, QualifierType::DeviceType, kDeviceType);
    }
    if (stage_ <= kDeviceType && is_word(word, kColorModes)) {
      return record(part, QualifierType::ColorMode, kColorMode);
    }
    if (stage_ <= kColorMode && is_word(word, kScreenDensities)) {
      return record(part, QualifierType::ScreenDensity, kScreenDensity);
    }
    return false;
  }

  bool append(std::string_view value, QualifierType type) {
    records_.push_back({std::string(value), type});
    return true;
  }

  bool record(std::string_view value, QualifierType type, Stage stage) {
    stage_ = stage;
    return append(value, type);
  }

  std::string_view name_;
  Stage stage_ = kNothingYet;
  std::vector<Qualifier> records_;
};

}  // namespace

std::string_view qualifier_type_name(QualifierType type) {
  switch (type) {
    case QualifierType::MCC:
      return "MCC";
    case QualifierType::MNC:
      return "MNC";
    case QualifierType::RegionCode:
      return "RegionCode";
    case QualifierType::Orientation:
      return "Orientation";
    case QualifierType::ScreenDensity:
      return "ScreenDensity";
    case QualifierType::ColorMode:
      return "ColorMode";
    case QualifierType::LanguageCode:
      return "LanguageCode";
    case QualifierType::DeviceType:
      return "DeviceType";
  }
  return {};
}

std::vector<Qualifier> analyze_qualifier(std::string_view name) { return Analysis(name).run(); }

bool is_mcc(std::uint32_t mcc) { return is_listed_mcc(mcc); }

bool is_mcc_code(std::string_view code) {
  const std::optional<std::uint32_t> mcc = read_code_number(code, "mcc");
  return mcc && is_listed_mcc(*mcc);
}

bool is_mnc(std::uint32_t mnc, std::uint32_t mcc) { return is_listed_mnc(mcc, mnc); }

bool is_mnc_code(std::string_view code, std::uint32_t mcc) {
  const std::optional<std::uint32_t> mnc = read_code_number(code, "mnc");
  return mnc && is_listed_mnc(mcc, *mnc);
}

bool is_language_code(std::string_view value) {
  if (value.size() == 2 && is_ascii(value)) {
    return is_listed_language_code(to_ascii_upper(value[0]), to_ascii_lower(value[1]));
  }
  if (value.size() < 2 || value.size() > kLongestLanguageCodeInput || is_ascii(value)) {
    return false;
  }
  std::size_t index = 0;
  const char32_t first = first_of_case_mapping(next_code_point(value, &index), true);
  if (index >= value.size()) return false;
  const char32_t second = first_of_case_mapping(next_code_point(value, &index), false);
  if (index != value.size()) return false;
  return is_ascii_letter(first) && is_ascii_letter(second) &&
         is_listed_language_code(static_cast<char>(first), static_cast<char>(second));
}

bool is_region_code(std::string_view value) {
  return value.size() == 2 && is_listed_region_code(value[0], value[1]);
}

bool is_orientation(std::string_view value) {
  return is_word(lower_for_words(value), kOrientations);
}

bool is_device_type(std::string_view value) {
  return is_word(lower_for_words(value), kDeviceTypes);
}

bool is_color_mode(std::string_view value) { return is_word(lower_for_words(value), kColorModes); }

bool is_screen_density(std::string_view value) {
  return is_word(lower_for_words(value), kScreenDensities);
}

}  // namespace zelvo_project_detector::utils::qualifier
