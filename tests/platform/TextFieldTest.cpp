/*
 * Checks TextField through a delegate that records its calls and through the field's editor
 * widget. editingChanged fires only for the user's typing, not for setText or the clear button.
 * Input-method text counts only once it is committed, and the return key can wait until there is
 * text. The clear button shows according to its mode and asks the delegate first. endEditing ends
 * editing only when given a widget that holds the field.
 */
#include "TextField.h"

#include "TextFieldDelegate.h"
#include "TestWidgets.h"
#include "Window.h"
#include "YarroTest.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// Logs each delegate call as a string, so a test can compare the order of calls. allowClear sets
// the answer that textFieldShouldClear gives.
class RecordingFieldDelegate : public TextFieldDelegate
{
public:
    void textFieldDidBeginEditing(TextField*) override { events << "begin"; }
    void textFieldDidEndEditing(TextField*) override { events << "end"; }
    bool textFieldShouldReturn(TextField* field) override
    {
        // Logs the text as it is when return is pressed, so "return " means return was pressed
        // with empty text.
        events << "return " + field->text();
        return true;
    }
    bool textFieldShouldClear(TextField*) override
    {
        events << "clear";
        return allowClear;
    }

    QStringList events;
    bool allowClear = true;
};
}

class TextFieldTest : public YarroTest
{
protected:
    // The window is made active first, so the field can take keyboard focus when it becomes first
    // responder. Key clicks in the tests go to the editor, not to the field.
    TextField* makeField()
    {
        Window* w = window();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        auto* field = new TextField(QRectF(10, 10, 200, 34), w);
        field->setDelegate(&delegate);
        field->show();
        return field;
    }

    RecordingFieldDelegate delegate;
};

TEST_F(TextFieldTest, OnlyTheUsersEditsAreReported)
{
    TextField* field = makeField();
    QSignalSpy changed(field, &TextField::editingChanged);
    field->becomeFirstResponder();
    // Each typed character is one edit by the user, which is why "ab" gives two signals.
    QTest::keyClicks(field->editor(), "ab");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(field->text(), "ab");

    // setText replaces the text without a signal. The Backspace after it edits the new text and
    // leaves "pap".
    field->setText("papi");
    EXPECT_EQ(changed.count(), 2) << "the program's own change";
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(field->text(), "pap");

    field->setClearButtonMode(TextField::ClearButtonMode::WhileEditing);
    // Clearing with the button empties the text but is not counted as an edit by the user.
    tap(field->clearButton());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changed.count(), 3) << "the clear button's change";
}

// Composed text (a Chinese input method) becomes part of the text only once committed.
TEST_F(TextFieldTest, InputMethodsComposeThenCommit)
{
    TextField* field = makeField();
    field->setReturnKeyType(TextField::ReturnKeyType::Search);
    field->becomeFirstResponder();
    QSignalSpy changed(field, &TextField::editingChanged);

    QInputMethodEvent composing("mei", {});
    // A preedit of "mei" is composition only, so the field's text stays empty.
    QCoreApplication::sendEvent(field->editor(), &composing);
    EXPECT_EQ(field->text(), "");
    QInputMethodEvent committing;
    committing.setCommitString("美人鱼");
    QCoreApplication::sendEvent(field->editor(), &committing);
    EXPECT_EQ(field->text(), "美人鱼");
    EXPECT_EQ(changed.count(), 1);

    // The Search return key type reaches the input method as Qt's EnterKeySearch.
    EXPECT_EQ(field->editor()->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeySearch));
}

TEST_F(TextFieldTest, TheReturnKeyCanWaitForText)
{
    TextField* field = makeField();
    field->becomeFirstResponder();
    QTest::keyClick(field->editor(), Qt::Key_Return);
    // Without automatic enabling, return on empty text still reaches textFieldShouldReturn. It
    // comes after the "begin" logged when the field became first responder.
    EXPECT_EQ(delegate.events, QStringList({"begin", "return "}));

    delegate.events.clear();
    // Automatic enabling turns return off while the text is empty, so both Return and Enter are
    // ignored.
    field->setEnablesReturnKeyAutomatically(true);
    EXPECT_FALSE(field->isReturnKeyEnabled());
    QTest::keyClick(field->editor(), Qt::Key_Return);
    QTest::keyClick(field->editor(), Qt::Key_Enter);
    EXPECT_TRUE(delegate.events.isEmpty());

    // A single space is enough text to turn return on, and the logged text then ends with that
    // space.
    QTest::keyClicks(field->editor(), " ");
    EXPECT_TRUE(field->isReturnKeyEnabled());
    QTest::keyClick(field->editor(), Qt::Key_Enter);
    EXPECT_EQ(delegate.events, QStringList{"return  "});
}

TEST_F(TextFieldTest, TheClearButtonShowsByModeAndAsksFirst)
{
    using Mode = TextField::ClearButtonMode;
    struct Case
    {
        Mode mode;
        bool editing;
        QString text;
        bool shown;
    };
    // Never always hides the button. WhileEditing shows it only while editing with text, and
    // UnlessEditing only when not editing. In both cases with empty text the button stays hidden,
    // even under Always.
    const QList<Case> cases{
        {Mode::Never, true, "a", false},        {Mode::WhileEditing, true, "a", true},
        {Mode::WhileEditing, false, "a", false}, {Mode::WhileEditing, true, "", false},
        {Mode::UnlessEditing, false, "a", true}, {Mode::UnlessEditing, true, "a", false},
        {Mode::Always, false, "a", true},       {Mode::Always, true, "", false},
    };
    TextField* field = makeField();
    for (const Case& c : cases) {
        field->setClearButtonMode(c.mode);
        field->setText(c.text);
        if (c.editing)
            field->becomeFirstResponder();
        else
            field->resignFirstResponder();
        EXPECT_EQ(field->clearButton()->isVisible(), c.shown) << int(c.mode) << c.editing << c.text.toStdString();
        if (c.shown) {
            // When the button is shown, the editor's right edge must not pass the button's left
            // edge.
            EXPECT_LE(field->editor()->geometry().right(), field->clearButton()->geometry().left())
                << "the text keeps clear of the button";
        }
    }

    field->setClearButtonMode(Mode::Always);
    field->setText("keep");
    delegate.events.clear();
    // With allowClear false the delegate is still asked, but the text is kept. The events list
    // records both questions.
    delegate.allowClear = false;
    tap(field->clearButton());
    EXPECT_EQ(field->text(), "keep");
    delegate.allowClear = true;
    tap(field->clearButton());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate.events, QStringList({"clear", "clear"}));
}

TEST_F(TextFieldTest, EndingTheEditingOfAScreen)
{
    TextField* field = makeField();
    auto* other = new QWidget(window());
    field->becomeFirstResponder();
    ASSERT_TRUE(field->isEditing());
    // A widget that does not hold the field cannot end its editing, so the call returns false.
    EXPECT_FALSE(TextField::endEditing(other));
    EXPECT_TRUE(field->isEditing());
    // Ending editing from the window resigns the field, and the delegate logs "end".
    EXPECT_TRUE(TextField::endEditing(window()));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.events, QStringList({"begin", "end"}));
    EXPECT_FALSE(TextField::endEditing(window())) << "nothing was being edited";
}
