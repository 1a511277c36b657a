#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The stand-in's own catalogue: series, variety shows, movies in five genres, VR items and hot
// clips (one of them a web page), with the replies of the video back end's list, detail, search
// and recommendation services built from it. Pictures and streams are addresses on the
// stand-in's web server (webOrigin).
class StandinCatalogue
{
public:
    struct Title
    {
        QString cid;
        QString name;
        QString videoType;   // "01" series or variety, "02" movie or VR, "03" hot clip
        QString genre;       // shown as the type line
        QString column;      // "series", "variety", "movie1".."movie5", "vr", "hot"
        QString description;
        int episodes = 0;    // series and variety
    };

    explicit StandinCatalogue(QString webOrigin);

    const Title* find(const QString& cid) const;
    // The title a picture key stands for (a content id, or a fixed key of the tiles).
    QString pictureTitle(const QString& key) const;

    // A page of a home list: "datas", "total" and "currentTotal".
    QJsonObject seriesPage(int pageIndex, int size) const;
    QJsonObject varietyPage(int pageIndex, int size) const;
    // A movie genre, or the VR list, by the column id the home screen sends.
    QJsonObject moviePage(const QString& twoColumnid, int pageIndex, int size) const;
    QJsonObject hotPage(const QString& columnid) const;
    // "everyoneWatching" and "likeWatch" ("datas").
    QJsonObject recommendations(const QString& kind) const;
    QJsonObject initIndex() const;
    QJsonObject seriesView(const QString& cid) const;
    QJsonObject movieContentView(const QString& cid) const;
    QJsonObject hotVideoContentView(const QString& cid) const;
    // Every title whose name holds keywords ("videoData").
    QJsonObject search(const QString& keywords) const;
    // A title as a play record, recommendation or search result.
    QJsonObject tuijianRecord(const Title& title) const;

    QString picture(const QString& kind, const QString& key) const;
    QString stream(const QString& name) const;
    QString webOrigin() const { return m_web; }

private:
    void add(Title title);
    QJsonObject listPage(const QList<const Title*>& titles, int pageIndex, int size,
                         QJsonObject (StandinCatalogue::*record)(const Title&) const) const;
    QList<const Title*> column(const QString& column) const;
    QJsonObject tvRecord(const Title& title) const;
    QJsonObject movieRecord(const Title& title) const;
    QJsonObject hotRecord(const Title& title) const;
    QJsonArray strip(const Title& around, const QString& column, int count) const;

    QString m_web;
    QList<Title> m_titles;
    QHash<QString, qsizetype> m_index;
};
