#include "base/DesktopEntry.h"

namespace {
// A value as the entry format writes it: backslash, line breaks and tabs escaped.
QString escaped(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// The program as the Exec key's first argument: quoted when it holds anything but plain path
// characters, with ", `, $ and \ escaped inside the quotes and % doubled.
QString execArgument(const QString& program)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/+-");
    bool quote = program.isEmpty();
    for (const QChar c : program)
        quote = quote || !plain.contains(c);
    if (!quote)
        return program;
    QString out = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        else if (c == '%')
            out += '%'; // a literal percent sign is written twice
        out += c;
    }
    return out + '"';
}

QString list(const QStringList& items)
{
    QString out;
    for (const QString& item : items)
        out += escaped(item).replace(';', QStringLiteral("\\;")) + ';';
    return out;
}
}

QString DesktopEntry::text() const
{
    QStringList mimeTypes;
    // Schemes are case-insensitive; MIME types are written in lower case.
    for (const QString& scheme : schemes)
        mimeTypes << "x-scheme-handler/" + scheme.toLower();
    QString out = QStringLiteral("[Desktop Entry]\nType=Application\n");
    out += "Name=" + escaped(name) + '\n';
    if (!comment.isEmpty())
        out += "Comment=" + escaped(comment) + '\n';
    out += "Exec=" + escaped(execArgument(program)) + " %u\n";
    out += "TryExec=" + escaped(program) + '\n';
    if (!icon.isEmpty())
        out += "Icon=" + escaped(icon) + '\n';
    out += QStringLiteral("Terminal=false\n");
    if (!categories.isEmpty())
        out += "Categories=" + list(categories) + '\n';
    if (!mimeTypes.isEmpty())
        out += "MimeType=" + list(mimeTypes) + '\n';
    return out;
}
