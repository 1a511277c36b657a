/*
 * Provides the shared machinery of the detail screens, which build their layout from these parts.
 * The parts are a left column with a back button and a recommendations heading, and a scrolling
 * right column holding a 16:9 poster with its play button. Detail requests carry a generation
 * number, so only the reply to the latest request changes the page. The player is owned by the
 * page until it is moved into the column or into the full-screen container and back. The mask
 * lives in the key window, and selection lists open above their buttons. gobackAction runs once:
 * it stops playback, marks the page left, and asks the presenter to dismiss it.
 */
#include "DetailPage.h"

#include "AccountKeys.h"
#include "AppConfig.h"
#include "FMGVideoPlayView.h"
#include "FullView.h"
#include "FullViewController.h"
#include "HotSecondClassCell.h"
#include "JYMaskView.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "RequestEnvelope.h"
#include "StreamSet.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Window.h"

#include <QPalette>

DetailPage::DetailPage(QWidget* parent)
    : YRORootVC(parent)
{
}

// data() is null when the mask has already been destroyed, and deleting null does nothing.
DetailPage::~DetailPage()
{
    // The mask lives in the key window; it goes with the page.
    delete m_blackView.data();
}

void DetailPage::setContentId(const QString& contentId)
{
    m_contentId = contentId;
}

FMGVideoPlayView* DetailPage::fmVideoPlayer() const
{
    return m_fmVideoPlayer;
}

ScrollView* DetailPage::playScrollView() const
{
    return m_playScrollView;
}

JYMaskView* DetailPage::blackView() const
{
    return m_blackView;
}

Button* DetailPage::backButton() const
{
    return m_backButton;
}

Button* DetailPage::posterPlayButton() const
{
    return m_posterPlayButton;
}

Label* DetailPage::failureLabel() const
{
    return m_failureLabel;
}

FullViewController* DetailPage::fullVc()
{
    // The container is created on the first full-screen switch and reused by every later one.
    if (!m_fullVc)
        m_fullVc = new FullViewController;
    return m_fullVc;
}

double DetailPage::leftViewWidth() const
{
    return FMGVideoPlayView::leftViewWidthFor(newSCREENW);
}

double DetailPage::rightWidth() const
{
    // The right column is what remains of the screen width after the left column and its 1.5-wide
    // line.
    return newSCREENW - leftViewWidth() - 1.5;
}

double DetailPage::posterHeight() const
{
    // The poster uses a 16:9 ratio: a right column 480 wide gives a poster 270 high.
    return rightWidth() * 9 / 16;
}

QRectF DetailPage::inlinePlayerFrame() const
{
    // Both the poster and the inline player use this frame, 5 below the top of the column's
    // content.
    return {0, 5, rightWidth(), posterHeight()};
}

QString DetailPage::mobileValue()
{
    const UserDefaults& defaults = UserDefaults::standard();
    // A user who is not logged in sends an empty mobile value, and so does a logged-in user with
    // no stored id.
    if (!defaults.boolValue(AccountKeys::YarroisLogin))
        return {};
    return defaults.string(AccountKeys::userId).value_or(QString());
}

QString DetailPage::networkType()
{
    return NetWorkTest::GetNetWorkType();
}

double DetailPage::textHeight(const QString& text, double fontSize, double width)
{
    // The label is unparented and used only to measure; zero lines means unlimited wrapping at the
    // given width.
    Label measure;
    measure.setFont(Label::systemFont(fontSize));
    measure.setNumberOfLines(0);
    measure.setText(text);
    return measure.sizeThatFits(width).height();
}

bool DetailPage::isLeaving() const
{
    // True once gobackAction has run, or while the page is being dismissed by any path.
    return m_left || isBeingDismissed();
}

// ---------------------------------------------------------------------------------------------
// Requests

