/*
 * Builds a table row as a stack of child widgets and keeps their order, visibility and sizes in
 * step. The constructor makes the content view, a grey selection layer and a one-point separator,
 * then restack orders them. Background views, selection style and the selected and highlighted
 * flags all end in updateSelectedBackground. resizeEvent makes every layer fill the cell, and a
 * file-wide counter answers liveCount.
 */
#include "lists/TableViewCell.h"

#include <QResizeEvent>

#include <cmath>

namespace {
int g_liveTableCells = 0;
}

TableViewCell::TableViewCell(QWidget* parent) : TableViewCell(Style::Default, QString(), parent) {}

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : CollectionReusableView(parent)
    , m_style(style)
    , m_contentView(new View(this))
    , m_defaultSelectedBackground(new View(this))
    , m_separator(new View(this))
{
    ++g_liveTableCells;
    setReuseIdentifier(reuseIdentifier);
    setBackgroundColor(Qt::white);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_defaultSelectedBackground->setBackgroundColor(defaultSelectionColor());
    // Both overlays let mouse events through to the widgets below. The separator sits above the
    // content view, so without this a press on the bottom line would not reach the content.
    m_defaultSelectedBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_defaultSelectedBackground->hide();
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_separator->hide();
    restack();
}

TableViewCell::~TableViewCell()
{
    --g_liveTableCells;
}

void TableViewCell::setBackgroundView(QWidget* view)
{
    if (view == m_backgroundView)
        return;
    // The early return above keeps a view that is set twice from being deleted. If the old view
    // was already deleted elsewhere, the QPointer is null and delete does nothing.
    delete m_backgroundView.data();
    m_backgroundView = view;
    restack();
}

void TableViewCell::setSelectedBackgroundView(QWidget* view)
{
    if (view == m_selectedBackgroundView)
        return;
    delete m_selectedBackgroundView.data();
    m_selectedBackgroundView = view;
    restack();
    // Matches the new view to the current state, so a view set while the cell is selected shows
    // straight away.
    updateSelectedBackground();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectedBackground();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateSelectedBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateSelectedBackground();
}

void TableViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    // Clears both flags so that a pooled cell carries no selection from its previous row.
    setSelected(false, false);
    setHighlighted(false, false);
}

void TableViewCell::setSeparator(bool visible, const QColor& color, double leftInset)
{
    m_separator->setBackgroundColor(color);
    m_separatorInset = leftInset;
    placeSeparator();
    m_separator->setVisible(visible);
}

bool TableViewCell::isSeparatorVisible() const
{
    return !m_separator->isHidden();
}

QColor TableViewCell::defaultSelectionColor()
{
    return QColor(217, 217, 217);
}

int TableViewCell::liveCount()
{
    return g_liveTableCells;
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionReusableView::resizeEvent(event);
    const QRect bounds(QPoint(0, 0), event->size());
    m_contentView->setGeometry(bounds);
    m_defaultSelectedBackground->setGeometry(bounds);
    if (m_backgroundView)
        m_backgroundView->setGeometry(bounds);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setGeometry(bounds);
    placeSeparator();
}

void TableViewCell::restack()
{
    for (QWidget* view : {m_backgroundView.data(), m_selectedBackgroundView.data()}) {
        if (view) {
            view->setParent(this);
            view->setGeometry(rect());
        }
    }
    // lower() in reverse order of the wanted stack puts the background at the very bottom.
    m_defaultSelectedBackground->lower();
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->lower();
    if (m_backgroundView)
        m_backgroundView->lower();
    m_contentView->raise();
    m_separator->raise();
}

void TableViewCell::updateSelectedBackground()
{
    // For example, a selected cell with style None shows nothing. A highlighted cell with style
    // Default shows its own selected background if one is set, else the grey one.
    const bool shows = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setVisible(shows);
        m_defaultSelectedBackground->hide();
    } else {
        m_defaultSelectedBackground->setVisible(shows);
    }
}

void TableViewCell::placeSeparator()
{
    // With inset 15 on a 320 by 44 cell, the line is (15, 43, 305, 1). An inset wider than the
    // cell gives width 0.
    const int inset = int(std::lround(m_separatorInset));
    m_separator->setGeometry(inset, height() - 1, std::max(0, width() - inset), 1);
}
