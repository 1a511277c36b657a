#pragma once

#include <QString>

// The payload the defaults writer child (DefaultsWriterChild.cpp) stores beside a state: made from
// the state, its length changing from state to state (tens to hundreds of kilobytes).
inline QString defaultsWriterPayload(qint64 state)
{
    const QString unit = QStringLiteral("状态%1;").arg(state);
    return unit.repeated(int(2000 + (state * 7919) % 30000));
}
