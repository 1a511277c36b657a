#pragma once

#include "FakePeer.h"
#include "LogCapture.h"
#include "YarroTest.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class ViewController;

// The account screens against a fake back end: the video back end's addresses point at the peer,
// the home screen is a plain screen named "home", the login screen maker gives the real login
// screen, outside addresses are recorded (and taken) instead of opened, the sharing component
// knows the five platforms, and the debug log is captured.
class AccountFixture : public YarroTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes screen the window's root and lets it settle.
    template <class T>
    T* showRoot(T* screen)
    {
        setRoot(screen);
        return screen;
    }
    void setRoot(ViewController* screen);
    ViewController* root() const;
    ViewController* top() const;

    // Stores a logged-in account record.
    void logIn(const QString& userId = "u1", const QString& phone = "13800000000");

    // The peer's path of a back end service ("/userLogin").
    static QString api(const QString& path) { return "/yarrovideo/1.1.2" + path; }
    void reply(const QString& service, const Reply& answer) { peer.on(api(service), answer); }
    static Reply status(int value, const QJsonObject& more = {});

    // Runs the event loop until the peer has count requests to the service (at least), then
    // until every answer sent so far has been handled.
    bool waitForRequests(const QString& service, int count = 1);
    void settle();
    QList<RecordedRequest> requestsTo(const QString& service) const;
    // The parameter text of the last request to the service, deciphered as the back end reads it.
    std::optional<QString> lastParams(const QString& service) const;
    // A clear form field of the last request to the service, as the back end reads it.
    std::optional<QString> lastField(const QString& service, const QString& name) const;

    // What the user typing text into a field or text view does.
    static void type(QWidget* field, const QString& text);
    // Replaces the field's whole text as the user would (select all, then type; empty deletes).
    static void retype(QWidget* field, const QString& text);

    // Runs check once for each phone screen size and each of two fonts (the desktop's and a wider
    // one), with that size and that font in use; the traces name them.
    void forEachScreenAndFont(const std::function<void()>& check);
    // Expects the form's agreement link ("xieyiBtn") to show its title whole, and the label with
    // the text leadIn before it to show whole as well.
    static void expectAgreementShowsWhole(QWidget* form, const QString& leadIn);

    // The texts of the toasts shown over view now, oldest first.
    static QStringList toasts(QWidget* view);
    static QString lastToast(QWidget* view);

    FakePeer peer;
    QList<QUrl> opened;     // addresses handed to the outside opener
    std::unique_ptr<LogCapture> log; // the log of this test
};
