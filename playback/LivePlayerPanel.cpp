/*
 * Drives the live screen's full-screen player and its stream-quality menu. The constructor builds
 * the hidden player, a title label, a button covering the player's back button, a quality button,
 * and a mask holding a table used as the menu, with this object as the table's data source and
 * delegate. playChoice opens a stream and keeps its variant addresses for the menu; choosing a row
 * pauses, switches the address and plays. closePlayer and stopForLeaving unload the stream and
 * clear the screen's full-screen state, and the latter also deletes the mask.
 */
#include "LivePlayerPanel.h"

#include "FMGVideoPlayView.h"
#include "HotSecondClassCell.h"
#include "JYMaskView.h"
#include "base/Resources.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/ViewController.h"
#include "window/Window.h"

namespace {

// Menu background, also the base colour of the translucent mask.
const QColor kMenuColor(39, 37, 54);

} // namespace

LivePlayerPanel::LivePlayerPanel(ViewController* screen, const ScreenMetrics& metrics, Style style)
    : QObject(screen)
    , m_metrics(metrics)
    , m_style(std::move(style))
{
    // Screen size in points; the player and mask are laid out against it once, at construction.
    const double w = metrics.newSCREENW;
    const double h = metrics.newSCREENH;

    // The player stays hidden, without its tool view, until openPlayer shows it.
    m_player = FMGVideoPlayView::videoPlayView(screen);
    m_player->setFrame(QRectF(0, 0, w, h));
    m_player->setContrainerViewController(screen);
    m_player->showToolView(false);
    m_player->isSetFullscreen(true);
    m_player->hide();
    m_player->raise();
    // The top bar holding the title and buttons lives on backView.
    m_player->backView()->show();
    // The player fills the screen already: a full-screen toggle would have nothing to do.
    m_player->fullScreenBtn()->hide();

    // Channel title, 65% of the screen width, starting 35 points in.
    m_channelLabel = new Label(QRectF(35, 10, 0.65 * w, 20), m_player->backView());
    m_channelLabel->setObjectName(QStringLiteral("episodePlayLb"));
    m_channelLabel->setFont(Label::systemFont(14));
    m_channelLabel->setTextColor(Qt::white);
    m_channelLabel->show();

    // Over the player's own back button, which would leave full screen.
    m_playerBackButton = new Button(m_player->backView());
    m_playerBackButton->setObjectName(QStringLiteral("playerBackButton"));
    // Clicking this button is also how the full-screen exit set in openPlayer leaves the player.
    m_playerBackButton->setGeometry(0, 0, 80, 40);
    m_playerBackButton->show();

    m_qualityButton = new Button(m_player->backView());
    m_qualityButton->setObjectName(QStringLiteral("episodePlayTypeBtn"));
    // Right end of the bar: x is w minus 80 and the button is 60 wide, so 20 points stay free at
    // the edge.
    m_qualityButton->setGeometry(QRectF(w - 80, 0, 60, 40).toRect());
    m_qualityButton->setTitle(m_style.qualityTitle);
    m_qualityButton->setTitleColor(Qt::white);
    m_qualityButton->setTitleFont(Label::systemFont(13));
    // An empty bordered label gives the button its white outline under the title.
    auto* frameLabel = new Label(QRectF(5, 10, 50, 20), m_qualityButton);
    frameLabel->setObjectName(QStringLiteral("qualityFrame"));
    frameLabel->setBorderWidth(1);
    frameLabel->setBorderColor(Qt::white);
    frameLabel->show();
    // Shown once a stream with variants plays.
    m_qualityButton->hide();

    // The mask lies on the key window, above the screen, and leaves the bar's 40 points free.
    m_mask = new JYMaskView(QRectF(0, 40, w, h - 40));
    m_mask->setObjectName(QStringLiteral("blackView"));
    QColor maskColor = kMenuColor;
    maskColor.setAlphaF(0.7);
    m_mask->setMaskColor(maskColor);
    // Without a key window the mask becomes a child of the screen instead.
    if (Window* window = Window::keyWindow())
        window->addOverlay(m_mask);
    else
        m_mask->setParent(screen);
    // Hidden until the quality menu opens (an overlay is shown as it is added).
    m_mask->hide();

    m_menu = new TableView(m_mask);
    m_menu->setObjectName(QStringLiteral("episodePlayTypeTableView"));
    // Placeholder frame; openMenu sets the real height from the row count.
    m_menu->setFrame(QRectF(w - menuWidth, 41, menuWidth, menuRowHeight));
    m_menu->setBackgroundColor(kMenuColor);
    m_menu->setRowHeight(menuRowHeight);
    m_menu->setShowsVerticalScrollIndicator(false);
    m_menu->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_menu->setDataSource(this);
    m_menu->setDelegate(this);
    m_menu->hide();
}

LivePlayerPanel::~LivePlayerPanel()
{
    // The mask may belong to the window rather than to this object, so it is deleted explicitly.
    removeMask();
}

void LivePlayerPanel::removeMask()
{
    // The menu lives on the mask and goes with it.
    if (m_mask) {
        // Detached first so the table calls nothing back while its parent is destroyed.
        m_menu->setDataSource(nullptr);
        m_menu->setDelegate(nullptr);
        delete m_mask.data();
    }
    // Cleared even when the mask is already gone, since the menu went with it.
    m_menu = nullptr;
}

void LivePlayerPanel::resetQuality()
{
    // Row 0 becomes the preselected row when the menu next opens.
    m_firstPath = 0;
    m_qualityButton->setTitle(m_style.qualityTitle);
}

