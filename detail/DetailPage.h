#pragma once

#include "FMGVideoPlayViewDelegate.h"
#include "YRORootVC.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Button;
class FMGVideoPlayView;
class FullViewController;
class HotSecondClassCell;
class ImageView;
class JYMaskView;
class Label;
class ScrollView;
class StreamSet;
class TableView;
class TableViewDataSource;
class TableViewDelegate;

// What the three detail pages (series, movie, hot clip) share: the programme they are handed,
// the two columns of their layout, the detail request and the play record, the inline player and
// its move into a full-screen container and back, the full-screen overlay mask, and leaving.
//
// A page that is left (back, or dismissed in any way) is done: its player is stopped, and no
// reply, countdown or delayed call that arrives later shows, plays or records anything.
//
// A detail request that failed (no reply, or no JSON) changes nothing the page shows: it tells
// the network message, and while the page has no programme yet the poster says it in place of
// the play button.
class DetailPage : public YRORootVC, public FMGVideoPlayViewDelegate
{
    Q_OBJECT
public:
    ~DetailPage() override;

    // The programme to show; empty on a new page. Openers present the page only when it is set.
    void setContentId(const QString& contentId);
    QString contentId() const { return m_contentId; }

    FMGVideoPlayView* fmVideoPlayer() const;
    ScrollView* playScrollView() const;
    // The full-screen container, made on first use (and anew after each time it was left).
    FullViewController* fullVc();
    // The full-screen overlay mask in the key window (series and movie pages), null otherwise.
    JYMaskView* blackView() const;
    // The left column's back button and list heading.
    Button* backButton() const;
    // The poster's play button, and the text the poster shows in its place when the programme
    // could not be had (null until then).
    Button* posterPlayButton() const;
    Label* failureLabel() const;

    // The left column's width for the page's screen width: 115, 125, 135 or 145.
    double leftViewWidth() const;
    // The right column's width (w) and the poster's and inline player's height (w × 9 / 16).
    double rightWidth() const;
    double posterHeight() const;
    QRectF inlinePlayerFrame() const;

    // The user id of the account when a user is logged in, else the empty text; read anew each
    // time. Detail requests send it as mobile, play records as userId.
    static QString mobileValue();

    // Posts a play record of this content; nothing is sent without a content id, or once the
    // page has been left. The reply is ignored.
    void savePlayRecordsNetworkRequestWithVideoType(const QString& videoType,
                                                    const std::optional<QString>& contentId);

    // FMGVideoPlayViewDelegate: the player into the full-screen container and back.
    void videoplayViewSwitchOrientation(bool fullScreen) override;
    void videoplayViewPlayNo(qint64 playNo) override;

    // The left column's back button: stops everything and dismisses the page.
    void gobackAction();
    // The page has been left: nothing it receives any more changes what it shows or plays.
    bool isLeaving() const;

    // The generation of the newest detail request (0 before the first), and that of the request
    // whose reply the page has taken (the newest one once its reply has come or it failed).
    quint64 detailGeneration() const { return m_detailGeneration; }
    quint64 shownGeneration() const { return m_shownGeneration; }

    // Height of a text laid out at a width in the system font of a size, in whole lines.
    static double textHeight(const QString& text, double fontSize, double width);

protected:
    explicit DetailPage(QWidget* parent = nullptr);

    // How the page moves its player into full screen: the growth's length, whether the tool bar
    // is hidden while the player grows (and shown fully after), and whether the way back is
    // animated (over the same length) or at once.
    struct FullScreenStyle
    {
        qint64 enterMs = 200;
        bool hideToolBarWhileGrowing = false;
        bool animateBack = false;
    };
    virtual FullScreenStyle fullScreenStyle() const = 0;

    // The page's background pattern.
    void applyBackgroundPattern();
    // The left column: panel, back button with the title, the "给力推荐" heading, the "more"
    // icon, and the line between the columns. Returns the panel the page puts its list on.
    ImageView* buildLeftColumn(const QString& title, const QRectF& titleFrame, bool centredTitle);
    // The right column's scroll view, content height H + extra.
    ScrollView* buildPlayScrollView(double extraContentHeight);
    // The poster with its play button (centre given in the poster's coordinates).
    ImageView* buildPoster(const QPointF& playButtonCentre, std::function<void()> playAction,
                           Button** playButton = nullptr);

    // Makes the player view as every page does: delegate and container the page, not live.
    FMGVideoPlayView* createPlayer();
    // Puts the player in the right column over the poster (when it is not there already).
    void placePlayerInColumn();
    // Gives the player another quality's address of a programme: when the player holds one of
    // the programme's addresses, the new one goes on from the same place; otherwise it starts at
    // its beginning.
    void loadQuality(const QString& address, const StreamSet& programme);

    // Sends the detail request for contentId to path; apply runs with the reply unless a newer
    // request has been sent since or the page has been left, or the request failed (then the
    // page shows the failure).
    void sendDetailRequest(const QString& path, const QString& contentId,
                           std::function<void(const QJsonValue& reply)> apply);

    // Tells that the programme cannot be had: the network message in a toast and, while no
    // programme has been shown, on the poster in place of the play button.
    void showRequestFailure();

    // Pauses the player, stops its tick and unselects its play button.
    virtual void stopPlayer();
    // The page's own part of leaving (countdown, web view); runs before the player stops.
    virtual void willLeave() {}

    // The full-screen overlay: the mask in the key window, hidden.
    JYMaskView* makeBlackView();
    // Shows (true) or hides the mask, holding the player's tool bars up while it shows.
    void setOverlayOpen(bool open);
    // An overlay button on the player's top bar: title font 13, a white frame around the title.
    Button* makeOverlayButton(const QRectF& frame, const QString& title, int tag);
    // A selection list (qualities, episodes): rows 35 high on the dark background, hidden.
    TableView* makeSelectionList(QWidget* parent, const QRectF& frame, const QString& name);
    // A selection row of list under identifier, 90 wide, titled.
    static HotSecondClassCell* selectionCell(TableView* list, const QString& identifier,
                                             const QString& title);
    // Opens a selection list upwards from a button: rows 35 high, touches with two rows or more,
    // the row selected when it is in the list.
    static void openListAbove(TableView* list, const QRectF& buttonFrame, int rows, int selectedRow);
    // Frames a list with rows of 35, takes touches with two rows or more and selects a row.
    static void showList(TableView* list, const QRectF& frame, int rows, int selectedRow);

    // The network type as the stream choice reads it.
    static QString networkType();

private:
    QString m_contentId;
    QPointer<FMGVideoPlayView> m_fmVideoPlayer;
    QPointer<ScrollView> m_playScrollView;
    QPointer<FullViewController> m_fullVc;
    QPointer<JYMaskView> m_blackView;
    QPointer<Button> m_backButton;
    QPointer<ImageView> m_poster;
    QPointer<Button> m_posterPlayButton;
    QPointer<Label> m_failureLabel;
    bool m_programmeShown = false; // a detail reply has been applied
    quint64 m_detailGeneration = 0;
    quint64 m_shownGeneration = 0;
    bool m_left = false;
};
