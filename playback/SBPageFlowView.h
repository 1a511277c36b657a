#pragma once

#include "views/ImageView.h"
#include "views/View.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWindow>

class SBPageFlowViewDataSource;
class SBPageFlowViewDelegate;
class ScrollView;
class TapGestureRecognizer;

// A looping, paged cover flow: one page in the centre at full size and opacity, its neighbours
// at the sides, smaller and fainter, and paging past the last page comes back to the first.
//
// However many pages there are, the flow holds five page views: three in view (previous,
// current, next) and two in reserve (two before and two after the current page). The data
// source gives all five at a reload (one with a single page); after that each page move refills
// one reserve view through the delegate. Every page view carries the tag 50 + its page index.
//
// The paging scroll view is one page wide, centred; the neighbours stand outside it. A drag on
// the centre page moves the pages: let go, it comes to rest on the page it was dragged past
// half of, or on the next page in its direction when it was let go moving fast (a flick, however
// short). A tap on the centre page selects it; a click on a neighbour brings that page to the
// centre (as a drag to it would), without selecting it. The wheel pages the flow, one page a
// notch.
class SBPageFlowView : public View
{
    Q_OBJECT
public:
    explicit SBPageFlowView(const QRectF& frame, QWidget* parent = nullptr);
    ~SBPageFlowView() override;

    // Neither is owned; they must outlive the flow or be cleared.
    void setDataSource(SBPageFlowViewDataSource* dataSource) { m_dataSource = dataSource; }
    SBPageFlowViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(SBPageFlowViewDelegate* delegate) { m_delegate = delegate; }
    SBPageFlowViewDelegate* delegate() const { return m_delegate; }

    // Opacity and size factor of a page one page width or more from the centre (1 at first).
    double minimumPageAlpha() const { return m_minimumPageAlpha; }
    void setMinimumPageAlpha(double alpha) { m_minimumPageAlpha = alpha; }
    double minimumPageScale() const { return m_minimumPageScale; }
    void setMinimumPageScale(double scale) { m_minimumPageScale = scale; }

    // The centre page; kept across reloads while the new count still has it, page 0 otherwise.
    qint64 currentPageIndex() const { return m_currentPageIndex; }
    void setCurrentPageIndex(qint64 index) { m_currentPageIndex = index; }

    // Shown when there are no pages (none unless set); the flow takes it.
    ImageView* defaultImageView() const { return m_defaultImageView; }
    void setDefaultImageView(ImageView* view);

    // Asks the data source again, at the next layout pass (or at layoutIfNeeded).
    void reloadData();
    void layoutIfNeeded();

    // Always null: the data source makes a new view each time it is asked.
    View* dequeueReusableCell() const { return nullptr; }
    // Adds a view to the reserve.
    void queueReusableCell(View* cell);
    // The centre page's view (the only one with a single page), null without pages.
    View* cellForItemAtCurrentIndex() const;
    // An index wrapped once: below 0 the last page, the page count or more page 0.
    qint64 validPageValue(qint64 value) const;

    // An animated move to the next page (the flow never scrolls by itself).
    void scrollToNextPage();

    // The scroll view's calls: every move, and a scroll coming to rest.
    void scrollViewDidScroll();
    void scrollViewDidEndDecelerating();
    // Where a drag comes to rest that moved the pages by moved points (positive toward the next
    // page) and was let go with the hand moving at speed (metres a second, the same way
    // positive): the content offset of the previous, the current or the next page (0, pageWidth
    // or twice it).
    static double restingOffset(double moved, double pageWidth, double speed);
    // A tap on the centre page.
    void handleTapGesture();

    ScrollView* scrollView() const { return m_scrollView; }
    QSizeF pageSize() const { return m_pageSize; }
    qint64 pageCount() const { return m_pageCount; }
    // The views in view (previous, current, next) and in reserve (current - 2, current + 2).
    QList<View*> inUseCells() const;
    QList<View*> reusableCells() const;
    // A page view's frame in the scroll view's content (pages stand side by side from 0).
    QRectF contentFrameOf(const View* cell) const;
    // The opacity a page view is drawn with (its own drawing and its children's).
    static double pageAlphaOf(const View* cell);

    static constexpr int pageTagBase = 50;
    // A drag let go at this speed or more, in metres a second of the hand on the screen, is a
    // flick (5 cm a second; 190 pixels in 0.3 s on a 96-dpi screen is 0.17, in 2 s 0.025).
    static constexpr double flickSpeed = 0.05;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void initialize();
    void reload();
    void loadViews();
    View* makeCell(qint64 index);
    void refreshAppearance();
    void moveForward();
    void moveBackward();
    void placeScrollView();
    void setContentFrame(View* cell, const QRectF& frame);
    void moveCellTo(View* cell, double x);
    void placeCell(View* cell);
    void placeCells();
    void showCell(View* cell);
    void hideCell(View* cell);
    void dropCell(View* cell);
    static void setPageAlpha(View* cell, double alpha);
    void scheduleLayout();
    double pageWidthExtra() const;
    // Follows the hand on the centre page from the window's own mouse events, with their
    // timestamps (the scroll view's scroller takes them before they reach any widget).
    void followHand();
    void dragEnded(bool willDecelerate);
    // The hand's speed when it let go, in metres a second toward the next page.
    double releaseSpeed() const;
    // Moves the flow to the content offset and comes to rest there.
    void settleAt(double offset);
    // The neighbour (0 before the centre page, 2 after it) at a point of the flow; -1 for none.
    int neighbourAt(QPoint at) const;
    void neighbourTapped();

    View* m_container = nullptr;
    ScrollView* m_scrollView = nullptr;
    SBPageFlowViewDataSource* m_dataSource = nullptr;
    SBPageFlowViewDelegate* m_delegate = nullptr;

    double m_minimumPageAlpha = 1.0;
    double m_minimumPageScale = 1.0;
    qint64 m_currentPageIndex = 0;
    QPointer<ImageView> m_defaultImageView;

    QSizeF m_pageSize;
    qint64 m_pageCount = 0;
    int m_visibleLength = 0;  // how many views of m_inUseCells the appearance refresh walks
    QList<QPointer<View>> m_inUseCells;
    QList<QPointer<View>> m_reusableCells;
    QHash<const View*, QRectF> m_contentFrames;
    bool m_needsReload = false;
    bool m_layoutPosted = false;

    struct HandSample
    {
        qint64 timestamp = 0;  // ms, the events' own clock
        double x = 0;          // points, on the screen
    };
    QPointer<QWindow> m_followedWindow;
    QList<HandSample> m_hand;  // its last moments since it went down on the centre page
    double m_handPressedAt = 0;  // where it went down
    bool m_handDown = false;
    // A drag has ended and the flow is about to settle: scrolls coming to rest meanwhile are not
    // page moves.
    bool m_settleQueued = false;
    TapGestureRecognizer* m_neighbourTap = nullptr;
    bool m_forwardingWheel = false;
};
