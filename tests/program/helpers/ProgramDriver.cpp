// A Qt plugin that drives the program from inside, for tests that run the whole program as a
// process: loaded through QT_QPA_GENERIC_PLUGINS=yarrodriver:BUTTON (with QT_PLUGIN_PATH pointing
// at the folder above its generic/ folder), it taps the button of that object name once it shows,
// waits for a web page to show with its title, then closes the window, so the program ends the way
// it does when its user closes it. It says what it did on standard error ("yarro driver: ...");
// when nothing of this comes about within two minutes it ends the program with exit code 3.
#include <QApplication>
#include <QDeadlineTimer>
#include <QGenericPlugin>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {
void say(const QString& text)
{
    std::fprintf(stderr, "yarro driver: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

QWidget* shownWidget(const std::function<bool(QWidget*)>& matches)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isVisible() && matches(widget))
            return widget;
    }
    return nullptr;
}
}

class ProgramDriver : public QObject
{
    Q_OBJECT
public:
    explicit ProgramDriver(const QString& button)
        : m_button(button)
        , m_deadline(std::chrono::minutes(2))
    {
        connect(&m_poll, &QTimer::timeout, this, &ProgramDriver::step);
        m_poll.start(100);
    }

private:
    void step()
    {
        if (m_deadline.hasExpired()) {
            m_poll.stop();
            say(m_tapped ? QStringLiteral("no web page showed") : QStringLiteral("no %1 showed").arg(m_button));
            QCoreApplication::exit(3);
            return;
        }
        if (!m_tapped) {
            if (QWidget* button = shownWidget([this](QWidget* w) { return w->objectName() == m_button; })) {
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                m_tapped = true;
                say(QStringLiteral("tapped %1").arg(m_button));
            }
            return;
        }
        // The engine's view, known by name only: this plugin does not load the engine itself.
        QWidget* page = shownWidget([](QWidget* w) { return w->inherits("QWebEngineView"); });
        const QString title = page ? page->property("title").toString() : QString();
        // Until the page has a title of its own, the engine shows its address or file name.
        const QUrl url = page ? page->property("url").toUrl() : QUrl();
        if (title.isEmpty() || title == url.toString() || title == url.fileName())
            return;
        m_poll.stop();
        say(QStringLiteral("page shown: %1").arg(title));
        // A moment for the page to draw, then the user closes the window.
        QTimer::singleShot(1000, this, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    window->close();
            }
            say(QStringLiteral("closed the window"));
        });
    }

    QString m_button;
    QDeadlineTimer m_deadline;
    QTimer m_poll;
    bool m_tapped = false;
};

class ProgramDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ProgramDriver.json")
public:
    QObject* create(const QString& key, const QString& arguments) override
    {
        if (key != QLatin1String("yarrodriver"))
            return nullptr;
        return new ProgramDriver(arguments);
    }
};

#include "ProgramDriver.moc"
