/*
 * Tests ImagePicker's file dialog inside the test window. pick() asks for an image from a
 * full-window child widget and flushes events, and the test then finds the QFileDialog among the
 * window's children. The dialog is checked for covering the window through resizes, for keeping
 * keys from the widgets under it, and for answering its completion exactly once. Answers records
 * every call to the completion in order, so the tests can count them.
 */
#include "views/ImagePicker.h"

#include "YarroTest.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {
// The answers a pick got, in order.
struct Answers
{
    // A path for a chosen picture, std::nullopt for a cancel; one entry per call, so a duplicate
    // answer shows up as an extra entry.
    QList<std::optional<QString>> given;
    ImagePicker::Completion completion()
    {
        // The lambda captures this, so the Answers object must stay alive until the pick answers;
        // each test keeps it on its stack for the whole test.
        return [this](const std::optional<QString>& path) { given << path; };
    }
};

// Lets a test require that the dialog opened no top-level window of its own.
QList<QWidget*> visibleWindows()
{
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << top;
    return shown;
}
}

class ImagePickerTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        // The chooser is set through a static call, so it is cleared before each test to stop one
        // test's setting from reaching the next.
        ImagePicker::setChooser(nullptr);
        // screen fills the window's canvas and is passed to pickImage both as the widget asking
        // and as the dialog's parent widget.
        screen = new QWidget(window()->canvas());
        screen->setGeometry(window()->canvas()->rect());
        screen->show();
    }

    // The dialog the pick opened in the window.
    QFileDialog* dialog() { return window()->findChild<QFileDialog*>(); }

    void pick(Answers& answers)
    {
        ImagePicker::pickImage(screen, screen, answers.completion());
        // Flushing lets the dialog be created and shown before dialog() searches for it.
        flushEvents();
    }

    QWidget* screen = nullptr;
};

TEST_F(ImagePickerTest, TheDialogCoversTheWindowItWasAskedInAndFollowsItsSize)
{
    Answers answers;
    pick(answers);
    QFileDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    // No window of its own: the program shows the one window, the dialog over all of it.
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{window()});
    EXPECT_EQ(d->geometry(), window()->rect());
    EXPECT_TRUE(d->hasFocus() || d->isAncestorOf(QApplication::focusWidget()));

    // Made wider (767x375 points at scale 2), then taller (667x467 at 1.5).
    for (const QSize pixels : {QSize(1534, 750), QSize(1000, 700)}) {
        DisplayScale::resize(window()->windowHandle(), pixels);
        flushEvents();
        ASSERT_EQ(DisplayScale::pixelSize(window()->windowHandle()), pixels);
        // After each resize the dialog must still match the window's rectangle exactly.
        EXPECT_EQ(d->geometry(), window()->rect());
    }
    // Showing and resizing the dialog must not call the completion.
    EXPECT_TRUE(answers.given.isEmpty());
}

TEST_F(ImagePickerTest, WhileTheDialogIsUpTheScreenUnderItTakesNoKeys)
{
    auto* field = new QLineEdit(screen);
    field->setGeometry(20, 20, 200, 30);
    field->show();
    field->setFocus();
    flushEvents();
    Answers answers;
    pick(answers);
    QPointer<QFileDialog> d = dialog();
    ASSERT_TRUE(d);
    // Tab goes round the dialog's own controls and never reaches the field under it.
    for (int i = 0; i < 30; ++i) {
        // Focus is checked before each Tab, so a step where focus escapes the dialog is reported
        // with its index and the widget's class.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(d->isAncestorOf(focus)) << i << " " << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Keys sent straight to the field must not reach it while the dialog is up.
    QTest::keyClicks(field, QStringLiteral("typed"));
    EXPECT_EQ(field->text(), QString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flushEvents();
    // The QPointer becomes null once the dialog is deleted, which confirms that Escape removed it
    // rather than just hiding it.
    ASSERT_FALSE(d);
    QTest::keyClicks(field, QStringLiteral("typed"));
    EXPECT_EQ(field->text(), QStringLiteral("typed"));
}

TEST_F(ImagePickerTest, AChosenPictureAnswersWithItsPathAndCancellingWithNothingEachOnce)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    // A real file is saved so the dialog can accept the typed name.
    const QString path = QDir(pictures.path()).filePath(QStringLiteral("chosen.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));

    Answers chosen;
    pick(chosen);
    QPointer<QFileDialog> d = dialog();
    ASSERT_TRUE(d);
    d->setDirectory(pictures.path());
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("chosen.png"));
    QTest::keyClick(name, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(chosen.given.size(), 1);
    EXPECT_EQ(chosen.given.first(), std::optional<QString>(path));
    EXPECT_FALSE(d) << "the dialog is gone once answered";

    Answers cancelled;
    pick(cancelled);
    d = dialog();
    ASSERT_TRUE(d);
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Escape);
    flushEvents();
    ASSERT_EQ(cancelled.given.size(), 1);
    EXPECT_EQ(cancelled.given.first(), std::nullopt);
    EXPECT_FALSE(d);
    // The cancelled pick must not call the first pick's completion again.
    EXPECT_EQ(chosen.given.size(), 1);
}
