#pragma once

#include <QColor>
#include <QLineEdit>
#include <QRectF>

class TextFieldDelegate;

// A one-line text field over QLineEdit, so typing, input methods, selection and the clipboard are
// the toolkit's own. It draws no frame or background of its own (the view behind it gives the
// look); the placeholder and the text each take their own colour. Editing begins when the field
// takes the keyboard focus and ends when it loses it; the delegate hears both and the return key.
// editingChanged() is emitted for every change the user makes (typing, an input method's commit,
// paste, cut, the clear button), never for a change made by code.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    // What the keyboard offers: a hint to the input method (desktop keyboards type anything).
    enum class KeyboardType { Default, PhonePad, NumberPad };
    // What the return key of an on-screen keyboard reads.
    enum class ReturnKeyType { Default, Next, Done, Search };
    enum class ClearButtonMode { Never, WhileEditing, Always };

    explicit TextField(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~TextField() override;

    TextFieldDelegate* delegate() const { return m_delegate; }
    // Not owned; it must outlive the field or be cleared.
    void setDelegate(TextFieldDelegate* delegate);

    void setTextColor(const QColor& color);
    QColor textColor() const;
    void setPlaceholderColor(const QColor& color);
    QColor placeholderColor() const;

    void setKeyboardType(KeyboardType type);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setReturnKeyType(ReturnKeyType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    // The return key does nothing while the field is empty.
    void setEnablesReturnKeyAutomatically(bool enables) { m_returnNeedsText = enables; }
    bool enablesReturnKeyAutomatically() const { return m_returnNeedsText; }
    bool isReturnKeyEnabled() const { return !m_returnNeedsText || !text().isEmpty(); }
    // The clear button asks the delegate (textFieldShouldClear) before it empties the field.
    void setClearButtonMode(ClearButtonMode mode);
    ClearButtonMode clearButtonMode() const { return m_clearButtonMode; }
    // Typed characters are shown as dots; copying out of the field is refused.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() != QLineEdit::Normal; }

    // Takes the keyboard (the delegate may refuse); true when the field is editing after.
    bool becomeFirstResponder();
    // Gives the keyboard up; always agrees.
    bool resignFirstResponder();
    // Editing: the field holds the keyboard focus of its window.
    bool isFirstResponder() const { return m_editing; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void editingChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A field hidden while editing gives the keyboard up.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClearButton();
    void clearButtonTapped();

    TextFieldDelegate* m_delegate = nullptr;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    ClearButtonMode m_clearButtonMode = ClearButtonMode::Never;
    bool m_editing = false;
    bool m_returnNeedsText = false;
};
