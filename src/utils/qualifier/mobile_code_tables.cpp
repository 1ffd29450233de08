/*
 * Answers whether a mobile country code, or a pair of country and network code, is listed. The
 * readable rows are expanded during compilation into one sorted array of numeric keys, and the
 * country codes into a bitmap, so no parsing or set-up happens at run time. A country lookup tests
 * one bit and a pair lookup is a binary search. Static assertions tie the tables together, so an
 * edit that breaks their order, repeats a pair or changes the totals stops the build.
 */
#include "utils/qualifier/mobile_code_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace zelvo_project_detector::utils::qualifier {
namespace {

// Must stay in strictly ascending order, which table_is_consistent() checks. The array size is
// part of the type: with fewer entries than stated the rest would be zeros, and the same check
// would fail.
constexpr std::array<std::uint16_t, 234> kMobileCountryCodes = {
    202, 204, 206, 208, 212, 213, 214, 216, 218, 219, 220, 222, 225, 226, 228, 230, 231, 232,
    234, 235, 238, 240, 242, 244, 246, 247, 248, 250, 255, 257, 259, 260, 262, 266, 268, 270,
    272, 274, 276, 278, 280, 282, 283, 284, 286, 288, 290, 292, 293, 294, 295, 297, 302, 308,
    310, 311, 312, 313, 314, 315, 316, 330, 332, 334, 338, 340, 342, 344, 346, 348, 350, 352,
    354, 356, 358, 360, 362, 363, 364, 365, 366, 368, 370, 372, 374, 376, 400, 401, 402, 404,
    405, 406, 410, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 424, 425, 426, 427,
    428, 429, 430, 431, 432, 434, 436, 437, 438, 440, 441, 450, 452, 454, 455, 456, 457, 460,
    461, 466, 467, 470, 472, 502, 505, 510, 514, 515, 520, 525, 528, 530, 534, 535, 536, 537,
    539, 540, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550, 551, 552, 555, 602, 603, 604,
    605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616, 617, 618, 619, 620, 621, 622,
    623, 624, 625, 626, 627, 628, 629, 630, 631, 632, 633, 634, 635, 636, 637, 638, 639, 640,
    641, 642, 643, 645, 646, 647, 648, 649, 650, 651, 652, 653, 654, 655, 657, 702, 704, 706,
    708, 710, 712, 714, 716, 722, 724, 730, 732, 734, 736, 738, 740, 742, 744, 746, 748, 750,
};

// The network codes valid with each country code, one row per set of network codes: the country
// codes that share the set, a colon, then the network codes, "a-b" standing for a to b inclusive.
// Country codes without a row (213, 225, 290, ...) have no network code at all.
constexpr std::string_view kNetworkRows[] = {
    "202: 1, 5, 9, 10",
    "204: 2, 4, 8-10, 12, 14, 16, 17, 20",
    "206, 280, 629, 650: 1, 10",
    "208: 0-2, 10, 11, 13-15, 20-22, 88",
    "212, 278, 292, 308, 368, 540, 541, 546, 555, 626, 636, 638, 651, 657: 1",
    "214: 1, 3-9, 15, 19-23",
    "216: 1, 30, 70",
    "218: 3, 5, 90",
    "219, 609, 617, 633: 1, 2, 10",
    "220, 282, 525: 1-3, 5",
    "222: 1, 2, 7, 10, 30, 77, 88, 98, 99",
    "226: 1-6, 10, 11",
    "228: 1-3, 6-8",
    "230: 1-4, 99",
    "231: 1, 2, 4, 6, 99",
    "232: 1, 3, 5, 7, 9, 11, 12, 15, 91",
    "234, 235: 0-4, 9-16, 18, 19, 22, 24, 25, 30-34, 50, 55, 58, 76-78",
    "238: 1, 2, 10, 77",
    "240: 1, 3, 5-10, 21, 24",
    "242: 1-9, 11, 23",
    "244: 3, 5, 7, 11, 12, 14, 15, 21, 91",
    "246: 1-3, 5, 6",
    "247: 1-3, 5, 7-9",
    "248, 372, 416, 422, 608, 632: 2, 3",
    "250: 1-6, 9-13, 16, 17, 19, 20, 23, 28, 30, 35, 38, 39, 99",
    "255: 1, 3-5, 7, 21, 23",
    "257: 1-3, 501",
    "259: 1-5, 99",
    "260: 7, 10-12, 15-17",
    "262: 1-9, 11, 15, 16, 42, 43, 77, 92, 901",
    "266: 1, 6",
    "268: 1, 3, 6, 21",
    "270: 1, 77, 99",
    "272: 1, 2, 7",
    "274: 1-4, 7, 8, 11, 12",
    "276, 370, 429, 607, 614, 623, 628, 646, 706, 714: 1-4",
    "283: 10",
    "284: 1, 3-5",
    "286, 294, 602, 603, 605, 613, 645, 736: 1-3",
    "288, 297, 350, 414, 417, 438, 472, 542, 610, 624, 625, 649, 738: 1, 2",
    "293: 40, 41, 64, 70",
    "295: 1, 2, 4, 5, 77",
    "302: 220, 221, 270, 320, 350, 360, 361, 370, 380, 490, 500, 510, 610, 620, 640, 653, 655-657, "
    "660, 680, 710, 720, 780",
    "310, 311, 312, 313, 314, 315, 316: 4, 5, 10, 12, 13, 26, 30, 32, 34, 40, 46, 59, 60, 70, 80, "
    "90, 100, 110, 120, 140, 150, 170, 180, 190, 250, 300, 320, 330, 340, 370, 380, 390, 400, 410, "
    "420, 440, 450, 460, 470, 480, 490, 500, 510, 520, 540, 560, 570, 580, 590, 610, 620, 630, "
    "640, 650, 660, 670, 680, 690, 730, 740, 760, 770, 790, 830, 840, 850, 870, 880, 890, 900, "
    "910, 950, 960, 970",
    "330: 0, 110",
    "334: 10, 20, 30, 40, 50",
    "338: 5, 50, 70",
    "342: 750",
    "344: 30",
    "346: 50",
    "348: 570, 770",
    "352: 30, 110",
    "356: 50, 70",
    "360: 70, 100, 110",
    "362: 51, 69, 91, 94, 95",
    "363, 421, 536, 704: 2",
    "364: 390",
    "366, 547: 20",
    "374: 130",
    "376: 350, 352",
    "400: 2-4",
    "401: 2, 7, 8, 77",
    "402: 11, 77",
    "404, 405, 406: 1-5, 7, 9-15, 17, 19-22, 24-39, 41-49, 51-60, 62, 64, 66-72, 74, 76, 78, "
    "80-93, 96, 750-756, 799-812, 818-822, 824, 827, 834, 844, 845, 848, 850, 855, 864, 865, 875, "
    "880, 881, 912-914, 917, 927, 929",
    "410: 1, 3, 6, 7",
    "415: 3, 5",
    "418: 5, 8, 20, 30, 92",
    "419, 746: 3, 4",
    "420, 627, 648: 1, 3, 4",
    "426, 643, 712: 1, 4",
    "427: 1, 2, 5",
    "428: 99",
    "432: 11, 14, 19, 32, 35, 93",
    "434: 5, 6",
    "436: 1-4, 12",
    "437: 3, 5, 9",
    "440, 441: 0-4, 6-56, 58, 60-69, 71-77, 79-90, 92-99",
    "450: 2-6, 8",
    "452: 1-8",
    "454: 4-6, 12, 13, 16, 29",
    "455: 4-6",
    "456: 1, 2, 4, 5, 8, 11, 18",
    "457: 1-3, 8",
    "460, 461: 0-3, 5-7, 9, 11, 15, 20",
    "466: 3, 5, 6, 11, 89, 92, 93, 97, 99",
    "467: 192, 193",
    "470, 611: 1-5",
    "502: 1, 11-13, 16-19, 150",
    "505: 1-3, 5, 8-10, 13-15, 24, 38, 71, 72, 88, 90, 99",
    "510: 0, 1, 3, 9, 10, 20, 27",
    "515: 1-3, 5, 18",
    "520: 0-2, 15, 18, 23, 88, 99",
    "528: 2, 11",
    "530: 0-6, 24",
    "537, 615, 620: 1, 3",
    "539: 88",
    "544: 11",
    "545: 9",
    "549: 1, 27",
    "552: 1, 80",
    "604, 740: 0, 1",
    "606: 0-3, 6",
    "612: 2-6",
    "616, 622, 652: 1, 2, 4",
    "618: 1, 2, 4, 7, 20",
    "619: 1-5, 25",
    "621: 20, 25, 40, 50, 60",
    "630: 1, 2, 5, 10, 86, 89",
    "631: 2, 4",
    "634: 1, 5, 7",
    "635: 12, 13",
    "637: 1, 4, 10, 25, 30, 60, 82",
    "639: 2, 3, 5, 7",
    "640: 2-5, 8, 9, 11",
    "641: 1, 11, 22",
    "642: 1-3, 7, 8, 82",
    "647: 0, 2, 10",
    "655: 1, 2, 6, 7, 10, 13",
    "702: 67, 99",
    "708: 1, 2, 30, 40",
    "710: 21, 73",
    "716: 6, 7",
    "722: 10, 20, 34, 36, 70, 341",
    "724: 0, 2-7, 10, 11, 15, 16, 23, 32-34, 39",
    "730: 1-4, 8-10, 99",
    "732: 2, 101-103, 111, 123",
    "734: 4, 6",
    "744: 1, 2, 4-6",
    "748: 1, 7, 10",
};

// Calls `visit(mcc, mnc)` for every pair of `row`, ranges expanded. Rows are fixed text
// checked at compile time, so the parse needs no error handling beyond the format above.
template <typename Visit>
constexpr void for_each_pair(std::string_view row, Visit visit) {
  // The part before the colon and the part after it share one grammar, so a single list reader
  // serves both, and a range would work among the country codes too.
  const std::size_t colon = row.find(':');
  const std::string_view country_codes = row.substr(0, colon);
  const std::string_view network_codes = row.substr(colon + 1);
  // Walks a comma-separated list and reports each entry as an inclusive range; a single number
  // comes out as a range whose ends are equal.
  auto for_each_number = [](std::string_view list, auto on_range) {
    std::size_t i = 0;
    // Skips leading spaces, then reads decimal digits up to the first other character, leaving i
    // on it.
    auto read = [&] {
      while (list[i] == ' ') ++i;
      std::uint32_t value = 0;
      for (; i < list.size() && list[i] >= '0' && list[i] <= '9'; ++i)
        value = value * 10 + (list[i] - '0');
      return value;
    };
    // For "8-10, 12" the first pass reads 8, sees the dash, reads 10 and reports 8 to 10. It then
    // steps over the comma, and the second pass reports 12 to 12.
    while (i < list.size()) {
      const std::uint32_t first = read();
      std::uint32_t last = first;
      if (i < list.size() && list[i] == '-') {
        ++i;
        last = read();
      }
      on_range(first, last);
      if (i < list.size() && list[i] == ',') ++i;
    }
  };
  // Visits the full cross product of the two lists: "206, 280, 629, 650: 1, 10" gives eight pairs.
  // The network list is read again for each country code.
  for_each_number(country_codes, [&](std::uint32_t mcc_first, std::uint32_t mcc_last) {
    for (std::uint32_t mcc = mcc_first; mcc <= mcc_last; ++mcc) {
      for_each_number(network_codes, [&](std::uint32_t mnc_first, std::uint32_t mnc_last) {
        for (std::uint32_t mnc = mnc_first; mnc <= mnc_last; ++mnc) visit(mcc, mnc);
      });
    }
  });
}

// A pair as one sortable number; network codes stay below 1000.
constexpr std::uint32_t pair_key(std::uint32_t mcc, std::uint32_t mnc) { return mcc * 1000 + mnc; }

// A first pass that only counts, because the array below needs its size as a constant before it
// can be filled.
constexpr std::size_t count_pairs() {
  std::size_t count = 0;
  for (std::string_view row : kNetworkRows)
    for_each_pair(row, [&](std::uint32_t, std::uint32_t) { ++count; });
  return count;
}

// The second pass over the same rows fills exactly as many slots as count_pairs() found, since
// both use for_each_pair().
constexpr auto kNetworkPairs = [] {
  std::array<std::uint32_t, count_pairs()> keys{};
  std::size_t next = 0;
  for (std::string_view row : kNetworkRows) {
    for_each_pair(row,
                  [&](std::uint32_t mcc, std::uint32_t mnc) { keys[next++] = pair_key(mcc, mnc); });
  }
  // Row order is not key order: the row starting with 206 also yields pairs for 650, ahead of the
  // row for 208. The binary search and the duplicate check both need sorted keys.
  std::sort(keys.begin(), keys.end());
  return keys;
}();

// One bit per number below 1000 that is a country code.
constexpr auto kCountryCodeBits = [] {
  // Rounds up to whole 64-bit words: 1000 bits need 16 of them.
  std::array<std::uint64_t, (1000 + 63) / 64> bits{};
  // Code 460 lands in word 7 at bit 12, as 7 * 64 + 12 = 460.
  for (std::uint16_t mcc : kMobileCountryCodes) bits[mcc / 64] |= std::uint64_t{1} << (mcc % 64);
  return bits;
}();

constexpr bool country_code_listed(std::uint32_t mcc) {
  // The range test comes first and keeps the index inside the array for any 32-bit argument.
  return mcc < 1000 && (kCountryCodeBits[mcc / 64] >> (mcc % 64) & 1) != 0;
}

// Evaluated only by the static assertion below. It checks the sorted keys rather than the row
// text, so a pair repeated across two different rows is found as well.
constexpr bool table_is_consistent() {
  for (std::size_t i = 1; i < kMobileCountryCodes.size(); ++i) {
    if (kMobileCountryCodes[i - 1] >= kMobileCountryCodes[i]) return false;
  }
  std::size_t distinct_country_codes = 0;
  for (std::size_t i = 0; i < kNetworkPairs.size(); ++i) {
    // Undoes pair_key(): 460011 / 1000 gives country code 460.
    const std::uint32_t mcc = kNetworkPairs[i] / 1000;
    // Equal keys are neighbours after the sort, so comparing each key with the one before it finds
    // every repeat.
    if (i > 0 && kNetworkPairs[i - 1] == kNetworkPairs[i]) return false;
    if (!country_code_listed(mcc)) return false;
    // Counts a country code at its first key only; sorting has put all keys of one country next to
    // each other.
    if (i == 0 || kNetworkPairs[i - 1] / 1000 != mcc) ++distinct_country_codes;
  }
  return distinct_country_codes == 209;
}

// Both this total and the 209 above are fixed by hand. Adding or removing a network code means
// updating this number, and giving a country its first code or taking away its last one changes
// the other as well.
static_assert(kNetworkPairs.size() == 1929);
static_assert(table_is_consistent(),
              "country codes must ascend, pairs must not repeat, every row's country code must "
              "be listed, and 209 country codes have network codes");

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const std::uint16_t> mobile_country_codes() { return kMobileCountryCodes; }

// Also true for listed countries without network codes, such as 213, for which is_listed_mnc() is
// false with any network code.
bool is_listed_mcc(std::uint32_t mcc) { return country_code_listed(mcc); }

bool is_listed_mnc(std::uint32_t mcc, std::uint32_t mnc) {
  // Without the limit on mnc, keys of different pairs would collide: 460 with 1001 gives 461001,
  // the key of the listed pair 461 and 1. The limit on mcc keeps the multiplication from wrapping
  // around.
  if (mcc >= 1000 || mnc >= 1000) return false;
  return std::binary_search(kNetworkPairs.begin(), kNetworkPairs.end(), pair_key(mcc, mnc));
}

}  // namespace zelvo_project_detector::utils::qualifier
