// The keyboard handling the account forms share: where the form moves for an on-screen keyboard,
// and what the return key and Tab do among the fields.
#include "FormKeyboard.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/OnScreenKeyboard.h"
#include "views/TextField.h"

#include <QTest>

#include <memory>

namespace {

// A form of four fields as the screens lay them out, the third taking no typing (a number shown
// only), and a submit button that counts its taps.
class FormKeyboardTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        screen = std::make_unique<QWidget>();
        screen->resize(667, 375);
        form = new ScrollView(screen.get());
        form->setGeometry(0, 44, 667, 331);
        form->setContentSize(QSizeF(0, 400));
        for (int i = 0; i < 4; ++i) {
            auto* field = new TextField(QRectF(100, 40 + 50 * i, 300, 30), form->contentView());
            field->setObjectName(QStringLiteral("field%1").arg(i));
            fields.append(field);
        }
        fields[2]->setReadOnly(true);
        submit = new Button(form->contentView());
        submit->setTapAction([this] { ++submits; });
        keyboard = std::make_unique<FormKeyboard>(form);
        for (int i = 0; i < 4; ++i)
            keyboard->add(fields[i], QPointF(0, 5 + 55 * i));
        keyboard->setSubmitButton(submit);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void TearDown() override
    {
        keyboard.reset();
        screen.reset();
        YarroTest::TearDown();
    }

    // The field editing now (-1: none).
    int editing() const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i]->isFirstResponder())
                return i;
        return -1;
    }
    QPointF offsetAfterTheMove()
    {
        advance(600);
        return form->contentOffset();
    }

    std::unique_ptr<QWidget> screen;
    ScrollView* form = nullptr;
    QList<TextField*> fields;
    Button* submit = nullptr;
    int submits = 0;
    std::unique_ptr<FormKeyboard> keyboard;
};

TEST_F(FormKeyboardTest, TypedOnARealKeyboardTheFormStaysWhereItIs)
{
    ASSERT_FALSE(OnScreenKeyboard::shared().isShown());
    for (TextField* field : {fields[0], fields[1], fields[3]}) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->isFirstResponder()) << field->objectName().toStdString();
        EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0)) << field->objectName().toStdString();
    }
    QTest::keyClick(fields[3], Qt::Key_Tab);
    QTest::keyClick(fields[0], Qt::Key_Return);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0));
}

TEST_F(FormKeyboardTest, AnOnScreenKeyboardMovesTheFormToTheEditedFieldAndBackWhenItGoes)
{
    // Shown before editing begins: each field takes the form to its offset.
    OnScreenKeyboard::shared().setStated(true);
    fields[1]->becomeFirstResponder();
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 60));
    fields[3]->becomeFirstResponder();
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 170));
    // The keyboard goes while the field still edits: the form comes back.
    OnScreenKeyboard::shared().setStated(false);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0));
    EXPECT_TRUE(fields[3]->isFirstResponder());

    // Shown after editing began (the panel follows the focus): the edited field's offset.
    OnScreenKeyboard::shared().setStated(true);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 170));
    // Editing ended some other way (the field hidden): the keyboard going brings the form back.
    fields[3]->hide();
    EXPECT_EQ(editing(), -1);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 170));
    OnScreenKeyboard::shared().setStated(false);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0));

    // A keyboard shown while none of the form's fields edits moves nothing.
    OnScreenKeyboard::shared().setStated(true);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0));
}

TEST_F(FormKeyboardTest, ReturnGoesToTheNextFieldThatTakesTypingAndSubmitsFromTheLast)
{
    OnScreenKeyboard::shared().setStated(true);
    fields[0]->becomeFirstResponder();
    QTest::keyClick(fields[0], Qt::Key_Return);
    EXPECT_EQ(editing(), 1);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 60));
    // The number shown only is passed over.
    QTest::keyClick(fields[1], Qt::Key_Return);
    EXPECT_EQ(editing(), 3);
    EXPECT_EQ(submits, 0);
    // The last field: editing ends, the form goes back, the form is submitted once.
    QTest::keyClick(fields[3], Qt::Key_Enter);
    EXPECT_EQ(editing(), -1);
    EXPECT_EQ(offsetAfterTheMove(), QPointF(0, 0));
    EXPECT_EQ(submits, 1);

    // A submit button that takes no touches is not pressed; without one the key only ends editing.
    submit->setEnabled(false);
    fields[3]->becomeFirstResponder();
    QTest::keyClick(fields[3], Qt::Key_Return);
    EXPECT_EQ(editing(), -1);
    EXPECT_EQ(submits, 1);
    submit->setEnabled(true);
    keyboard->setSubmitButton(nullptr);
    fields[3]->becomeFirstResponder();
    QTest::keyClick(fields[3], Qt::Key_Return);
    EXPECT_EQ(editing(), -1);
    EXPECT_EQ(submits, 1);

    // A last field that takes no typing (hidden) makes the one before it the last.
    keyboard->setSubmitButton(submit);
    fields[3]->hide();
    fields[1]->becomeFirstResponder();
    QTest::keyClick(fields[1], Qt::Key_Return);
    EXPECT_EQ(editing(), -1);
    EXPECT_EQ(submits, 2);
}

TEST_F(FormKeyboardTest, TabGoesRoundTheFieldsThatTakeTypingInTheirOrder)
{
    fields[0]->becomeFirstResponder();
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 0, 1},
        {Qt::Key_Tab, Qt::NoModifier, 1, 3},      // past the field that takes no typing
        {Qt::Key_Tab, Qt::NoModifier, 3, 0},      // round to the first
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, 3},
        {Qt::Key_Tab, Qt::ShiftModifier, 3, 1},
        {Qt::Key_Backtab, Qt::NoModifier, 1, 0},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(editing(), step.from);
        QTest::keyClick(fields[step.from], step.key, step.modifiers);
        EXPECT_EQ(editing(), step.to) << step.from << " -> " << step.to;
        EXPECT_TRUE(fields[step.to]->hasFocus());
    }
    // Tab neither submits nor types.
    EXPECT_EQ(submits, 0);
    EXPECT_TRUE(fields[0]->text().isEmpty());

    // A disabled field is passed over too; a lone field keeps the focus.
    fields[1]->setEnabled(false);
    fields[3]->setEnabled(false);
    QTest::keyClick(fields[0], Qt::Key_Tab);
    EXPECT_EQ(editing(), 0);
    EXPECT_TRUE(fields[0]->hasFocus());
}

} // namespace
