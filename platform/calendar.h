#pragma once
// The calendar rule both hosts apply to a SYSTEMTIME before converting it: the fields form
// a date and time of the Gregorian calendar between the years 1601 and 30827, as Windows
// requires (Wine lets a day past the month's end through; Linux has no such call).
#include "platform/win.h"

namespace calendar {

inline bool IsLeap(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

inline bool IsValid(const win::SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour <= 23 && t.wMinute <= 59 &&
           t.wSecond <= 59 && t.wMilliseconds <= 999;
}

} // namespace calendar
