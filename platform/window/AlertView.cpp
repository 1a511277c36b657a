#include "window/AlertView.h"

#include "views/ViewTag.h"
#include "window/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QList<QPointer<AlertView>>& shownAlerts()
{
    static QList<QPointer<AlertView>> alerts;
    return alerts;
}
constexpr int boxWidth = 270;
}

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_hasCancel(!cancelButtonTitle.isEmpty())
    , m_delegate(delegate)
    , m_delegateObject(dynamic_cast<QObject*>(delegate))
    , m_delegateIsObject(m_delegateObject != nullptr)
{
    if (m_hasCancel)
        m_buttonTitles.append(cancelButtonTitle);
    m_buttonTitles.append(otherButtonTitles);
    setObjectName("alertView");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("#alertView { background: rgba(0, 0, 0, 100); }"
                  "#alertBox { background: rgba(248, 248, 248, 245); border-radius: 12px; }"
                  "#alertBox QLabel { color: black; }"
                  "#alertBox QPushButton { color: rgb(0, 122, 255); background: transparent;"
                  " border: none; border-top: 1px solid rgb(210, 210, 210); font-size: 16px; min-height: 40px; }");
    build();
}

AlertView::~AlertView()
{
    shownAlerts().removeAll(this);
}

void AlertView::setTag(int value)
{
    ::setTag(this, value);
}

int AlertView::tag() const
{
    return ::tag(this);
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles[index] : QString();
}

QPushButton* AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void AlertView::build()
{
    m_box = new QWidget(this);
    m_box->setObjectName("alertBox");
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(6);
    auto addLabel = [&](const QString& text, bool bold) {
        if (text.isEmpty())
            return;
        auto* label = new QLabel(text, m_box);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(16, 0, 16, 0);
        QFont font = label->font();
        font.setPixelSize(bold ? 17 : 13);
        font.setBold(bold);
        label->setFont(font);
        label->setObjectName(bold ? "alertTitle" : "alertMessage");
        column->addWidget(label);
    };
    addLabel(m_title, true);
    addLabel(m_message, false);
    column->addSpacing(10);

    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto* button = new QPushButton(m_buttonTitles[i], m_box);
        button->setObjectName(QString("alertButton%1").arg(i));
        button->setCursor(Qt::PointingHandCursor);
        if (i == 0 && m_hasCancel) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        m_buttons.append(button);
    }
    // Two buttons stand side by side, cancel on the left; otherwise they stack, cancel last.
    if (m_buttons.size() == 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(m_buttons[0]);
        row->addWidget(m_buttons[1]);
        column->addLayout(row);
    } else {
        for (int i = m_hasCancel ? 1 : 0; i < m_buttons.size(); ++i)
            column->addWidget(m_buttons[i]);
        if (m_hasCancel && !m_buttons.isEmpty())
            column->addWidget(m_buttons[0]);
    }
    m_box->setFixedWidth(boxWidth);
}

void AlertView::show()
{
    if (m_shown)
        return;
    m_shown = true;
    shownAlerts().append(this);
    if (Window* window = Window::keyWindow()) {
        setGeometry(window->canvas()->rect());
        window->addOverlay(this);
    } else {
        resize(boxWidth + 40, 200);
        QWidget::show();
    }
    resizeEvent(nullptr);
}

void AlertView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_box->adjustSize();
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}

void AlertView::clickButtonAtIndex(int index)
{
    if (!m_shown || index < 0 || index >= m_buttonTitles.size())
        return;
    m_shown = false;
    shownAlerts().removeAll(this);
    hide();
    deleteLater();
    // A delegate that is a QObject may have gone away while the alert was up.
    if (m_delegate && (!m_delegateIsObject || m_delegateObject))
        m_delegate->alertViewClickedButtonAtIndex(this, index);
}

QList<AlertView*> AlertView::visibleAlerts()
{
    QList<AlertView*> result;
    for (const auto& alert : shownAlerts())
        if (alert)
            result.append(alert);
    return result;
}
