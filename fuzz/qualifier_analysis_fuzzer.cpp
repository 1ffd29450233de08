// Feeds arbitrary bytes to the folder-name analysis and checks what holds for every name: each
// record is a token of the name as written, records follow name order without overlapping,
// the analysis is deterministic, a country code record is always followed by its network code
// record, and each record agrees with the recogniser of its type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "utils/qualifier/utils_impl.h"

namespace qualifier = zelvo_project_detector::utils::qualifier;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_separator(char c) { return c == '-' || c == '_'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that a read past the end of the name is caught.
  auto bytes = std::make_unique<char[]>(size);
  if (size != 0) std::memcpy(bytes.get(), data, size);
  const std::string_view name(bytes.get(), size);

  const std::vector<qualifier::Qualifier> records = qualifier::analyze_qualifier(name);

  std::size_t position = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const qualifier::Qualifier& record = records[i];
    check(!record.value.empty());
    const std::size_t found = name.find(record.value, position);
    check(found != std::string_view::npos);
    // A token as written: bounded by separators or the ends of the name, holding none.
    check(found == 0 || is_separator(name[found - 1]));
    const std::size_t end = found + record.value.size();
    check(end == name.size() || is_separator(name[end]));
    check(record.value.find_first_of("-_") == std::string::npos);
    position = end;

    switch (record.type) {
      case qualifier::QualifierType::MCC:
        check(i == 0);
        check(qualifier::is_mcc_code(record.value));
        check(i + 1 < records.size() && records[i + 1].type == qualifier::QualifierType::MNC);
        break;
      case qualifier::QualifierType::MNC:
        check(i == 1 && records[0].type == qualifier::QualifierType::MCC);
        break;
      case qualifier::QualifierType::RegionCode:
        check(qualifier::is_region_code(record.value));
        break;
      case qualifier::QualifierType::Orientation:
        check(qualifier::is_orientation(record.value));
        break;
      case qualifier::QualifierType::DeviceType:
        check(qualifier::is_device_type(record.value));
        break;
      case qualifier::QualifierType::ColorMode:
        check(qualifier::is_color_mode(record.value));
        break;
      case qualifier::QualifierType::ScreenDensity:
        check(qualifier::is_screen_density(record.value));
        break;
      case qualifier::QualifierType::LanguageCode:
        check(qualifier::is_language_code(record.value) || record.value.size() == 3 ||
              record.value.size() == 4);
        break;
    }
    // The trailing words come in their fixed order, each at most once.
    if (i > 0) {
      const auto rank = [](qualifier::QualifierType type) {
        switch (type) {
          case qualifier::QualifierType::Orientation:
            return 1;
          case qualifier::QualifierType::DeviceType:
            return 2;
          case qualifier::QualifierType::ColorMode:
            return 3;
          case qualifier::QualifierType::ScreenDensity:
            return 4;
          default:
            return 0;
        }
      };
      const int previous = rank(records[i - 1].type);
      const int current = rank(record.type);
      check(previous == 0 || current > previous);
    }
  }

  const std::vector<qualifier::Qualifier> again = qualifier::analyze_qualifier(name);
  check(again.size() == records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    check(again[i].value == records[i].value && again[i].type == records[i].type);
  }
  return 0;
}
