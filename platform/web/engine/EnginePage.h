#pragma once

#include <QWebEnginePage>

class WebPageClient;

// A page that asks its client before every navigation and refuses what a plain page must not
// do: open windows, choose files, use devices, take the whole screen or open boxes over the
// program (alert, confirm and prompt answer at once as if dismissed; a page that asks to be kept
// is left). What a page writes to its console goes to the client, not to the program's standard
// error.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    EnginePage(QWebEngineProfile* profile, WebPageClient* client, QObject* parent = nullptr);
    ~EnginePage() override;

    // From now on nothing reaches the client.
    void detach() { m_client = nullptr; }
    WebPageClient* client() const { return m_client; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    WebPageClient* m_client;
};
