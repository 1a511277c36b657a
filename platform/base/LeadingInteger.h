#pragma once

#include <QStringView>

// The whole number at the start of a text, after leading blanks, with an optional sign; 0 when
// there is none ("12abc" is 12, " -7" is -7, "abc" is 0). Values out of range stop at the
// nearest limit.
qint64 leadingInteger(QStringView text);
