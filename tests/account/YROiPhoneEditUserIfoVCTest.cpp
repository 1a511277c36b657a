/*
 * Exercises the profile editing screen against the fixture's recorded back end: filling the form
 * from the stored user info, saving through /updateUserInfo, and picking, shrinking, storing and
 * uploading an avatar. Each test opens a fresh screen with open(), kept in a guarded pointer so a
 * destroyed screen reads as null. Pictures reach the screen through choose(), which stubs the
 * image picker and walks the action sheet, so a path is handed over at once instead of through a
 * real dialog. Timers move only through advance() and network work through settle() or the wait
 * helpers, which keeps every timing check exact.
 */
#include "AccountFixture.h"

#include "AccountKeys.h"
#include "HugePoster.h"
#include "NetWorkRequest.h"
#include "PeerSettle.h"
#include "ProcessMemory.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "TripleDES.h"
#include "YROiPhoneEditUserIfoVC.h"
#include "lists/ScrollView.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImagePicker.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/OnScreenKeyboard.h"
#include "views/TextField.h"
#include "window/AlertView.h"
#include "window/ModalPopup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Logged in as user 12345, the id the request parameters and the upload file name are expected to
// carry.
class YROiPhoneEditUserIfoVCTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        logIn("12345");
        // The pictures the user picks lie in the data root, which the program's files, written
        // on the writer thread, may not have made yet.
        QDir().mkpath(dataRoot());
    }
    void TearDown() override
    {
        // The stub set by choose() captures a path; clearing it keeps a later test from receiving
        // this test's picture.
        ImagePicker::setChooser(nullptr);
        AccountFixture::TearDown();
    }

    YROiPhoneEditUserIfoVC* open()
    {
        editor = showRoot(new YROiPhoneEditUserIfoVC);
        return editor;
    }

    // The user picks a picture of the given size and colour.
    QString picture(int w, int h, QColor color = Qt::red)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dataRoot() + QStringLiteral("/pick%1x%2.png").arg(w).arg(h);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Stubs the picker to answer at once with the given path, or with nothing as a cancelled
    // dialog would, then taps the avatar button, checks the two-button sheet and picks index 1,
    // the album entry. flushEvents lets the sheet's action and the picker's completion run before
    // the caller looks.
    void choose(const std::optional<QString>& path)
    {
        ImagePicker::setChooser([path](QWidget*, ImagePicker::Completion done) { done(path); });
        tap(editor->headImgButton());
        ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
        AlertView* sheet = AlertView::visibleAlerts().first();
        EXPECT_EQ(sheet->title(), "上传图片");
        ASSERT_EQ(sheet->numberOfButtons(), 2);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "本地相簿");
        sheet->clickButtonAtIndex(1);
        flushEvents();
    }

    UserDefaults& defaults() { return UserDefaults::standard(); }
    QPointer<YROiPhoneEditUserIfoVC> editor;
};

TEST_F(YROiPhoneEditUserIfoVCTest, TheFormFillsFromTheStoredProfile)
{
    struct Case
    {
        QVariant sex;
        QString shown;
    };
    // The sex may be stored as a number or a numeric string: 0 and 1 show their labels, "1" shows
    // the same as 1, 2 and an empty string show a blank field, and any other value, such as 5,
    // shows as its own text.
    const Case cases[] = {{0, "男"}, {1, "女"}, {2, ""}, {QString("1"), "女"}, {QString(""), ""}, {5, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sex.toString().toStdString());
        // The nickname is stored percent-encoded twice: %25 decodes to %, leaving a second layer
        // that decodes to the expected characters, so the form must undo both.
        defaults().setValue(AccountKeys::userInfo,
                            QVariantMap{{"nickName", "%25E5%25B0%258F%25E6%2598%258E"}, {"sex", c.sex}, {"phone", "139"}});
        open();
        EXPECT_EQ(editor->nickNameTF()->text(), "小明");
        EXPECT_EQ(editor->sexTF()->text(), c.shown);
        EXPECT_EQ(editor->phoneNoTF()->text(), "139");
    }
    defaults().remove(AccountKeys::userInfo);
    open();
    EXPECT_EQ(editor->nickNameTF()->text(), "");
    EXPECT_EQ(editor->nickNameTF()->placeholderText(), "请输入昵称");
}

