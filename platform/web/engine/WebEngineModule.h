#pragma once

#include "web/WebEngineInterface.h"

#include <QObject>

class QWebEngineProfile;

// The module's root: makes pages on one profile that keeps cookies and cache in memory only. The
// options given before the first page decide how the engine starts: its drawing, the memory a
// page's scripts may take, its own log lines and where its processes' output goes.
class WebEngineModule : public QObject, public WebEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YarroWebEngine_iid)
    Q_INTERFACES(WebEngine)
public:
    WebEngineModule();
    ~WebEngineModule() override;

    void prepare(const WebEngineOptions& options) override;
    WebPageEngine* createPage(WebPageClient* client, QWidget* parent) override;
    void clearHttpCache() override;

private:
    QWebEngineProfile* profile();
    // What the options ask of the engine before it starts.
    void applyOptions();

    WebEngineOptions m_options;
};
