#pragma once
// Date-time texts by the pattern letters the windows use for axes and labels:
// yyyy yy  mm m (month; minute after an hour or before seconds)  dd d  hh h  nn n  ss s
// and "hhhh" (three or more h) for elapsed whole hours, any number of digits, as in
// "hhhh:nn:ss". Any other character stands as it is.
#include <QString>

#include "datetime.h"

namespace tv {

// t in seconds of the date-time scale, rounded to the whole second.
QString PatternTimeText(double t, const QString& pattern);
// True when the pattern holds a date or time letter (the axis then shows times).
bool IsTimePattern(const QString& pattern);

}  // namespace tv
