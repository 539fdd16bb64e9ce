#pragma once
// VB string functions. Strings are byte strings (the settings file and the
// databases hold single-byte text); positions are 1-based as in VB.
#include <string>
#include <string_view>
#include <vector>

namespace tds::vb {

// Mid(s, start): the rest from `start`; Mid(s, start, length): at most `length`
// characters. start < 1 or a negative length: error 5.
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
std::string Left(std::string_view s, long length);  // length < 0: error 5
std::string Right(std::string_view s, long length);
long Len(std::string_view s);
// 1-based position of `find` in `s` from `start`, 0 when absent; an empty
// `s` gives 0, else an empty `find` gives `start` (when start <= Len + 1).
long InStr(long start, std::string_view s, std::string_view find, bool textCompare = false);
long InStr(std::string_view s, std::string_view find, bool textCompare = false);
long InStrRev(std::string_view s, std::string_view find, bool textCompare = false);
std::string Trim(std::string_view s);  // blanks (spaces) only, as VB
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Every occurrence, left to right, not re-scanning replaced text.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    bool textCompare = false);
// StrConv vbProperCase: the first letter of every word in capitals, every other
// letter small; a word begins after a blank, tab, line feed or carriage return
// (or at the start).
std::string ProperCase(std::string_view s);
std::string Space(long n);
std::string StringOf(long n, char c);
int StrComp(std::string_view a, std::string_view b, bool textCompare = false);  // -1, 0, 1
std::vector<std::string> Split(std::string_view s, std::string_view delimiter);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// An ASCII digit, 0 to 9, whatever the locale.
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// VB Like: * any run, ? one character, # one digit, [abc] [a-z] [!a-z] a set;
// textCompare ignores letter case (Jet's Like always does).
bool Like(std::string_view text, std::string_view pattern, bool textCompare = false);

}  // namespace tds::vb