void DetailPage::sendDetailRequest(const QString& path, const QString& contentId,
                                   std::function<void(const QJsonValue&)> apply)
{
    // A page that is leaving sends nothing and leaves the generation counter unchanged.
    if (isLeaving())
        return;
    // Each request raises the counter, so a reply is applied only if no newer request was sent
    // after it.
    const quint64 generation = ++m_detailGeneration;
    const QString params = RequestEnvelope::paramText({{QStringLiteral("contentId"), contentId},
                                                       {QStringLiteral("mobile"), mobileValue()}});
    QPointer<DetailPage> self(this);
    RequestEnvelope::post(AppConfig::apiBaseUrl() + path, params, this,
                          [self, generation, apply = std::move(apply)](const QJsonValue& reply, const auto& error) {
                              // A reply to an older pick, or to a page that has been left, shows
                              // nothing.
                              if (!self || self->isLeaving() || generation != self->m_detailGeneration)
                                  return;
                              // Recorded before the failure check, so even a failed reply counts
                              // as the latest one shown.
                              self->m_shownGeneration = generation;
                              if (NetWorkRequest::isFailedReply(reply, error)) {
                                  self->showRequestFailure();
                                  return;
                              }
                              // Once any programme has loaded, later failures show only the toast
                              // and leave the poster alone.
                              self->m_programmeShown = true;
                              if (self->m_failureLabel)
                                  self->m_failureLabel->hide();
                              if (self->m_posterPlayButton)
                                  self->m_posterPlayButton->show();
                              // apply runs only for the latest successful reply, and only after
                              // the failure label is hidden and the play button shown.
                              apply(reply);
                          });
}

void DetailPage::showRequestFailure()
{
    const QString message = QStringLiteral("请检查网络");
    displayMessageWithText(message);
    // A programme on show stays, and so does its play button.
    if (m_programmeShown || !m_poster)
        return;
    // This runs only when nothing has been shown yet and a poster exists; the play button is
    // hidden behind the failure message.
    if (m_posterPlayButton)
        m_posterPlayButton->hide();
    // The label is made once per page and reused, with its text reset on every failure.
    if (!m_failureLabel) {
        // It covers the whole poster, the play sign the placeholder picture draws included.
        auto* label = new Label(QRectF(QPointF(0, 0), m_poster->frame().size()), m_poster);
        label->setObjectName(QStringLiteral("failureLabel"));
        // The opaque fill hides the placeholder image beneath it.
        label->setBackgroundColor(QColor(29, 27, 43));
        label->setFont(Label::systemFont(15));
        label->setTextColor(Qt::white);
        label->setTextAlignment(Qt::AlignCenter);
        m_failureLabel = label;
    }
    m_failureLabel->setText(message);
    m_failureLabel->show();
}

void DetailPage::savePlayRecordsNetworkRequestWithVideoType(const QString& videoType,
                                                            const std::optional<QString>& contentId)
{
    // Nothing is sent while leaving, or when the content id is absent or empty.
    if (isLeaving() || !contentId || contentId->isEmpty())
        return;
    const QString params = RequestEnvelope::paramText({{QStringLiteral("userId"), mobileValue()},
                                                       {QStringLiteral("videoType"), videoType},
                                                       {QStringLiteral("contentId"), *contentId}});
    // The reply is ignored, so a failed save shows nothing.
    RequestEnvelope::post(AppConfig::apiBaseUrl() + QStringLiteral("/savePlayRecords"), params, this,
                          [](const QJsonValue&, const auto&) {});
}

// ---------------------------------------------------------------------------------------------
// Building

void DetailPage::applyBackgroundPattern()
{
    QPalette palette = this->palette();
    // The image becomes the Window brush, so Qt tiles it over the page's whole background.
    palette.setBrush(QPalette::Window, QBrush(Resources::image(QStringLiteral("bg_all_big.jpg"))));
    setPalette(palette);
    setAutoFillBackground(true);
}

