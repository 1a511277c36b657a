/*
 * Builds a text field from a frameless line edit and a clear button laid side by side. The field
 * filters the editor's events to handle the return key and to report focus changes to the
 * delegate, and every text or focus change runs updateClearButton, which decides the button's
 * visibility and lays out both children. Text colours live in the field and are pushed into the
 * editor's palette whenever they change.
 */
#include "TextField.h"

#include "Button.h"
#include "TextFieldDelegate.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <functional>

namespace {
// The line edit that takes the keys, telling input methods what the return key is for.
class FieldEditor : public QLineEdit
{
public:
    FieldEditor(std::function<Qt::EnterKeyType()> enterKey, QWidget* parent)
        : QLineEdit(parent)
        , m_enterKey(std::move(enterKey))
    {
    }

    // The enter key type is read through the callback each time, so it matches the field's current
    // return key type.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnterKeyType)
            return int(m_enterKey());
        return QLineEdit::inputMethodQuery(query);
    }

private:
    std::function<Qt::EnterKeyType()> m_enterKey;
};

// A grey disc with a white cross, drawn at the button's size.
QPixmap clearGlyph(double size)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(int(size * ratio), int(size * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(142, 142, 147));
    painter.drawEllipse(QRectF(0, 0, size, size));
    // With the glyph at 15 points (19 minus 4), the stroke is 1.5 wide and each arm runs from a
    // third to two thirds of the side.
    painter.setPen(QPen(Qt::white, size / 10, Qt::SolidLine, Qt::RoundCap));
    const double a = size * 0.33;
    const double b = size * 0.67;
    painter.drawLine(QPointF(a, a), QPointF(b, b));
    painter.drawLine(QPointF(b, a), QPointF(a, b));
    return pixmap;
}

Qt::EnterKeyType enterKeyFor(TextField::ReturnKeyType type)
{
    switch (type) {
    case TextField::ReturnKeyType::Go:
        return Qt::EnterKeyGo;
    case TextField::ReturnKeyType::Search:
        return Qt::EnterKeySearch;
    case TextField::ReturnKeyType::Send:
        return Qt::EnterKeySend;
    case TextField::ReturnKeyType::Next:
        return Qt::EnterKeyNext;
    case TextField::ReturnKeyType::Done:
        return Qt::EnterKeyDone;
    // Default, and any other value, gives the plain return key.
    default:
        return Qt::EnterKeyReturn;
    }
}
}

TextField::TextField(QWidget* parent)
    : View(parent)
{
    setUp();
}

TextField::TextField(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setUp();
}

TextField::~TextField() = default;

void TextField::setUp()
{
    // The lambda reads m_returnKeyType only when asked, so changing the type needs no new editor.
    m_editor = new FieldEditor([this] { return enterKeyFor(m_returnKeyType); }, this);
    m_editor->setFrame(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setContextMenuPolicy(Qt::NoContextMenu);
    // The field sees the editor's keys and focus changes first, in eventFilter.
    m_editor->installEventFilter(this);
    // Focus given to the field goes to the editor.
    setFocusProxy(m_editor);
    applyPalette();

    auto* clear = new Button(this);
    clear->setObjectName("clearButton");
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setImage(clearGlyph(clearButtonWidth - 4));
    clear->setTapAction([this] { clearTapped(); });
    clear->hide();
    m_clearButton = clear;

    // textEdited comes only from user edits, so only they emit editingChanged; textChanged also
    // covers setText and clearing, and only refreshes the button.
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        updateClearButton();
        emit editingChanged();
    });
    connect(m_editor, &QLineEdit::textChanged, this, [this] { updateClearButton(); });
}

void TextField::applyPalette()
{
    QPalette palette = m_editor->palette();
    // All three colour groups get the same colours, so the text looks the same when the field is
    // inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, m_textColor);
        palette.setColor(group, QPalette::PlaceholderText, m_placeholderColor);
        // Transparent base and window let the field's own background show through the editor.
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
    }
    m_editor->setPalette(palette);
}

void TextField::setText(const QString& text)
{
    m_editor->setText(text);
}

QString TextField::text() const
{
    return m_editor->text();
}

void TextField::setFont(const QFont& font)
{
    m_editor->setFont(font);
}

