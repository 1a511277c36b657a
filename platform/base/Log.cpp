#include "base/Log.h"

#include "base/LibraryOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcYarro, "yarro", QtInfoMsg)
Q_LOGGING_CATEGORY(lcYarroTick, "yarro.tick", QtInfoMsg)

namespace {
bool isOwnCategory(const char* category)
{
    constexpr char own[] = "yarro";
    constexpr std::size_t length = sizeof(own) - 1;
    return category && std::strncmp(category, own, length) == 0
        && (category[length] == '\0' || category[length] == '.');
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = Log::handledLine(type, context, message);
    if (line.isEmpty())
        return;
    // One write per line, so that lines from several threads do not mix.
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    FILE* out = LibraryOutput::standardError();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}
}

void Log::setVerbose(bool on)
{
    QLoggingCategory::setFilterRules(on ? QStringLiteral("yarro.debug=true") : QString());
}

void Log::installMessageHandler()
{
    LibraryOutput::install();
    qInstallMessageHandler(&writeMessage);
}

QString Log::handledLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isOwnCategory(context.category) || type == QtFatalMsg)
        return qFormatLogMessage(type, context, message);
    if (!lcYarro().isDebugEnabled())
        return {};
    return qFormatLogMessage(type, context, excerpt(message));
}

QString Log::excerpt(const QString& text)
{
    qsizetype cut = text.size();
    if (cut > excerptLength) {
        cut = excerptLength;
        // A character outside the basic plane stays whole.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
    }
    QString shown = text.left(cut);
    for (QChar& c : shown) {
        // Controls, line breaks, and the invisible characters that reorder or hide what follows
        // them on a terminal: the format characters, the direction controls that labels drop
        // (BidiControls) among them, zero-width spaces, joiners and marks.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    if (cut < text.size())
        shown += QStringLiteral("… (%1 characters)").arg(text.size());
    return shown;
}

QString Log::excerpt(const QJsonValue& reply)
{
    if (reply.isObject())
        return excerpt(QString::fromUtf8(QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact)));
    if (reply.isArray())
        return excerpt(QString::fromUtf8(QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact)));
    return QStringLiteral("(none)");
}
