/*
 * Reads decimal numbers without depending on the process locale: it scans the accepted prefix by
 * hand and passes a copy with "." as the point to strtod_l in a shared C locale. Formatting runs
 * vsnprintf under that same locale, switched in for the calling thread with uselocale. The general
 * format is built from a "%.14e" rendering by moving its digits around the exponent. Only
 * RegionalDecimalSeparator reads the process locale.
 */
#include "tools/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace qm {

namespace {

// Created once on first use and never freed; reading and formatting share it.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Blanks are space plus the control range from tab to carriage return, the same set isspace uses
// in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

namespace {

// Finds the longest valid prefix by hand. With commaToo, " -2,5e3x" starts at '-', reads digits 2
// and 5 around the ',' and the exponent e3, then stops before 'x'; the copy "-2,5e3" gets its ','
// replaced, giving -2500.
double ReadNumber(std::string_view t, bool commaToo) {
    size_t i = 0, n = t.size();
    while (i < n && IsBlank(t[i])) ++i;
    const size_t start = i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
    size_t point = std::string_view::npos;
    if (i < n && (t[i] == '.' || (commaToo && t[i] == ','))) {
        point = i;
        ++i;
        while (i < n && IsDigit(t[i])) ++i, ++digits;
    }
    // A lone sign, "." or text without digits gives 0 before strtod_l is reached.
    if (digits == 0) return 0;
    size_t end = i;
    // An "e" without digits after it is left out, so "3e" and "3e+" read as 3.
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < n && IsDigit(t[j])) {
            while (j < n && IsDigit(t[j])) ++j;
            end = j;
        }
    }
    std::string number(t.substr(start, end - start));
    // `point` indexes `t`, so it is shifted by `start` to land inside the copy.
    if (point != std::string_view::npos) number[point - start] = '.';
    return strtod_l(number.c_str(), nullptr, CLocale());
}

}  // namespace

double ReadDecimal(std::string_view t) { return ReadNumber(t, false); }

double ReadTypedDecimal(std::string_view t) { return ReadNumber(t, true); }

std::string FormatC(const char *format, ...) {
    // uselocale affects only the calling thread and is undone before returning, so other threads
    // keep their locale.
    locale_t previous = uselocale(CLocale());
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes `args`, so the copy is kept for the second pass.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // vsnprintf returns the full length needed; up to 127 characters fit `small`, and longer
    // output is formatted again into an exact-size buffer. A negative count gives "".
    if (n >= 0 && size_t(n) < sizeof small) {
        out.assign(small, size_t(n));
    } else if (n >= 0) {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.assign(big.data(), size_t(n));
    }
    va_end(again);
    uselocale(previous);
    return out;
}

std::string FormatGeneral(double v, std::string_view separator) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    if (v == 0) return "0";
    // "-d.dddddddddddddde+XX": fifteen significant digits, rounded once.
    const std::string e = FormatC("%.14e", v);
    size_t pos = 0;
    std::string sign;
    // For -1234.5, "-1.23450000000000e+03" yields the sign "-", the digits "123450000000000" and
    // exponent 3; trailing zeros then leave "12345".
    if (e[pos] == '-') sign = "-", ++pos;
    std::string digits;
    for (; pos < e.size() && e[pos] != 'e'; ++pos)
        if (IsDigit(e[pos])) digits += e[pos];
    const int exponent = std::atoi(e.c_str() + pos + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = sign;
    // Exponent 3 means four whole digits: "1234", separator, "5", giving "-1234.5"; 1e14 pads "1"
    // with fourteen zeros.
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const size_t whole = size_t(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits + std::string(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += separator;
                out += digits.substr(whole);
            }
        } else {
            out += "0";
            out += separator;
            // For 0.00012 the exponent is -4 and the digits are "12": "0", separator, three zeros,
            // "12".
            out += std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        // 1.5e20 becomes "1.5E20" and 1e-5 becomes "1E-5"; a positive exponent gets no sign.
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += "E";
        if (exponent < 0) out += "-";
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

std::string RegionalDecimalSeparator() {
    const lconv *l = std::localeconv();
    // Falls back to "." when the locale reports no separator or an empty one.
    if (l && l->decimal_point && *l->decimal_point) return l->decimal_point;
    return ".";
}

}  // namespace qm
