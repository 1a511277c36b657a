/*
 * Builds a plain-text view on QTextEdit whose edits a delegate can veto. Each textChanged reaches
 * textEdited, which compares the new text with m_lastText and finds the changed range. It asks the
 * delegate about that range while text() still returns the old text, then either records the new
 * text or puts the old characters back. m_settingText marks changes made by code so they skip the
 * delegate. Editing follows the focus as in TextField. Colours, border and corner radius form one
 * style sheet rebuilt on each setter. Content subviews keep document-coordinate frames and are
 * moved as the view scrolls.
 */
#include "views/TextView.h"

#include "views/TextViewDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {
QString rgba(const QColor& c)
{
    // Each channel is written as an integer from 0 to 255.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}

TextView::TextView(const QRectF& frame, QWidget* parent)
    : QTextEdit(parent)
{
    if (!frame.isNull())
        setGeometry(frame.toRect());
    // Rich text that is pasted arrives as plain text.
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTextEdit::textChanged, this, &TextView::textEdited);
    updateStyle();
}

TextView::~TextView() = default;

void TextView::setDelegate(TextViewDelegate* delegate)
{
    m_delegate = delegate;
}

QString TextView::text() const
{
    // While the delegate is asked about a change, the text is still the one before it.
    if (m_asking)
        return m_lastText;
    // The raw text separates blocks with U+2029 and soft breaks with U+2028; both become '\n', so
    // text() matches the text setText was given.
    QString raw = document()->toRawText();
    for (QChar& c : raw)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return raw;
}

void TextView::setText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    // m_lastText is read back from the document so it is in the same form text() returns.
    m_lastText = this->text();
}

void TextView::textEdited()
{
    // Changes made by code, including the put-back below, are not reported.
    if (m_settingText)
        return;
    const QString now = text();
    const QString old = m_lastText;
    // A change the delegate makes while it is being asked is not compared; m_lastText keeps the
    // text from before it.
    if (m_asking)
        return;
    if (now == old)
        return;

    // The change is what lies between the parts of the old and new texts that stayed. The cursor
    // stands right after what the user put in, which tells repeated characters apart.
    const qsizetype shorter = std::min(old.size(), now.size());
    const qsizetype cursorEnd = std::clamp<qsizetype>(textCursor().position(), 0, now.size());
    qsizetype suffix = 0;
    while (suffix < shorter && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    // The common ending is cut back to end at the cursor. Typing "a" after "aa" gives "aaa" with
    // the cursor at 3, so suffix goes from 2 to 0, prefix becomes 2 and the change is "a" at 2
    // rather than at 0.
    suffix = std::min(suffix, now.size() - cursorEnd);
    qsizetype prefix = 0;
    while (prefix < shorter - suffix && old[prefix] == now[prefix])
        ++prefix;
    const int location = int(prefix);
    // location and length count UTF-16 units of the old text.
    const int length = int(old.size() - prefix - suffix);
    const QString replacement = now.mid(prefix, now.size() - prefix - suffix);

    m_asking = true;
    // Without a delegate every change is allowed.
    const bool allowed = !m_delegate || m_delegate->textViewShouldChangeTextInRange(this, location, length, replacement);
    m_asking = false;
    if (!allowed) {
        m_settingText = true;
        QTextCursor undo(document());
        undo.setPosition(location);
        // The replacement occupies location to location + its size in the new text, and the old
        // characters are written over it.
        undo.setPosition(location + int(replacement.size()), QTextCursor::KeepAnchor);
        undo.insertText(old.mid(location, length));
        m_settingText = false;
        QTextCursor cursor = textCursor();
        // The caret is placed after the restored characters.
        cursor.setPosition(location + length);
        setTextCursor(cursor);
        return;
    }
    m_lastText = now;
    if (m_delegate)
        m_delegate->textViewDidChange(this);
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    updateStyle();
}

void TextView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    updateStyle();
}

void TextView::setBorder(double width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    updateStyle();
}

void TextView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    updateStyle();
}

void TextView::setReturnKeyType(ReturnKeyType type)
{
    m_returnKeyType = type;
}

void TextView::updateStyle()
{
    // Any positive width becomes at least 1 pixel: 0.4 rounds to 0 and is raised to 1.
    const int border = m_borderWidth > 0 ? std::max(1, int(std::lround(m_borderWidth))) : 0;
    QString sheet = QStringLiteral("TextView { background-color: %1; color: %2; border-radius: %3px;")
                        .arg(rgba(m_backgroundColor), rgba(m_textColor))
                        .arg(int(std::lround(m_cornerRadius)));
    if (border > 0)
        sheet += QStringLiteral(" border: %1px solid %2;").arg(border).arg(rgba(m_borderColor));
    else
        sheet += QStringLiteral(" border: none;");
    sheet += u'}';
    // setStyleSheet replaces the whole sheet, so each setter rebuilds every property.
    setStyleSheet(sheet);
}

bool TextView::becomeFirstResponder()
{
    if (m_editing)
        return true;
    if (m_delegate && !m_delegate->textViewShouldBeginEditing(this))
        return false;
    setFocus(Qt::OtherFocusReason);
    // The window may not be active (the focus then arrives with it): editing begins now.
    if (!m_editing)
        beginEditing();
    // True once editing has begun, whether or not the focus has arrived yet.
    return true;
}

bool TextView::resignFirstResponder()
{
    // clearFocus re-enters through focusOutEvent, which ends the editing and sends didEnd once.
    if (hasFocus())
        clearFocus();
    if (m_editing) {
        m_editing = false;
        if (m_delegate)
            m_delegate->textViewDidEndEditing(this);
    }
    return true;
}

void TextView::beginEditing()
{
    m_editing = true;
    if (m_delegate)
        m_delegate->textViewDidBeginEditing(this);
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    if (m_editing)
        return;
    if (m_delegate && !m_delegate->textViewShouldBeginEditing(this)) {
        clearFocus();
        return;
    }
    beginEditing();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // Losing the window's activation, or opening a popup, keeps editing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    resignFirstResponder();
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    QTextEdit::keyPressEvent(event);
    // Editing may end during the key (a delegate ending it on the return key): the caret the key
    // has just shown goes too, as it does when the focus leaves.
    if (!m_editing && !hasFocus()) {
        // The made-up focus-out goes to the base class only: it hides the caret without calling
        // resignFirstResponder again.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QTextEdit::focusOutEvent(&out);
    }
}

void TextView::addContentSubview(QWidget* view, const QRectF& frame)
{
    if (!view)
        return;
    // As children of the viewport, the subviews are clipped to the text area.
    view->setParent(viewport());
    // The frame is kept in document coordinates and converted on each placement.
    m_contentSubviews.append({view, frame});
    placeContentSubviews();
    view->show();
}

void TextView::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    // Positions are set from the scroll bars' values, so each subview ends at its frame minus the
    // scroll offset, however the base class moved it.
    placeContentSubviews();
}

void TextView::placeContentSubviews()
{
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Subviews that have been destroyed leave null pointers and are dropped here.
    m_contentSubviews.removeIf([](const ContentSubview& s) { return !s.view; });
    for (const ContentSubview& s : m_contentSubviews)
        s.view->setGeometry(s.frame.toRect().translated(-scrolled));
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Only Done and Return are reported; any other type shows Return.
    if (query == Qt::ImEnterKeyType)
        return m_returnKeyType == ReturnKeyType::Done ? Qt::EnterKeyDone : Qt::EnterKeyReturn;
    return QTextEdit::inputMethodQuery(query);
}
