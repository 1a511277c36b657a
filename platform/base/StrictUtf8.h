#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Decodes bytes as UTF-8, refusing anything that is not well-formed instead of putting
// replacement characters in its place.
std::optional<QString> strictUtf8(const QByteArray& bytes);
