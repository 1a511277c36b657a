/*
 * Checks typed mobile numbers against fixed lists of anchored patterns. Each public check compiles
 * its list once, on first use, into a function-local static. Each returns whether any pattern
 * matches the whole text. An empty text fails every check before any pattern runs.
 */
#include "mobileNum__judge.h"

#include <QRegularExpression>

#include <initializer_list>
#include <vector>

namespace {

// Whole-text patterns; [0-9] rather than \d so that only ASCII digits count.
std::vector<QRegularExpression> compile(std::initializer_list<const char*> patterns)
{
    std::vector<QRegularExpression> out;
    for (const char* p : patterns)
        out.emplace_back(QRegularExpression::anchoredPattern(QString::fromLatin1(p)));
    return out;
}

bool matchesAny(const std::vector<QRegularExpression>& patterns, const QString& text)
{
    // An empty text, including a null QString, returns false before any pattern runs.
    if (text.isEmpty())
        return false;
    for (const QRegularExpression& re : patterns)
        if (re.match(text).hasMatch())
            return true;
    return false;
}

} // namespace

bool mobileNum__judge::validateMobile(const QString& mobileNum)
{
    // The static is built on the first call and reused by every later call.
    static const auto patterns = compile({
        "^1(3[0-9]|5[0-35-9]|8[025-9])[0-9]{8}$",
        "^1(34[0-8]|(3[5-9]|5[017-9]|8[278])[0-9])[0-9]{7}$",
        "^1((33|53|8[09])[0-9]|349)[0-9]{7}$",
        "^1(3[0-2]|5[256]|8[56])[0-9]{8}$",
    });
    return matchesAny(patterns, mobileNum);
}

bool mobileNum__judge::isFerovaMobile(const QString& mobileNum)
{
    // The list has one pattern with two alternatives, so any 11-digit form or the 1709 prefix form
    // passes.
    static const auto patterns = compile({
        "(^1(3[0-2]|4[5]|5[56]|7[6]|8[56])[0-9]{8}$)|(^1709[0-9]{7}$)",
    });
    return matchesAny(patterns, mobileNum);
}

bool mobileNum__judge::newValidateMobile(const QString& mobileNum)
{
    static const auto patterns = compile({
        "^1(3[0-9]|4[57]|5[0-35-9]|8[0-9]|70)[0-9]{8}$",
        "(^1(3[4-9]|4[7]|5[0-27-9]|7[8]|8[2-478])[0-9]{8}$)|(^1705[0-9]{7}$)",
        "(^1(3[0-2]|4[5]|5[56]|7[6]|8[56])[0-9]{8}$)|(^1709[0-9]{7}$)",
        "(^1(33|53|77|8[019])[0-9]{8}$)|(^1700[0-9]{7}$)",
    });
    // The length is checked before any pattern runs, so a text of any length other than 11
    // characters fails at once.
    if (mobileNum.size() != 11)
        return false;
    return matchesAny(patterns, mobileNum);
}
