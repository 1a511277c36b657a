/*
 * Checks the text field's editing against a delegate that records its calls. It covers which
 * changes report editing, the order in which the delegate is asked and told about beginning,
 * ending, return and clearing, and that only one field edits at a time. It also covers secure
 * entry, the return key's type, and a return key that waits for text.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/TextField.h"
#include "views/TextFieldDelegate.h"

#include <QToolButton>
#include <QTest>

namespace {
// Keeps each delegate call as a short name so a test can compare the whole sequence; allowBegin
// and allowClear answer the begin and clear questions, so a test can refuse either one.
struct TextFieldRecorder : TextFieldDelegate
{
    QStringList calls;
    bool allowBegin = true;
    bool textFieldShouldBeginEditing(TextField*) override
    {
        calls << "should begin";
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField*) override { calls << "did begin"; }
    void textFieldDidEndEditing(TextField*) override { calls << "did end"; }
    bool textFieldShouldReturn(TextField*) override
    {
        calls << "return";
        return true;
    }
    bool textFieldShouldClear(TextField*) override
    {
        calls << "should clear";
        return allowClear;
    }
    bool allowClear = true;
};
}

class TextFieldTest : public YarroTest {};

TEST_F(TextFieldTest, EditingChangedFollowsTheUserOnly)
{
    TextField field(QRectF(0, 0, 200, 30));
    QStringList seen;
    QObject::connect(&field, &TextField::editingChanged, [&] { seen << field.text(); });
    QTest::keyClicks(&field, "13");
    typeText(&field, "9中");
    field.setText("set by code");
    QTest::keyClick(&field, Qt::Key_Backspace);
    // Each key click reports once, and typeText reports once for its whole string. setText reports
    // nothing, but the backspace after it reports the set text cut by one.
    EXPECT_EQ(seen, QStringList({"1", "13", "139中", "set by cod"}));
}

TEST_F(TextFieldTest, EditingBeginsAndEndsOnceAndOneFieldAtATime)
{
    TextField first;
    TextField second;
    TextFieldRecorder a;
    TextFieldRecorder b;
    first.setDelegate(&a);
    second.setDelegate(&b);
    first.setClearButtonMode(TextField::ClearButtonMode::WhileEditing);
    EXPECT_FALSE(first.isClearButtonEnabled());
    EXPECT_TRUE(first.becomeFirstResponder());
    // Asking again while already editing succeeds without asking or telling the delegate a second
    // time.
    EXPECT_TRUE(first.becomeFirstResponder());
    EXPECT_TRUE(first.isClearButtonEnabled());
    // The second field taking over ends the first one's editing, and with it the clear button set
    // for while editing.
    EXPECT_TRUE(second.becomeFirstResponder());
    EXPECT_FALSE(first.isFirstResponder());
    EXPECT_FALSE(first.isClearButtonEnabled());
    EXPECT_EQ(a.calls, QStringList({"should begin", "did begin", "did end"}));
    QTest::keyClick(&second, Qt::Key_Return);
    EXPECT_EQ(b.calls, QStringList({"should begin", "did begin", "return"}));
    EXPECT_EQ(second.text(), "");

    b.allowBegin = false;
    second.resignFirstResponder();
    // With begin refused, the field stays out of editing and the request returns false.
    EXPECT_FALSE(second.becomeFirstResponder());
    EXPECT_FALSE(second.isFirstResponder());
}

TEST_F(TextFieldTest, SecureEntryHidesTheText)
{
    TextField field;
    field.setSecureTextEntry(true);
    typeText(&field, "pa55word");
    EXPECT_EQ(field.text(), "pa55word");
    EXPECT_NE(field.displayText(), "pa55word");
    EXPECT_TRUE(field.inputMethodHints() & Qt::ImhSensitiveData);
    field.setReturnKeyType(TextField::ReturnKeyType::Done);
    EXPECT_EQ(field.inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyDone));
}

TEST_F(TextFieldTest, TheReturnKeyCanWaitForText)
{
    TextField field(QRectF(0, 0, 200, 30));
    TextFieldRecorder recorder;
    field.setDelegate(&recorder);
    field.setReturnKeyType(TextField::ReturnKeyType::Search);
    EXPECT_EQ(field.inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeySearch));
    field.setEnablesReturnKeyAutomatically(true);
    // With no text the return key is off, so neither Return nor Enter reaches the delegate.
    EXPECT_FALSE(field.isReturnKeyEnabled());
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_TRUE(recorder.calls.isEmpty());
    // A single space is enough to turn it on.
    QTest::keyClicks(&field, " ");
    EXPECT_TRUE(field.isReturnKeyEnabled());
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(recorder.calls, QStringList{"return"});
}

TEST_F(TextFieldTest, TheClearButtonAsksTheDelegateFirst)
{
    TextField field(QRectF(0, 0, 200, 30));
    field.show();
    TextFieldRecorder recorder;
    field.setDelegate(&recorder);
    field.setClearButtonMode(TextField::ClearButtonMode::Always);
    field.setText("papi酱");
    QStringList seen;
    QObject::connect(&field, &TextField::editingChanged, [&] { seen << field.text(); });
    auto* button = field.findChild<QToolButton*>();
    ASSERT_TRUE(button);

    // A refused click leaves the text as it was. An allowed one empties it and reports one editing
    // change, even though the text was set by code.
    recorder.allowClear = false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    flushEvents();
    EXPECT_EQ(field.text(), "papi酱");
    recorder.allowClear = true;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    flushEvents();
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(recorder.calls.filter("clear"), QStringList({"should clear", "should clear"}));
    EXPECT_EQ(seen, QStringList{""}) << "clearing is the user's change";
}