TEST_F(YROiPhoneEditUserIfoVCTest, SavingChecksAndSends)
{
    struct Case
    {
        const char* name;
        QString nick;
        QString sex;
        std::optional<QString> params;  // what is sent, or none
        QString toast;
    };
    // A blank sex is sent as sex=2, and the nickname goes only in its own encrypted field, so it
    // never shows in the plain parameters. The "both" nickname carries &nickName=b to show it
    // cannot add or replace a field.
    const Case cases[] = {
        {"nickname only", "abc", "", QString("mobile=139;sex=2;userId=12345"), ""},
        {"sex only", "", "男", QString("mobile=139;sex=0;userId=12345"), ""},
        {"both", "a&nickName=b", "女", QString("mobile=139;sex=1;userId=12345"), ""},
        {"neither", "", "", std::nullopt, "请输入资料信息"},
        {"a sex that is no sex", "abc", "5", std::nullopt, "性别请输入男或女!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setValue(AccountKeys::userInfo, QVariantMap{{"phone", "139"}});
        peer.clearRequests();
        reply("/updateUserInfo", status(0));
        open();
        // Typing and then retyping marks each field as edited before its final text is set, even
        // when that text is empty.
        type(editor->nickNameTF(), "x");
        retype(editor->nickNameTF(), c.nick);
        type(editor->sexTF(), "x");
        retype(editor->sexTF(), c.sex);
        tap(editor->saveButton());
        // View mode shows the values, whatever the checks say.
        EXPECT_TRUE(editor->saveButton()->isSelected());
        EXPECT_EQ(editor->saveButton()->currentTitle(), "编辑");
        EXPECT_TRUE(editor->nickNameTF()->isHidden());
        EXPECT_EQ(editor->lbKeepArr().at(0)->text(), c.nick);
        EXPECT_EQ(editor->lbKeepArr().at(1)->text(), c.sex);
        EXPECT_EQ(editor->lbKeepArr().at(2)->text(), "139");
        EXPECT_FALSE(editor->lbKeepArr().at(0)->isHidden());
        // Lets any request started by the tap reach the recorded back end before the checks below.
        settle();
        if (c.params) {
            ASSERT_TRUE(waitForRequests("/updateUserInfo"));
            EXPECT_EQ(lastParams("/updateUserInfo"), c.params);
            const auto nickName = lastField("/updateUserInfo", "nickName");
            ASSERT_TRUE(nickName);
            // Decoding the sent field must give the typed text with its ampersand intact, and no
            // stray field b may appear.
            EXPECT_EQ(TripleDES::decodeString(*nickName), c.nick);
            EXPECT_FALSE(lastField("/updateUserInfo", "b"));
        } else {
            EXPECT_TRUE(requestsTo("/updateUserInfo").isEmpty());
            EXPECT_EQ(lastToast(editor), c.toast);
        }
        // Back to edit mode with the same texts; nothing more is sent.
        tap(editor->saveButton());
        settle();
        EXPECT_EQ(editor->saveButton()->currentTitle(), "保存");
        EXPECT_FALSE(editor->nickNameTF()->isHidden());
        EXPECT_EQ(editor->nickNameTF()->text(), c.nick);
        EXPECT_EQ(editor->sexTF()->text(), c.sex);
        EXPECT_TRUE(editor->lbKeepArr().at(1)->isHidden());
        // One request for a valid save and none otherwise, so the tap back into edit mode never
        // sends.
        EXPECT_EQ(requestsTo("/updateUserInfo").size(), c.params ? 1 : 0);
    }
}

TEST_F(YROiPhoneEditUserIfoVCTest, ARefusedUpdateIsTold)
{
    reply("/updateUserInfo", status(1));
    open();
    type(editor->nickNameTF(), "abc");
    tap(editor->saveButton());
    ASSERT_TRUE(waitForRequests("/updateUserInfo"));
    EXPECT_EQ(lastToast(editor), "资料保存失败");
}

TEST_F(YROiPhoneEditUserIfoVCTest, AnAvatarIsKeptShownAndUploaded)
{
    peer.on("/yarrovideo/backstage/uploadUserLogo",
            status(0, {{"userHeadLogo", "http://cdn.example/12345.jpg"}, {"message", "上传成功"}}));
    open();
    std::optional<QString> sentUrl;
    QString sentNick;
    // gobackAction hands the nickname and the uploaded URL to this block; capturing both lets the
    // end of the test see what the previous screen would get.
    editor->setReloadHeadImgBlock([&](const QString& nick, const std::optional<QString>& url) {
        sentNick = nick;
        sentUrl = url;
    });
    choose(picture(200, 100));
    // The picture is taken half a second after the picker closes.
    EXPECT_FALSE(QFile::exists(YROiPhoneEditUserIfoVC::avatarPath()));
    advance(500);
    EXPECT_TRUE(editor->isUploading());
    EXPECT_TRUE(ModalPopup::shared()->isPresenting());
    // A 200 by 100 pick is stored as an 80 by 80 JPEG, and the head-image key points at that file.
    const QImage stored(YROiPhoneEditUserIfoVC::avatarPath(), "JPEG");
    EXPECT_EQ(stored.size(), QSize(80, 80));
    EXPECT_EQ(defaults().string(AccountKeys::headImg), YROiPhoneEditUserIfoVC::avatarPath());

    ASSERT_TRUE(waitUntil([&] { return !editor->isUploading(); }));
    const QList<RecordedRequest> uploads = peer.requestsTo("/yarrovideo/backstage/uploadUserLogo");
    ASSERT_EQ(uploads.size(), 1);
    // The header's boundary has two dashes fewer than the body's lines, since multipart puts two
    // extra dashes before each boundary in the body.
    EXPECT_EQ(uploads[0].header("Content-Type"),
              "multipart/form-data; boundary=---14737809831466499882746641449");
    const QByteArray body = uploads[0].body;
    EXPECT_TRUE(body.startsWith("\r\n-----14737809831466499882746641449\r\n"
                                "Content-Disposition: form-data; name=\"userfile\"; filename=\"12345_"));
    EXPECT_TRUE(body.endsWith("\r\n-----14737809831466499882746641449--\r\n"));
    // The JPEG starts after the blank line ending the part headers; the last 40 bytes are the
    // closing line, so cutting them leaves just the image.
    const qsizetype jpegStart = body.indexOf("\r\n\r\n") + 4;
    const QImage uploaded = QImage::fromData(body.mid(jpegStart, body.size() - jpegStart - 40), "JPEG");
    EXPECT_EQ(uploaded.size(), QSize(80, 80));

    EXPECT_EQ(editor->imgUrlStr(), QString("http://cdn.example/12345.jpg"));
    EXPECT_EQ(lastToast(editor), "上传成功");
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
    type(editor->nickNameTF(), "Ann");
    // Leaving the screen passes the nickname now typed and the URL the back end returned.
    editor->gobackAction();
    EXPECT_EQ(sentNick, "Ann");
    EXPECT_EQ(sentUrl, QString("http://cdn.example/12345.jpg"));
}

TEST_F(YROiPhoneEditUserIfoVCTest, AHugePictureIsReadNoLargerThanTheAvatarNeeds)
{
    peer.on("/yarrovideo/backstage/uploadUserLogo", status(0, {{"userHeadLogo", "http://cdn.example/12345.jpg"}}));
    open();
    // A picture of 5600 x 5600: read whole, its pixels alone would take 125 MB.
    const QString path = dataRoot() + QStringLiteral("/huge.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(hugePosterPng());
    file.close();
    // Resetting the peak first makes the measured rise cover only reading, shrinking and storing
    // the picture.
    ASSERT_TRUE(ProcessMemory::resetPeak());
    const double before = ProcessMemory::residentMegabytes();
    choose(path);
    advance(500);
    // Checked only where the helper can measure this process. A rise under 80 MB shows the picture
    // was never decoded at full size, which for 5600 by 5600 pixels of 4 bytes would need about
    // 125 MB.
    if (ProcessMemory::followsTheProgram()) {
        EXPECT_LT(ProcessMemory::peakResidentMegabytes() - before, 80);
    }

    // The avatar is the whole picture all the same, its quarters where they were.
    const QImage stored(YROiPhoneEditUserIfoVC::avatarPath(), "JPEG");
    ASSERT_EQ(stored.size(), QSize(80, 80));
    // Points at 20 and 80 percent of each side, 16 and 64 of 80, check each quarter keeps its
    // colour, within 40 per channel for JPEG loss.
    for (const QPointF at : {QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.2, 0.8), QPointF(0.8, 0.8)}) {
        const QColor shown = stored.pixelColor(int(at.x() * 80), int(at.y() * 80));
        const QColor sent = hugePosterColourAt(at);
        EXPECT_NEAR(shown.red(), sent.red(), 40);
        EXPECT_NEAR(shown.green(), sent.green(), 40);
        EXPECT_NEAR(shown.blue(), sent.blue(), 40);
    }
    ASSERT_TRUE(waitUntil([&] { return !editor->isUploading(); }));
}

TEST_F(YROiPhoneEditUserIfoVCTest, AFailedUploadPutsTheOldAvatarBack)
{
    struct Case
    {
        const char* name;
        Reply answer;
    };
    // A refusal status even with a URL in it, a reply that is not JSON, and a connection dropped
    // with no reply.
    const Case cases[] = {
        {"refused", status(1, {{"userHeadLogo", "http://cdn.example/x.jpg"}})},
        {"not JSON", Reply::html("<html>502</html>")},
        {"no answer", Reply::dropped()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier avatar, green, is on file and on screen.
        QImage old(80, 80, QImage::Format_RGB32);
        old.fill(Qt::green);
        ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
        // The saved bytes are read back so the file can be compared byte for byte once the failed
        // upload is undone.
        old.save(YROiPhoneEditUserIfoVC::avatarPath(), "JPEG");
        const QByteArray oldBytes = [] {
            QFile f(YROiPhoneEditUserIfoVC::avatarPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // A key value other than the avatar path shows the key is put back to its earlier value,
        // not just set again.
        defaults().setString(AccountKeys::headImg, "/earlier");
        peer.on("/yarrovideo/backstage/uploadUserLogo", c.answer);
        open();
        editor->headImgView()->setImage(QPixmap::fromImage(old));
        choose(picture(50, 50, Qt::blue));
        advance(500);
        ASSERT_TRUE(editor->isUploading());
        ASSERT_TRUE(waitUntil([&] { return !editor->isUploading(); }, 10000));
        EXPECT_EQ(lastToast(editor), "头像上传失败，请稍后重试");
        // After a failure no URL is kept, the view shows the green avatar again, the file holds
        // the earlier bytes and the key the earlier path.
        EXPECT_EQ(editor->imgUrlStr(), std::nullopt);
        EXPECT_EQ(editor->headImgView()->image().toImage().pixelColor(40, 40), QColor(Qt::green));
        QFile file(YROiPhoneEditUserIfoVC::avatarPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), oldBytes);
        EXPECT_EQ(defaults().string(AccountKeys::headImg), QString("/earlier"));
        advance(ModalPopup::fadeMs);
        EXPECT_FALSE(ModalPopup::shared()->isPresenting());
    }
}

TEST_F(YROiPhoneEditUserIfoVCTest, AnUploadLeftUnansweredEndsAtTheTimeout)
{
    // The request stays open with no reply, so only the client's timeout can end it.
    peer.hold("/yarrovideo/backstage/uploadUserLogo");
    open();
    choose(picture(50, 50, Qt::blue));
    advance(500);
    // Settling lets the client's last upload progress in first: progress restarts the idle timeout.
    ASSERT_TRUE(PeerSettle::waitForRequests(peer, "/yarrovideo/backstage/uploadUserLogo"));
    // The screen stays usable behind the busy pop-up while the back end keeps silent.
    EXPECT_TRUE(editor->isUploading());
    // One second short of the timeout the upload still runs; the last second ends it.
    advance(NetWorkRequest::TimeoutMs - 1000);
    settle();
    EXPECT_TRUE(editor->isUploading());
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return !editor->isUploading(); }));
    EXPECT_EQ(lastToast(editor), "头像上传失败，请稍后重试");
    // With no avatar or key before the upload, undoing it removes both rather than leaving the new
    // picture.
    EXPECT_FALSE(QFile::exists(YROiPhoneEditUserIfoVC::avatarPath()));
    EXPECT_FALSE(defaults().contains(AccountKeys::headImg));
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
}