ImageView* DetailPage::buildLeftColumn(const QString& title, const QRectF& titleFrame, bool centredTitle)
{
    // The column is as wide as leftViewWidth and as tall as the screen.
    const double L = leftViewWidth();
    const double H = newSCREENH;

    auto* panel = new ImageView(QRectF(0, 0, L, H), this);
    panel->setObjectName(QStringLiteral("leftColumn"));
    panel->setImage(Resources::image(QStringLiteral("bg_nav_Live")));
    panel->setUserInteractionEnabled(true);

    // This rule sits at y 42.5, just under the 44-high back button.
    auto* rule = new ImageView(QRectF(0, 42.5, L, 1.5), panel);
    rule->setImage(Resources::image(QStringLiteral("line1")));

    auto* back = new Button(panel);
    back->setObjectName(QStringLiteral("gobackButton"));
    // The back button covers the full width of the column's top strip, and its tap calls
    // gobackAction.
    back->setGeometry(0, 0, int(L), 44);
    back->setTapAction([this] { gobackAction(); });
    m_backButton = back;
    auto* arrow = new ImageView(QRectF(10, 13, 18, 18), back);
    arrow->setImage(Resources::image(QStringLiteral("btn_back")));
    auto* titleLabel = new Label(titleFrame, back);
    titleLabel->setObjectName(QStringLiteral("backTitle"));
    titleLabel->setFont(Label::systemFont(17));
    titleLabel->setTextColor(Qt::white);
    // Centring applies only to the horizontal axis.
    if (centredTitle)
        titleLabel->setTextAlignment(Qt::AlignHCenter);
    titleLabel->setText(title);

    auto* heading = new Label(QRectF(10, 54, 65, 25), panel);
    heading->setFont(Label::systemFont(15));
    heading->setTextColor(Qt::white);
    heading->setText(QStringLiteral("给力推荐"));
    // The underline is drawn at y 24 inside the 25-high heading, so it sits along the heading's
    // bottom.
    auto* underline = new View(QRectF(0, 24, 61, 1), heading);
    underline->setBackgroundColor(Qt::white);

    auto* more = new Button(panel);
    more->setGeometry(QRectF(L - 40, 42.5, 40, 40).toRect());
    more->setImage(Resources::image(QStringLiteral("btn_gengduo")));
    // The insets move the image 10 points down inside the 40-square button.
    more->setImageEdgeInsets(QMarginsF(0, 10, 0, -10));

    // The column line is a child of the page, not of the panel, and sits just right of the column.
    auto* line = new View(QRectF(L, 0, 1.5, H), this);
    line->setObjectName(QStringLiteral("columnLine"));
    line->setBackgroundColor(QColor(63, 112, 148));
    return panel;
}

ScrollView* DetailPage::buildPlayScrollView(double extraContentHeight)
{
    const double L = leftViewWidth();
    auto* scroll = new ScrollView(this);
    scroll->setObjectName(QStringLiteral("playScrollView"));
    // The scroll view starts after the 1.5-wide column line and takes the rest of the width.
    scroll->setFrame(QRectF(L + 1.5, 0, rightWidth(), newSCREENH));
    // The content width is 0, and the height exceeds the screen by extraContentHeight, so only
    // vertical scrolling has room.
    scroll->setContentSize(QSizeF(0, newSCREENH + extraContentHeight));
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    m_playScrollView = scroll;
    return scroll;
}

ImageView* DetailPage::buildPoster(const QPointF& playButtonCentre, std::function<void()> playAction,
                                   Button** playButton)
{
    // m_playScrollView must already exist, since the poster goes into its content view.
    auto* poster = new ImageView(inlinePlayerFrame(), m_playScrollView->contentView());
    poster->setObjectName(QStringLiteral("playImageBg"));
    poster->setImage(Resources::image(QStringLiteral("bg_media_default")));
    poster->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    poster->setClipsToBounds(true);
    poster->setUserInteractionEnabled(true);

    auto* play = new Button(poster);
    play->setObjectName(QStringLiteral("playButton"));
    play->setImage(Resources::image(QStringLiteral("btn_bofang")));
    // The 50-square button is centred on the given point in the poster's coordinates.
    play->setGeometry(QRectF(playButtonCentre.x() - 25, playButtonCentre.y() - 25, 50, 50).toRect());
    play->setTapAction(std::move(playAction));
    if (playButton)
        *playButton = play;
    // The failure path and the request replies reach the poster and its button through these
    // fields.
    m_poster = poster;
    m_posterPlayButton = play;
    return poster;
}

FMGVideoPlayView* DetailPage::createPlayer()
{
    // Owned by the page until it goes into the column (or full screen), so a page that never
    // played still takes its player with it.
    auto* player = FMGVideoPlayView::videoPlayView(this);
    // The page is the player's delegate, so the switch and play callbacks below arrive here.
    player->setDelegate(this);
    player->setContrainerViewController(this);
    player->isSetFullscreen(false);
    // The player starts hidden and not in full screen; placePlayerInColumn keeps whatever
    // visibility it has.
    player->hide();
    m_fmVideoPlayer = player;
    return player;
}

void DetailPage::placePlayerInColumn()
{
    FMGVideoPlayView* player = m_fmVideoPlayer;
    if (!player || !m_playScrollView)
        return;
    QWidget* column = m_playScrollView->contentView();
    // Reparenting happens only when the player is elsewhere; reparenting in Qt hides a widget, so
    // its earlier visibility is restored afterwards.
    if (player->parentWidget() != column) {
        const bool hidden = player->isHidden();
        player->setParent(column);
        player->setFrame(inlinePlayerFrame());
        player->setVisible(!hidden);
    }
    // Raising is done every time so the player stays above the poster in the column.
    player->raise();
}

