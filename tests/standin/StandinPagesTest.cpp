// The stand-in's pictures as the program fetches them.
#include "StandinPages.h"

#include "StandinCatalogue.h"
#include "StandinServer.h"
#include "TestWait.h"
#include "YarroTest.h"

#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// The picture at address, null when none came.
QImage fetchPicture(const QString& address)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
    if (!waitUntil([&] { return reply->isFinished(); }, 10000) || reply->error() != QNetworkReply::NoError)
        return {};
    return QImage::fromData(reply->readAll());
}

// The painted words of a picture: its white pixels, their share and where they lie.
struct Words
{
    double share = 0;
    QRect area;
};

Words wordsIn(const QImage& image)
{
    Words words;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235) {
                ++count;
                words.area |= QRect(x, y, 1, 1);
            }
        }
    words.share = double(count) / (image.width() * image.height());
    return words;
}

} // namespace

using StandinPagesTest = YarroTest;

TEST_F(StandinPagesTest, TheLiveTabsNoticePicturesCarryTheirWordsWholeAndItsChannelTilesNone)
{
    StandinServer web;
    ASSERT_NE(web.listenOn(0), 0) << web.error().toStdString();
    const StandinCatalogue catalogue(web.origin());
    StandinPages pages(web, catalogue, QStringLiteral("1.0"));
    const QJsonObject index = catalogue.initIndex();

    // The screen labels its four channel tiles; the event and today tiles have only the picture.
    struct Case
    {
        const char* key;
        int characters;  // of the words the picture carries
    };
    for (const Case& c : {Case{"allNavImgUrl", 0}, Case{"cctvNavImgUrl", 0}, Case{"wsNavImgUrl", 0},
                          Case{"localNavImgUrl", 0}, Case{"eventNoticeImgUrl", 2}, Case{"todayNoticeImgUrl", 4}}) {
        SCOPED_TRACE(c.key);
        const QImage picture = fetchPicture(index.value(QLatin1String(c.key)).toString());
        ASSERT_FALSE(picture.isNull());
        const Words words = wordsIn(picture);
        if (c.characters == 0) {
            EXPECT_EQ(words.share, 0.0);
            continue;
        }
        // Large enough to read on the tile, which shows the picture at about half its size, and
        // whole: nothing cut at the edges.
        EXPECT_GT(words.share, 0.01);
        EXPECT_GE(words.area.height(), 30);
        EXPECT_GE(words.area.width(), 30 * c.characters);
        EXPECT_TRUE(picture.rect().adjusted(4, 4, -4, -4).contains(words.area))
            << words.area.x() << "," << words.area.y() << " " << words.area.width() << "x" << words.area.height();
    }
}