TEST_F(YROiPhoneEditUserIfoVCTest, CancellingThePickerChangesNothing)
{
    open();
    choose(std::nullopt);
    // Waiting past the half-second delay shows a cancelled pick starts no upload and writes no
    // file.
    advance(1000);
    EXPECT_FALSE(editor->isUploading());
    EXPECT_FALSE(QFile::exists(YROiPhoneEditUserIfoVC::avatarPath()));
    // A file that is no picture is told.
    const QString notAPicture = dataRoot() + "/notes.png";
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    choose(notAPicture);
    EXPECT_EQ(lastToast(editor), "无法读取该图片");
    advance(1000);
    EXPECT_FALSE(editor->isUploading());
}

TEST_F(YROiPhoneEditUserIfoVCTest, UploadNameAndBody)
{
    const QDateTime when(QDate(2016, 5, 3), QTime(8, 5, 9));
    // The id, an underscore, then month, day, hour, minute and second as two digits each; the year
    // is left out.
    EXPECT_EQ(YROiPhoneEditUserIfoVC::uploadFileName("12345", when), "12345_0503080509");
    // Only the id's digits go into the name: nothing can end the header line or the quotes.
    EXPECT_EQ(YROiPhoneEditUserIfoVC::uploadFileName("1\"\r\n2;x=3", when), "123_0503080509");
    const QByteArray jpeg("JPEGDATA");
    const QByteArray body = YROiPhoneEditUserIfoVC::uploadBody("12345_0503080509", jpeg);
    const QByteArray name = "12345_0503080509";
    // A 38-byte opening boundary line, a Content-Disposition line of 62 bytes plus the name, a
    // 42-byte Content-Type line with its blank line, the data, and a 40-byte closing line: with a
    // 16-byte name and 8 bytes of data, 38 + 78 + 42 + 8 + 40 = 206.
    EXPECT_EQ(body.size(), 38 + (62 + name.size()) + 42 + jpeg.size() + 40);
    EXPECT_EQ(body.left(38), "\r\n-----14737809831466499882746641449\r\n");
    EXPECT_EQ(body.mid(38, 62 + name.size()),
              "Content-Disposition: form-data; name=\"userfile\"; filename=\"" + name + "\"\r\n");
    EXPECT_EQ(body.mid(38 + 62 + name.size(), 42), "Content-Type: application/octet-stream\r\n\r\n");
}

