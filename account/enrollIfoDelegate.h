#pragma once

// Told by the registration screen that a registration succeeded.
class enrollIfoDelegate
{
public:
    virtual ~enrollIfoDelegate() = default;
    virtual void enrollIfo() = 0;
};
