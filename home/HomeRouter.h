#pragma once

#include "MovieListModel.h"
#include "TuijianListModel.h"

#include <QString>
#include <QStringList>

#include <optional>

class QRectF;
class ViewController;
class YROBannerView;
template <class Record>
class HomeList;

// Where the home screens' posters and tiles lead: the detail pages by content id, the live
// channel screen by category, the VR player by stream address. Every screen is created new,
// given its values and presented over from; a detail page only when its content id is there and
// not empty, the VR player only for an http or https address.
class HomeRouter
{
public:
    // The series or variety page, the movie page and the hot-clip page, without animation.
    static bool openSeries(ViewController* from, const std::optional<QString>& contentId, const QString& backTpye);
    static bool openMovie(ViewController* from, const std::optional<QString>& contentId, const QString& backTpye,
                          const std::optional<QStringList>& urlArr = std::nullopt);
    static bool openHotClip(ViewController* from, const std::optional<QString>& contentId);
    // A recommendation by its content type: "01" the series page ("追剧"), "02" the movie page
    // (movieTitle), "03" the hot-clip page; any other type opens nothing.
    static bool openRecommendation(ViewController* from, const TuijianListModel& record, const QString& movieTitle);
    // The live channel screen of a category, animated.
    static void openLiveChannels(ViewController* from, const std::optional<QString>& category);
    // The sports screen, animated.
    static void openSports(ViewController* from);
    // The 360-degree player for a stream address, animated.
    static bool openVRPlayer(ViewController* from, const QString& address);

    // The recommend page's banner over frame, made hidden and without pictures: a tap opens the
    // movie page (movieTitle) of the recommendation at the index on show.
    static YROBannerView* recommendationBanner(ViewController* screen, const HomeList<TuijianListModel>* recommendations,
                                               const QRectF& frame, const QString& movieTitle);

    // A movie's stream addresses, best first, the absent and empty ones left out.
    static QStringList streamAddresses(const MovieListModel& record);
    // Whether text is an http or https address with a host.
    static bool isWebAddress(const QString& text);
    // A web page's address as a reply links it: without the spaces and tabs at its ends; none
    // unless it is then an http or https address with a host.
    static std::optional<QString> webPageAddress(const std::optional<QString>& link);
};