TEST_F(YROiPhoneEditUserIfoVCTest, ThumbnailsFitWholeAndCentred)
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // 200 by 100 scales by 80/200 = 0.4 to 80 by 40, centred, so rows 20 to 59 are red and rows 10
    // and 70 fall in the transparent bands.
    const QImage thumb = YROiPhoneEditUserIfoVC::thumbnailWithImageWithoutScale(wide, QSize(80, 80));
    EXPECT_EQ(thumb.size(), QSize(80, 80));
    EXPECT_EQ(thumb.pixelColor(40, 10).alpha(), 0);
    EXPECT_EQ(thumb.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(thumb.pixelColor(40, 70).alpha(), 0);
    QImage square(30, 30, QImage::Format_RGB32);
    square.fill(Qt::blue);
    // A smaller square is scaled up to fill the whole 80 by 80.
    const QImage full = YROiPhoneEditUserIfoVC::thumbnailWithImageWithoutScale(square, QSize(80, 80));
    EXPECT_EQ(full.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(full.pixelColor(78, 78), QColor(Qt::blue));
    EXPECT_TRUE(YROiPhoneEditUserIfoVC::thumbnailWithImageWithoutScale(QImage(), QSize(80, 80)).isNull());
}

TEST_F(YROiPhoneEditUserIfoVCTest, UnderAnOnScreenKeyboardReturnMovesThroughTheFields)
{
    open();
    ScrollView* form = editor->bottomScrollView();
    // With the on-screen keyboard marked as shown, a focused field scrolls the form clear of it:
    // 80 for the nickname, 135 for the sex field; advance(600) lets each scroll finish.
    OnScreenKeyboard::shared().setStated(true);
    editor->nickNameTF()->becomeFirstResponder();
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 80));
    QTest::keyClick(editor->nickNameTF(), Qt::Key_Return);
    EXPECT_TRUE(editor->sexTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 135));
    // A tap outside the fields drops focus and scrolls back to the top.
    tap(editor, QPoint(20, 360));
    advance(600);
    EXPECT_FALSE(editor->sexTF()->isFirstResponder());
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
}