void LivePlayerPanel::openPlayer(const QString& address)
{
    if (!m_player)
        return;
    m_player->setUrlString(LiveVariantChoice::trimmedAddress(address));
    m_player->player()->play();
    m_player->show();
    m_player->raise();
    // The selected play button shows the playing state.
    m_player->playOrPauseBtn()->setSelected(true);
    // The open player is the screen's full-screen state, left with the player's back button.
    if (auto* screen = qobject_cast<ViewController*>(parent()))
        screen->setFullScreenState(true, [back = QPointer<Button>(m_playerBackButton)] {
            if (back)
                back->click();
        });
}

void LivePlayerPanel::playChoice(const LiveVariantChoice::Choice& choice)
{
    // A choice without the quality button keeps the previous variant list, and the hidden button
    // keeps that list out of reach.
    if (choice.showsQualityButton())
        m_variants = choice.list;
    openPlayer(choice.play);
    m_qualityButton->setVisible(choice.showsQualityButton());
}

void LivePlayerPanel::toggleMenu()
{
    // The button's selected flag is the menu's open state.
    m_qualityButton->setSelected(!m_qualityButton->isSelected());
    if (m_qualityButton->isSelected())
        openMenu();
    else
        closeMenu();
}

void LivePlayerPanel::openMenu()
{
    if (!m_mask || !m_player)
        return;
    m_mask->show();
    m_mask->raise();
    // Holds back the player's tap timer while the menu is up; closeMenu and chooseRow release it.
    m_player->stopTapTimer(true);

    // One label per row; the label count, not the variant count, sets the menu size.
    m_labels = m_style.menuLabels(m_variants.size());
    const qsizetype rows = m_labels.size();
    // One row per label: three labels make a menu three times menuRowHeight tall, 1 point below
    // the mask's top.
    m_menu->setFrame(QRectF(m_metrics.newSCREENW - menuWidth, 1, menuWidth, menuRowHeight * double(rows)));
    m_menu->show();
    m_menu->reloadData();
    // A single-row menu only shows the current quality and cannot be tapped.
    m_menu->setUserInteractionEnabled(rows >= 2);
    // A stored row out of range, such as -1, leaves nothing selected.
    if (rows > 0 && m_firstPath >= 0 && m_firstPath < rows)
        m_menu->selectRowAtIndexPath(IndexPath::forRow(int(m_firstPath), 0), true, TableView::ScrollPosition::Top);
}

void LivePlayerPanel::closeMenu()
{
    if (m_mask)
        m_mask->hide();
    if (m_player)
        m_player->stopTapTimer(false);
}

void LivePlayerPanel::chooseRow(qint64 row)
{
    if (!m_mask)
        return;
    m_menu->hide();
    m_mask->hide();
    // Stored before the checks below, so even a row with no variant is preselected next time.
    m_firstPath = row;
    if (!m_player)
        return;
    m_player->stopTapTimer(false);
    // Paused before the address changes, so the old stream stops first.
    m_player->player()->pause();
    m_menu->selectRowAtIndexPath(IndexPath::forRow(int(row), 0), true, TableView::ScrollPosition::Top);
    // A row outside the labels keeps the current title.
    if (row >= 0 && row < m_labels.size())
        m_qualityButton->setTitle(m_labels.at(row));
    m_qualityButton->setSelected(false);
    // The list may have changed since the menu opened.
    if (row < 0 || row >= m_variants.size())
        return;
    m_player->setUrlString(LiveVariantChoice::trimmedAddress(m_variants.at(row)));
    m_player->player()->play();
}

void LivePlayerPanel::stopPlayback()
{
    if (!m_player)
        return;
    m_player->removeTimer();
    m_player->player()->pause();
    m_player->player()->setRate(0);
    // Unloaded, not only paused: a paused live stream would go on fetching its playlist.
    m_player->player()->clearCurrentItem();
    m_player->playOrPauseBtn()->setSelected(false);
}

void LivePlayerPanel::closePlayer()
{
    // Unlike stopForLeaving, this keeps the mask and menu for the next stream and only hides them.
    stopPlayback();
    if (m_player) {
        // The bars go with the player: an auto-hide held back by the menu or a pause is not
        // left holding the next stream's bars up.
        m_player->removeShowTimer();
        m_player->hiddenToolV();
        m_player->hide();
    }
    if (m_mask)
        m_mask->hide();
    m_qualityButton->setSelected(false);
    leaveFullScreenState();
}

void LivePlayerPanel::stopForLeaving()
{
    stopPlayback();
    // The mask is deleted here because the screen is going away and the mask may sit on the
    // window.
    removeMask();
    leaveFullScreenState();
}

void LivePlayerPanel::leaveFullScreenState()
{
    // Only a ViewController parent is told; otherwise no full-screen state is cleared.
    if (auto* screen = qobject_cast<ViewController*>(parent()))
        screen->setFullScreenState(false);
}

int LivePlayerPanel::numberOfRowsInSection(TableView*, int)
{
    // The row count follows the labels openMenu last set.
    return int(m_labels.size());
}

TableViewCell* LivePlayerPanel::cellForRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    // Cells are reused by identifier; the width and the black selected background are set only
    // when a cell is made.
    auto* cell = tableView->dequeueReusableCell<HotSecondClassCell>(m_style.menuCellIdentifier);
    if (!cell) {
        cell = new HotSecondClassCell(TableViewCell::Style::Default, m_style.menuCellIdentifier);
        cell->setCellWidth(menuWidth);
        auto* selected = new ImageView;
        selected->setImage(Resources::image(QStringLiteral("cellBlack")));
        cell->setSelectedBackgroundView(selected);
    }
    // value() gives an empty title for a row outside the labels.
    cell->title()->setText(m_labels.value(path.row()));
    return cell;
}

void LivePlayerPanel::didSelectRowAtIndexPath(TableView*, const IndexPath& path)
{
    chooseRow(path.row());
}
