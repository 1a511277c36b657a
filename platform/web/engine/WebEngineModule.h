#pragma once

#include "web/WebEngineInterface.h"

#include <QObject>

class QWebEngineProfile;

// The module's root: makes pages on one profile that keeps cookies and cache in memory only.
class WebEngineModule : public QObject, public WebEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YarroWebEngine_iid)
    Q_INTERFACES(WebEngine)
public:
    WebEngineModule();
    ~WebEngineModule() override;

    void drawInSoftware() override;
    WebPageEngine* createPage(WebPageClient* client, QWidget* parent) override;
    void clearHttpCache() override;

private:
    QWebEngineProfile* profile();
};
