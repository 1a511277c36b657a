#pragma once

#include "View.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLineEdit;
class TextFieldDelegate;

// A one-line text field: text, font and colour, a placeholder in a colour of its own, a clear
// button, a return key that can be switched off while the field is empty, and a delegate. Text
// is typed through Qt's text input, input methods (Chinese, Japanese, ...) included; what an
// input method is still composing is not part of the text until it is committed.
//
// editingChanged() is emitted for every change the user makes by typing, pasting or committing
// composed text; changes made by the program (setText) and by the clear button are not reported.
// The field is editing while it has the keyboard focus.
class TextField : public View
{
    Q_OBJECT
public:
    enum class ClearButtonMode { Never, WhileEditing, UnlessEditing, Always };
    enum class ReturnKeyType { Default, Go, Search, Send, Next, Done };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QRectF& frame, QWidget* parent = nullptr);
    ~TextField() override;

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    TextFieldDelegate* delegate() const { return m_delegate; }

    void setText(const QString& text);
    QString text() const;
    void setFont(const QFont& font);
    QFont font() const;
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    // Qt::AlignLeft (default), Qt::AlignHCenter or Qt::AlignRight.
    void setTextAlignment(Qt::Alignment alignment);
    void setPlaceholder(const QString& placeholder);
    QString placeholder() const;
    void setPlaceholderColor(const QColor& color);
    QColor placeholderColor() const { return m_placeholderColor; }
    // Shows dots in place of the characters.
    void setSecureTextEntry(bool secure);
    // Digits only (a number pad).
    void setNumbersOnly(bool numbersOnly);
    // At most this many characters may be typed (0: no limit).
    void setMaxLength(int length);

    void setClearButtonMode(ClearButtonMode mode);
    ClearButtonMode clearButtonMode() const { return m_clearButtonMode; }
    // What the return key says on an on-screen keyboard.
    void setReturnKeyType(ReturnKeyType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    // The return key does nothing while the field is empty.
    void setEnablesReturnKeyAutomatically(bool enables);
    bool enablesReturnKeyAutomatically() const { return m_returnNeedsText; }
    bool isReturnKeyEnabled() const;

    // Gives the field the keyboard focus / takes it away.
    void becomeFirstResponder();
    void resignFirstResponder();
    bool isEditing() const;
    // Ends the editing of whatever field inside view has the focus; true when one did.
    static bool endEditing(QWidget* view);

    // The clear button, where it is shown (tests find it here).
    QWidget* clearButton() const { return m_clearButton; }
    // The widget that takes the keys.
    QLineEdit* editor() const { return m_editor; }

    static constexpr double clearButtonWidth = 19;

signals:
    void editingChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void applyPalette();
    void updateClearButton();
    void clearTapped();
    void returnPressed();

    QLineEdit* m_editor;
    QWidget* m_clearButton;
    TextFieldDelegate* m_delegate = nullptr;
    QColor m_textColor = Qt::black;
    QColor m_placeholderColor = QColor(199, 199, 205);
    ClearButtonMode m_clearButtonMode = ClearButtonMode::Never;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    bool m_returnNeedsText = false;
};