TEST_F(YROiPhoneEditUserIfoVCTest, TypedOnADesktopTheFormStaysTabSkipsTheNumberAndEnterSaves)
{
    defaults().setValue(AccountKeys::userInfo, QVariantMap{{"phone", "139"}});
    reply("/updateUserInfo", status(0));
    open();
    ScrollView* form = editor->bottomScrollView();
    tap(editor->nickNameTF());
    ASSERT_TRUE(editor->nickNameTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
    type(editor->nickNameTF(), "abc");

    // Tab goes between the two fields a user types in; the number is shown only.
    QTest::keyClick(editor->nickNameTF(), Qt::Key_Tab);
    EXPECT_TRUE(editor->sexTF()->isFirstResponder());
    QTest::keyClick(editor->sexTF(), Qt::Key_Tab);
    EXPECT_TRUE(editor->nickNameTF()->isFirstResponder());
    QTest::keyClick(editor->nickNameTF(), Qt::Key_Return);
    ASSERT_TRUE(editor->sexTF()->isFirstResponder());
    type(editor->sexTF(), "女");

    // Enter in the last field saves, as the save button does.
    QTest::keyClick(editor->sexTF(), Qt::Key_Return);
    // The phone field never takes focus; saving switches to view mode with the typed sex shown.
    EXPECT_FALSE(editor->phoneNoTF()->isFirstResponder());
    EXPECT_TRUE(editor->saveButton()->isSelected());
    EXPECT_EQ(editor->lbKeepArr().at(1)->text(), "女");
    ASSERT_TRUE(waitForRequests("/updateUserInfo"));
    EXPECT_EQ(lastParams("/updateUserInfo"), QString("mobile=139;sex=1;userId=12345"));
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
}

TEST_F(YROiPhoneEditUserIfoVCTest, TypedTextStandsApartFromThePlaceholders)
{
    open();
    // The brightest colour drawn where a field lies in its dark row: its text's.
    const auto brightest = [](TextField* field) {
        const QImage image = field->parentWidget()->grab(field->geometry()).toImage();
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    type(editor->nickNameTF(), "WWW昵称");
    type(editor->sexTF(), "男");
    EXPECT_GT(brightest(editor->nickNameTF()), 230);
    EXPECT_GT(brightest(editor->sexTF()), 230);
    // The placeholder stays grey.
    retype(editor->sexTF(), "");
    // Emptied, the field shows its placeholder, which must be visible but grey: between 100 and
    // 170 of 255.
    EXPECT_LT(brightest(editor->sexTF()), 170);
    EXPECT_GT(brightest(editor->sexTF()), 100);
}
}
