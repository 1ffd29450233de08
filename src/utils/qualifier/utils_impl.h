#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo_project_detector::utils::qualifier {

/// The kind of one qualifier of a resource folder name. The declaration order is the order in
/// which JavaScript lists the members of its enumeration object.
enum class QualifierType : std::uint8_t {
  MCC,
  MNC,
  RegionCode,
  Orientation,
  ScreenDensity,
  ColorMode,
  LanguageCode,
  DeviceType
};

/// "MCC", "MNC", "RegionCode", ... : the name JavaScript sees.
/// qualifier_type_name(QualifierType::ColorMode) == "ColorMode".
std::string_view qualifier_type_name(QualifierType type);

/// One typed token of a folder name, written as in the name.
/// In mcc0460_mnc11 the first record is {"mcc0460", QualifierType::MCC}: case and digits kept.
struct Qualifier {
  std::string value;
  QualifierType type;
};

/// The typed qualifiers of a folder name in name order, or empty when the name is no qualifier
/// list. analyze_qualifier("zh_CN-dark") == {{"zh", LanguageCode}, {"CN", RegionCode},
/// {"dark", ColorMode}}; analyze_qualifier("zh-CN") and analyze_qualifier("base") are empty.
/// A name whose parts are only underscores ("_") is accepted but also yields no record.
std::vector<Qualifier> analyze_qualifier(std::string_view name);

/// True when `mcc` is a mobile country code: is_mcc(460) is true, is_mcc(999) false.
bool is_mcc(std::uint32_t mcc);

/// True when `code` is "mcc" followed by a mobile country code, every "mcc" in it removed before
/// the number is read: mcc460, mcc0460, mcc+460 and mccmcc460 are; Mcc460, mcc, mcc-460 and
/// mcc999 are not.
bool is_mcc_code(std::string_view code);

/// True when network code `mnc` is valid with country code `mcc`; note the network code comes
/// first: is_mnc(11, 460) is true, is_mnc(460, 11) false.
bool is_mnc(std::uint32_t mnc, std::uint32_t mcc);  // network code first

/// True when `code` is "mnc" followed by a network code valid with `mcc`, read like
/// is_mcc_code: is_mnc_code("mnc00", 208) and is_mnc_code("mnc0", 208) are both true.
bool is_mnc_code(std::string_view code, std::uint32_t mcc);

/// True when `value` is a two-letter language code in any letter case, after mapping its first
/// character to upper case and the second to lower case by full Unicode case mapping (keeping
/// the first character of each mapping): zh, ZH, zH are; zho, bh, sh and "" are not; "a" plus
/// U+212A KELVIN SIGN is (it reads "Ak").
bool is_language_code(std::string_view value);

/// True when `value` is byte for byte a two-letter region code in capitals: CN is; cn, Cn and
/// XK are not.
bool is_region_code(std::string_view value);

/// True when `value`, fully lower-cased, is "vertical" or "horizontal": VERTICAL is; landscape
/// is not.
bool is_orientation(std::string_view value);

/// True when `value`, fully lower-cased, is "phone", "tablet", "car", "tv", "wearable" or
/// "2in1": 2IN1 and Wearable are; watch and "" are not.
bool is_device_type(std::string_view value);

/// True when `value`, fully lower-cased, is "dark" or "light": Light and "DAR" plus U+212A
/// KELVIN SIGN are; night and " dark" are not.
bool is_color_mode(std::string_view value);

/// True when `value`, fully lower-cased, is "sdpi", "mdpi", "ldpi", "xldpi", "xxldpi" or
/// "xxxldpi": XXXLDPI is; hdpi, xhdpi and tvdpi are not.
bool is_screen_density(std::string_view value);

}  // namespace zelvo_project_detector::utils::qualifier
