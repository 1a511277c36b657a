#pragma once

#include "web/WebEngineInterface.h"

#include <QObject>

class EnginePage;
class QWebEngineProfile;
class QWebEngineView;

// One page of the engine in its view, reporting its main frame's loads to the client, and the end
// of its renderer.
class EnginePageView : public QObject, public WebPageEngine
{
    Q_OBJECT
public:
    EnginePageView(QWebEngineProfile* profile, WebPageClient* client, QWidget* parent);
    ~EnginePageView() override;

    QWidget* widget() override;
    void load(const QUrl& url) override;
    void loadHtml(const QString& html, const QUrl& baseUrl) override;
    void stop() override;
    void reload() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    QUrl url() const override;
    QString title() const override;
    void setBackgroundColor(const QColor& color) override;
    qint64 renderProcessId() const override;
    void pixelRatioChanged() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnginePage* m_page;
    QWebEngineView* m_view;
    // The page's renderer ended and no load has started since.
    bool m_rendererEnded = false;
};
