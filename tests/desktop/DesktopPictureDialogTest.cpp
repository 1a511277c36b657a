// The dialog that picks a picture for the avatar, on a virtual X server at the phone's size: it
// speaks the program's Chinese (Qt's own texts of the dialog, from Qt's translation), and the
// columns of its file list each have room for their heading, the names the most.
#include "DesktopTest.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YROiPhoneNewLoginVC.h"
#include "views/ImagePicker.h"
#include "window/Window.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

bool hasLatinWord(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

bool hasChinese(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
}

} // namespace

class DesktopPictureDialogTest : public DesktopTest
{
};

TEST_F(DesktopPictureDialogTest, TheDialogSpeaksChineseAndItsColumnsHaveRoomAtThePhoneSize)
{
    ImagePicker::setChooser(nullptr);
    auto* login = new YROiPhoneNewLoginVC;
    window()->setRootViewController(login);
    Window* w = shownWindow();
    ImagePicker::pickImage(login, login, [](const std::optional<QString>&) {});
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = w->findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    // A folder of pictures, one with a long name.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char* name : {"头像.png", "a-picture-with-a-rather-long-name-taken-on-holiday.png", "c.jpg"})
        ASSERT_TRUE(picture.save(folder.filePath(QString::fromUtf8(name))));
    dialog->setDirectory(folder.path());
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 3; }));
    ASSERT_TRUE(waitForPicture(w));
    const QImage shown = shot(QStringLiteral("picture-dialog-667x375"));

    // Its own texts: the labels before the folder, the file name and the type, the buttons, and
    // the headings of the list.
    QStringList texts;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        texts << label->text();
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        texts << button->text();
    QHeaderView* header = list->header();
    for (int i = 0; i < header->count(); ++i)
        texts << header->model()->headerData(i, Qt::Horizontal).toString();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(hasChinese(text));
        EXPECT_FALSE(hasLatinWord(text));
    }

    // Each heading fits its column, and the names have the most room.
    const QFontMetrics metrics(header->font());
    int widest = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
        SCOPED_TRACE(heading.toStdString());
        EXPECT_GE(header->sectionSize(i), metrics.horizontalAdvance(heading) + 8);
        if (i > 0)
            widest = std::max(widest, header->sectionSize(i));
    }
    EXPECT_GT(header->sectionSize(0), widest);
    EXPECT_LE(header->length(), list->viewport()->width() + 1) << "the list scrolls sideways";

    // The screen shows the label before the file name: dark text on the dialog's light face.
    auto* fileName = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    const QRect ink = inkBounds(shown.copy(pixelRect(fileName)), [](const QColor& c) { return qGray(c.rgb()) < 100; });
    EXPECT_GT(ink.height(), 0.5 * QFontMetricsF(fileName->font()).height() * w->scale());
    dialog->reject();
}
