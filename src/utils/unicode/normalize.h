#pragma once

#include <string>
#include <string_view>

// Normalization Form C.
namespace zelvo_project_detector::utils::unicode {

/// The NFC quick check fed one code point at a time: add() is false from the first code point on
/// whose NFC_Quick_Check is No or Maybe, or whose combining class is out of canonical order.
class NfcQuickCheck {
 public:
  bool add(char32_t cp);

 private:
  unsigned last_class_ = 0;
};

/// True when `text` passes the NFC quick check: no code point whose NFC_Quick_Check is No or
/// Maybe, and the combining classes of each run of marks in canonical order. Such text is in
/// NFC; text that fails may still be.
bool passes_nfc_quick_check(std::u32string_view text);

/// `text` in Normalization Form C, in place. Runs in time O(n log n) for any input, also for
/// long runs of combining marks.
void to_nfc(std::u32string& text);

/// True when `text` is in Normalization Form C.
bool is_nfc(std::u32string_view text);

}  // namespace zelvo_project_detector::utils::unicode
