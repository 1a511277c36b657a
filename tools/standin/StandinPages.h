#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class StandinCatalogue;
class StandinServer;

// What the stand-in's web server shows besides streams: the pictures of the catalogue, drawn on
// first request and kept, the web clip and event pages, the operator portal's pages the program
// opens (special offers, the share link, the portal's start pages), and the platform store's
// lookup, which reports the program's own version so no update is offered.
class StandinPages : public QObject
{
    Q_OBJECT
public:
    StandinPages(StandinServer& web, const StandinCatalogue& catalogue, const QString& appVersion,
                 QObject* parent = nullptr);

private:
    QByteArray picture(const QString& path);

    const StandinCatalogue& m_catalogue;
    QHash<QString, QByteArray> m_pictures;  // by path
};
