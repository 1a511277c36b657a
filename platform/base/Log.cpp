#include "base/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Q_LOGGING_CATEGORY(lcYarro, "yarro", QtInfoMsg)
Q_LOGGING_CATEGORY(lcYarroTick, "yarro.tick", QtInfoMsg)

void Log::setVerbose(bool on)
{
    QLoggingCategory::setFilterRules(on ? QStringLiteral("yarro.debug=true") : QString());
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
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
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
