#pragma once
// Amounts in words in the Indian numbering (thousands, lacs, crores) with
// paise, as printed challans and Form 16 show them.
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace tds {

// The amount in words, in proper case, without "Rupees": "One Thousand Five
// Hundred", "One  And One Paisa"; "-" for a zero amount; "Digit Excced Maximum
// Limit" above 999999999.99. The caller's variable receives the amount's text
// form with every "-" removed.
std::string AmountInWords(vb::Variant& amount);
// The same for an expression or a constant: nothing to write back.
std::string AmountInWords(const vb::Variant& amount);

// The whole phrase for a positive amount: " Rupees ... and ... Paisas",
// "No Rupees", "One Rupee", " and One Paisa".
std::string RupeesInWords(double amount);
// A group of one to three digits ("Five Hundred Forty Two").
std::string HundredsInWords(std::string_view digits);
// One or two digits: 10 to 19 as a teen word, else the tens word (with its
// trailing blank) and the unit word.
std::string TensInWords(std::string_view digits);
// One digit 1 to 9; anything else gives "".
std::string UnitsInWords(std::string_view digit);

}  // namespace tds
