/*
 * Turns home-screen taps into new screens. Each open method checks its inputs, creates its screen,
 * gives it its values and presents it over from; it returns false or does nothing when from is
 * null or a required id or address is unusable. openRecommendation sends a recommendation record
 * to the series, movie or hot-clip opener by its type code. recommendationBanner wires banner taps
 * to openMovie. The remaining helpers turn records and reply links into addresses, with
 * webPageAddress and openVRPlayer both relying on isWebAddress.
 */
#include "HomeRouter.h"

#include "HomeList.h"
#include "HomeRecords.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "PlayerViewController.h"
#include "TVSecondClassVC.h"
#include "YROBannerView.h"
#include "YROiPhoneSportSecondVC.h"
#include "YROiPhoneTVSecondVC.h"

#include <QUrl>

bool HomeRouter::openSeries(ViewController* from, const std::optional<QString>& contentId, const QString& backTpye)
{
    // Both checks run before the page is created, so a refused call allocates nothing.
    if (!from || !HomeRecords::isPresent(contentId))
        return false;
    auto* page = new TVSecondClassVC;
    page->setContentId(*contentId);
    page->setBackTpye(backTpye);
    from->presentViewController(page, false);
    return true;
}

bool HomeRouter::openMovie(ViewController* from, const std::optional<QString>& contentId, const QString& backTpye,
                           const std::optional<QStringList>& urlArr)
{
    if (!from || !HomeRecords::isPresent(contentId))
        return false;
    auto* page = new MovieSecondClassVC;
    page->setContentId(*contentId);
    page->setBackTpye(backTpye);
    if (urlArr)
        page->setUrlArr(*urlArr);
    from->presentViewController(page, false);
    return true;
}

bool HomeRouter::openHotClip(ViewController* from, const std::optional<QString>& contentId)
{
    if (!from || !HomeRecords::isPresent(contentId))
        return false;
    auto* page = new HotSecondClassVC;
    page->setContentId(*contentId);
    from->presentViewController(page, false);
    return true;
}

bool HomeRouter::openRecommendation(ViewController* from, const TuijianListModel& record, const QString& movieTitle)
{
    // An absent type becomes the empty string, which matches no code and ends in false.
    const QString type = record.TuijianVideoType.value_or(QString());
    if (type == QLatin1String("01"))
        return openSeries(from, record.TuijianCId, QStringLiteral("追剧"));
    if (type == QLatin1String("02"))
        return openMovie(from, record.TuijianCId, movieTitle);
    if (type == QLatin1String("03"))
        return openHotClip(from, record.TuijianCId);
    return false;
}

void HomeRouter::openLiveChannels(ViewController* from, const std::optional<QString>& category)
{
    if (!from)
        return;
    auto* screen = new YROiPhoneTVSecondVC;
    // Without a category the screen keeps whatever back title it starts with.
    if (category)
        screen->setBackTpye(*category);
    from->presentViewController(screen, true);
}

void HomeRouter::openSports(ViewController* from)
{
    if (from)
        from->presentViewController(new YROiPhoneSportSecondVC, true);
}

bool HomeRouter::openVRPlayer(ViewController* from, const QString& address)
{
    if (!from || !isWebAddress(address))
        return false;
    auto* player = new PlayerViewController;
    player->initParams(QUrl(address));
    from->presentViewController(player, true);
    return true;
}

YROBannerView* HomeRouter::recommendationBanner(ViewController* screen,
                                                const HomeList<TuijianListModel>* recommendations,
                                                const QRectF& frame, const QString& movieTitle)
{
    // The lambda holds the raw list pointer, so the list must outlive the banner. Each tap reads
    // the list at tap time, so records added after the banner was made can still be opened.
    auto* banner = new YROBannerView({}, frame, 2, [screen, recommendations, movieTitle](qint64 index) {
        // An index past the list is an empty record, which opens nothing.
        openMovie(screen, recommendations->item(index).TuijianCId, movieTitle);
    }, screen);
    banner->hide();
    return banner;
}

QStringList HomeRouter::streamAddresses(const MovieListModel& record)
{
    QStringList addresses;
    // The order sets the preference: with only the sd and plain addresses present, the result is
    // [sd, plain].
    for (const auto& address : {record.movieSuperPlayUrl, record.movieSdPlayUrl, record.movieHplayUrl,
                                record.moviePlayUrl}) {
        if (HomeRecords::isPresent(address))
            addresses.append(*address);
    }
    return addresses;
}

bool HomeRouter::isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

std::optional<QString> HomeRouter::webPageAddress(const std::optional<QString>& link)
{
    if (!link)
        return std::nullopt;
    const QString& text = *link;
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces and tabs are stripped, not newlines. A link made only of blanks leaves an empty
    // address, which isWebAddress rejects, giving nullopt.
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    const QString address = text.mid(begin, end - begin);
    if (!isWebAddress(address))
        return std::nullopt;
    return address;
}
