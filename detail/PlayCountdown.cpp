/*
 * Shows a three-step countdown over a frame, then runs a finish call. start builds a picture with
 * a centred "3" label and starts a timer whose ticks go to timerFly. Each tick shows the count and
 * lowers it; the tick that takes it to −1 drops the timer and the views, then runs the call. stop
 * and the destructor drop both without the call, and running simply means a timer is held.
 */
#include "PlayCountdown.h"

#include "base/Resources.h"
#include "time/Timer.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

PlayCountdown::PlayCountdown(QObject* parent)
    : QObject(parent)
{
}

PlayCountdown::~PlayCountdown()
{
    // The timer goes first, so no tick can reach timerFly while the views are being removed.
    m_loadingTimer.reset();
    removeViews();
}

bool PlayCountdown::start(QWidget* container, const QRectF& frame, std::function<void()> finished)
{
    if (isRunning())
        return false;
    m_finished = std::move(finished);

    m_loadingImg = new ImageView(frame, container);
    m_loadingImg->setObjectName(QStringLiteral("loadingImg"));
    m_loadingImg->setImage(Resources::image(QStringLiteral("bg_jiazai.jpg")));
    m_loadingImg->show();
    m_loadingImg->raise();

    m_label = new Label(QRectF(0, 0, 50, 40), m_loadingImg);
    setTag(m_label, labelTag);
    m_label->setFont(Label::systemFont(35));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignHCenter);
    m_label->setText(QStringLiteral("3"));
    m_label->setCenter(QPointF(frame.width() / 2, frame.height() / 2));
    m_label->show();

    // Ticks show 2, then 1, then 0. The third tick (3 s at 1000 ms) ends the count and removes the
    // label at once.
    m_loadingCount = 2;
    m_loadingTimer = std::make_unique<Timer>();
    m_loadingTimer->start(tickMs, true, [this] { timerFly(); });
    return true;
}

void PlayCountdown::timerFly()
{
    if (m_label)
        m_label->setText(QString::number(m_loadingCount));
    m_loadingCount -= 1;
    if (m_loadingCount != -1)
        return;
    m_loadingTimer.reset();
    removeViews();
    // The call may end the page: nothing of this object is touched after it.
    const auto finished = std::move(m_finished);
    // A moved-from std::function is left unspecified, so it is cleared outright.
    m_finished = nullptr;
    if (finished)
        finished();
}

void PlayCountdown::stop()
{
    m_loadingTimer.reset();
    m_finished = nullptr;
    removeViews();
}

ImageView* PlayCountdown::loadingImg() const
{
    return m_loadingImg;
}

bool PlayCountdown::isRunning() const
{
    return m_loadingTimer != nullptr;
}

void PlayCountdown::removeViews()
{
    delete m_label.data();
    delete m_loadingImg.data();
}
