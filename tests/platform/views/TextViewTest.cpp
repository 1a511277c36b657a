#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/TextView.h"
#include "views/TextViewDelegate.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace {
// Refuses anything that would make the text longer than a limit; records every question.
struct Limit : TextViewDelegate
{
    int limit = 5;
    QStringList asked;
    int changes = 0;
    bool textViewShouldChangeTextInRange(TextView* view, int location, int length, const QString& text) override
    {
        asked << QStringLiteral("%1,%2,%3").arg(location).arg(length).arg(text);
        return view->text().size() - length + text.size() <= limit;
    }
    void textViewDidChange(TextView*) override { ++changes; }
};
}

class TextViewTest : public YarroTest {};

namespace {
// Ends editing on the return key and refuses the line, as the feedback form does.
struct EndsOnReturn : TextViewDelegate
{
    bool textViewShouldChangeTextInRange(TextView* view, int, int, const QString& text) override
    {
        if (text != u"\n")
            return true;
        view->resignFirstResponder();
        return false;
    }
};
}

TEST_F(TextViewTest, EditingEndedByTheReturnKeyLeavesNoCaretBehind)
{
    QWidget window;
    window.resize(300, 200);
    TextView view(QRectF(10, 10, 200, 100), &window);
    view.setTextColor(Qt::white);
    view.setBackgroundColor(Qt::black);
    EndsOnReturn delegate;
    view.setDelegate(&delegate);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Ended by the focus leaving: the picture of a view that does not edit.
    view.becomeFirstResponder();
    typeText(&view, "abc");
    view.resignFirstResponder();
    const QImage resting = view.grab().toImage();

    view.becomeFirstResponder();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.isFirstResponder());
    EXPECT_EQ(view.text(), "abc");
    EXPECT_EQ(view.grab().toImage(), resting);
}

TEST_F(TextViewTest, TheDelegateSeesEveryChangeAndMayRefuseIt)
{
    TextView view(QRectF(0, 0, 200, 100));
    Limit limit;
    view.setDelegate(&limit);
    typeText(&view, "abc");
    typeText(&view, "c");  // a repeated letter is placed where the cursor stands
    EXPECT_EQ(view.text(), "abcc");
    typeText(&view, "xyz");  // would make 7
    EXPECT_EQ(view.text(), "abcc");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.text(), "abcc\n");
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), "abcc");
    EXPECT_EQ(limit.asked, QStringList({"0,0,abc", "3,0,c", "4,0,xyz", "4,0,\n", "4,1,"}));
    EXPECT_EQ(limit.changes, 4);
    // Typing goes on where it was refused.
    typeText(&view, "!");
    EXPECT_EQ(view.text(), "abcc!");

    view.setText("changed by code, longer than the limit");
    EXPECT_EQ(limit.changes, 5);
    EXPECT_EQ(limit.asked.size(), 6);
}

TEST_F(TextViewTest, ContentSubviewsScrollWithTheText)
{
    TextView view(QRectF(0, 0, 200, 60));
    view.show();
    auto* label = new QLabel("counter");
    view.addContentSubview(label, QRectF(100, 40, 80, 20));
    EXPECT_EQ(label->geometry(), QRect(100, 40, 80, 20));
    view.setText(QString("line\n").repeated(40));
    view.verticalScrollBar()->setValue(30);
    EXPECT_EQ(label->geometry(), QRect(100, 10, 80, 20));
}
