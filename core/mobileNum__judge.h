#pragma once

#include <QString>

// Checks of typed mobile numbers. Each check matches the whole text; digits are ASCII digits
// only. A null or empty text passes no check.
class mobileNum__judge
{
public:
    // Any operator: 11 digits beginning 130-139, 150-153, 155-159, 180, 182 or 185-189.
    static bool validateMobile(const QString& mobileNum);
    // The maker's own operator: 11 digits beginning 130-132, 145, 155, 156, 176, 185, 186 or 1709.
    static bool isFerovaMobile(const QString& mobileNum);
    // Exactly 11 characters matching one of the newer prefix lists.
    static bool newValidateMobile(const QString& mobileNum);
};