void DetailPage::loadQuality(const QString& address, const StreamSet& programme)
{
    FMGVideoPlayView* player = m_fmVideoPlayer;
    if (!player)
        return;
    // The playback position is kept only when the current address is one of this programme's
    // qualities. Switching between two qualities of one programme resumes at the current time; any
    // other address starts at 0.
    const bool sameProgramme = programme.qualityOf(player->urlString()).has_value();
    player->setUrlString(address, sameProgramme ? player->player()->currentTime() : 0.0);
}

// ---------------------------------------------------------------------------------------------
// Full screen

void DetailPage::videoplayViewSwitchOrientation(bool fullScreen)
{
    // Guarded pointers, because the completion blocks may run after the player or the page has
    // gone.
    QPointer<FMGVideoPlayView> player = m_fmVideoPlayer;
    if (!player || isLeaving())
        return;
    const FullScreenStyle style = fullScreenStyle();
    if (fullScreen) {
        // A switch to full screen while a view is already presented is ignored.
        if (presentedViewController())
            return;
        player->backView()->show();
        QPointer<FullViewController> container = fullVc();
        // The container is presented without animation; the player's own animation provides the
        // visible growth.
        presentViewController(container, false, [player, container, style] {
            if (!player || !container)
                return;
            FullView* target = container->view();
            const QRectF from = player->frame();
            player->setParent(target);
            // The player keeps its inline size, is centred in the container, and then grows to
            // fill the container's bounds.
            player->setFrame(QRectF(QPointF(0, 0), from.size()));
            player->setCenter(QRectF(target->rect()).center());
            player->show();
            player->raise();
            // The tool bar is hidden while the player grows and shown again when the animation
            // ends, if the style asks for it.
            if (style.hideToolBarWhileGrowing)
                FMGVideoPlayView::setAlpha(player->toolView(), 0);
            const QRectF bounds(target->rect());
            player->animate(style.enterMs, [bounds](View& v) { v.setFrame(bounds); },
                            [player, style](bool) {
                                if (player && style.hideToolBarWhileGrowing)
                                    FMGVideoPlayView::setAlpha(player->toolView(), 1);
                            });
        });
        return;
    }

    // The back view and the mask are hidden before the player returns.
    player->backView()->hide();
    if (m_blackView)
        m_blackView->hide();
    // The inline frame as the column was when the switch began.
    const QRectF inlineFrame = inlinePlayerFrame();
    QPointer<ScrollView> column = m_playScrollView;
    const auto putBack = [player, column, inlineFrame, style] {
        if (!player || !column)
            return;
        // The window position is taken before reparenting, so the animated return starts where the
        // player was on screen.
        const QPoint at = player->mapTo(player->window(), QPoint(0, 0));
        player->setParent(column->contentView());
        player->show();
        player->raise();
        // Without animation, the player jumps straight to the inline frame.
        if (!style.animateBack) {
            player->setFrame(inlineFrame);
            return;
        }
        // The old window position is mapped into the column's content, so the player shrinks from
        // that spot to the inline frame.
        const QPoint origin = column->contentView()->mapFrom(column->window(), at);
        player->setFrame(QRectF(origin, player->frame().size()));
        player->animate(style.enterMs, [inlineFrame](View& v) { v.setFrame(inlineFrame); });
    };
    // The player is moved back after the container is dismissed, or at once when nothing is
    // presented.
    if (presentedViewController())
        dismissViewController(false, putBack);
    else
        putBack();
}

void DetailPage::videoplayViewPlayNo(qint64)
{
}

// ---------------------------------------------------------------------------------------------
// Overlay

JYMaskView* DetailPage::makeBlackView()
{
    // The mask covers the whole screen except its top 40 points.
    auto* mask = new JYMaskView(QRectF(0, 40, newSCREENW, newSCREENH - 40));
    mask->setObjectName(QStringLiteral("blackView"));
    QColor colour(39, 37, 54);
    colour.setAlphaF(0.7f);
    mask->setMaskColor(colour);
    // With a key window, the mask becomes an overlay there; otherwise it is a child of the page.
    // Either way it starts hidden.
    if (Window* window = Window::keyWindow())
        window->addOverlay(mask);
    else
        mask->setParent(this);
    mask->hide();
    m_blackView = mask;
    return mask;
}