QFont TextField::font() const
{
    return m_editor->font();
}

void TextField::setTextColor(const QColor& color)
{
    m_textColor = color;
    applyPalette();
}

void TextField::setTextAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part of the alignment is kept; the text always stays vertically centred.
    m_editor->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TextField::setPlaceholder(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
}

QString TextField::placeholder() const
{
    return m_editor->placeholderText();
}

void TextField::setPlaceholderColor(const QColor& color)
{
    m_placeholderColor = color;
    applyPalette();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_editor->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setNumbersOnly(bool numbersOnly)
{
    if (numbersOnly) {
        m_editor->setInputMethodHints(Qt::ImhDigitsOnly);
        // The pattern also accepts an empty text, so the field can still be emptied; the validator
        // belongs to the editor.
        m_editor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_editor));
    } else {
        m_editor->setInputMethodHints(Qt::ImhNone);
        m_editor->setValidator(nullptr);
    }
}

void TextField::setMaxLength(int length)
{
    // Zero or a negative length means no limit, given as QLineEdit's default of 32767.
    m_editor->setMaxLength(length > 0 ? length : 32767);
}

void TextField::setClearButtonMode(ClearButtonMode mode)
{
    m_clearButtonMode = mode;
    updateClearButton();
}

void TextField::setReturnKeyType(ReturnKeyType type)
{
    m_returnKeyType = type;
    // Asks the input method to query the enter key type again while the editor is being edited.
    if (m_editor->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void TextField::setEnablesReturnKeyAutomatically(bool enables)
{
    m_returnNeedsText = enables;
}

bool TextField::isReturnKeyEnabled() const
{
    return !m_returnNeedsText || !m_editor->text().isEmpty();
}

void TextField::becomeFirstResponder()
{
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TextField::resignFirstResponder()
{
    if (m_editor->hasFocus())
        m_editor->clearFocus();
}

bool TextField::isEditing() const
{
    return m_editor->hasFocus();
}

bool TextField::endEditing(QWidget* view)
{
    QWidget* focus = QApplication::focusWidget();
    // Clears whatever widget has the focus inside view, whether it is a text field or not.
    if (!view || !focus || !(focus == view || view->isAncestorOf(focus)))
        return false;
    focus->clearFocus();
    return true;
}

void TextField::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    updateClearButton();
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return View::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter are always consumed, even while disabled, so the editor never acts
            // on them itself; the delegate's answer is not used.
            if (isReturnKeyEnabled())
                returnPressed();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Focus changes can show or hide the button in the WhileEditing and UnlessEditing modes.
        updateClearButton();
        if (m_delegate)
            m_delegate->textFieldDidBeginEditing(this);
        break;
    case QEvent::FocusOut:
        updateClearButton();
        if (m_delegate)
            m_delegate->textFieldDidEndEditing(this);
        break;
    default:
        break;
    }
    return View::eventFilter(watched, event);
}

void TextField::updateClearButton()
{
    const bool hasText = !m_editor->text().isEmpty();
    const bool editing = m_editor->hasFocus();
    bool shown = false;
    switch (m_clearButtonMode) {
    case ClearButtonMode::Never:
        break;
    case ClearButtonMode::WhileEditing:
        shown = hasText && editing;
        break;
    case ClearButtonMode::UnlessEditing:
        shown = hasText && !editing;
        break;
    case ClearButtonMode::Always:
        shown = hasText;
        break;
    }
    const QRect area = rect();
    const int side = int(clearButtonWidth);
    // For a 200x30 field the button sits at (177, 5) at 19x19, and the editor narrows to 173 while
    // it shows.
    m_clearButton->setGeometry(area.width() - side - 4, (area.height() - side) / 2, side, side);
    m_clearButton->setVisible(shown);
    m_editor->setGeometry(0, 0, shown ? area.width() - side - 8 : area.width(), area.height());
}

void TextField::clearTapped()
{
    if (m_delegate && !m_delegate->textFieldShouldClear(this))
        return;
    // Clearing emits textChanged, not textEdited: the button hides but editingChanged is not
    // emitted.
    m_editor->clear();
}

void TextField::returnPressed()
{
    if (m_delegate)
        m_delegate->textFieldShouldReturn(this);
}