void DetailPage::setOverlayOpen(bool open)
{
    // Without a mask this does nothing, and the player's tap timer is left alone.
    if (!m_blackView)
        return;
    m_blackView->setVisible(open);
    // The player is told whether the overlay is open through stopTapTimer.
    if (m_fmVideoPlayer)
        m_fmVideoPlayer->stopTapTimer(open);
    if (open)
        m_blackView->raise();
}

Button* DetailPage::makeOverlayButton(const QRectF& frame, const QString& title, int tag)
{
    // The button goes into the player's back view, so m_fmVideoPlayer must already exist.
    auto* button = new Button(m_fmVideoPlayer->backView());
    button->setGeometry(frame.toRect());
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(Label::systemFont(13));
    ::setTag(button, tag);
    // The bordered 40 by 20 label draws a box at (5, 10) inside the button.
    auto* box = new Label(QRectF(5, 10, 40, 20), button);
    box->setBorderWidth(1);
    box->setBorderColor(Qt::white);
    return button;
}

TableView* DetailPage::makeSelectionList(QWidget* parent, const QRectF& frame, const QString& name)
{
    auto* list = new TableView(parent);
    list->setObjectName(name);
    list->setFrame(frame);
    list->setBackgroundColor(YRORootVC::baseBackgroundColor());
    list->setRowHeight(35);
    list->setShowsVerticalScrollIndicator(false);
    list->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Data source and delegate are attached only when the page also implements those interfaces.
    if (auto* source = dynamic_cast<TableViewDataSource*>(this))
        list->setDataSource(source);
    if (auto* delegate = dynamic_cast<TableViewDelegate*>(this))
        list->setDelegate(delegate);
    list->hide();
    return list;
}

HotSecondClassCell* DetailPage::selectionCell(TableView* list, const QString& identifier, const QString& title)
{
    // Reuse is keyed by identifier; the selected background and the 90 width are set only on new
    // cells.
    auto* cell = list->dequeueReusableCell<HotSecondClassCell>(identifier);
    if (!cell) {
        cell = new HotSecondClassCell(TableViewCell::Style::Default, identifier);
        auto* selected = new ImageView;
        selected->setImage(Resources::image(QStringLiteral("cellBlack")));
        cell->setSelectedBackgroundView(selected);
        cell->setCellWidth(90);
    }
    // The title is set on every call, so a reused cell shows the new row's text.
    cell->title()->setText(title);
    return cell;
}

void DetailPage::showList(TableView* list, const QRectF& frame, int rows, int selectedRow)
{
    list->setFrame(frame);
    list->show();
    list->raise();
    // The data is reloaded after the list is shown and raised, so the new row count applies before
    // any row is selected.
    list->reloadData();
    // A list with fewer than two rows is shown but takes no taps.
    list->setUserInteractionEnabled(rows >= 2);
    // A row is selected, scrolled to the top, only when the index lies within the row count.
    if (selectedRow >= 0 && selectedRow < rows)
        list->selectRowAtIndexPath(IndexPath::forRow(selectedRow, 0), true, TableView::ScrollPosition::Top);
}

void DetailPage::openListAbove(TableView* list, const QRectF& buttonFrame, int rows, int selectedRow)
{
    // The list ends 5 above the button and starts 20 left of it. A button at (300, 200) with 3
    // rows gives a list at (280, 90), 90 wide and 105 high.
    showList(list, QRectF(buttonFrame.x() - 20, buttonFrame.y() - 35.0 * rows - 5, 90, 35.0 * rows),
             rows, selectedRow);
}

// ---------------------------------------------------------------------------------------------
// Leaving

void DetailPage::stopPlayer()
{
    FMGVideoPlayView* player = m_fmVideoPlayer;
    if (!player)
        return;
    // The timer is removed first, and the play button is shown unselected to match the paused
    // player.
    player->removeTimer();
    player->player()->pause();
    player->player()->setRate(0);
    player->playOrPauseBtn()->setSelected(false);
    if (QWidget* danmaku = player->danmakuView())
        danmaku->hide();
}

void DetailPage::gobackAction()
{
    // Only the first call acts; later taps do nothing.
    if (m_left)
        return;
    if (m_blackView) {
        // Out of the window: the mask goes with the page.
        m_blackView->hide();
        m_blackView->setParent(this);
    }
    // willLeave runs before playback stops and before m_left is set.
    willLeave();
    stopPlayer();
    // From here on isLeaving is true, so late replies and full-screen switches are ignored.
    m_left = true;
    // The presenter dismisses with animation; a page with no presenter stays where it is.
    if (ViewController* presenting = presentingViewController())
        presenting->dismissViewController(true);
}
