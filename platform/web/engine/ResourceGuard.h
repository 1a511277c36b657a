#pragma once

#include <QWebEngineUrlRequestInterceptor>

class EnginePage;

// Blocks every request of a page whose address its client does not accept.
class ResourceGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    ResourceGuard(EnginePage* page, QObject* parent = nullptr);
    ~ResourceGuard() override;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    EnginePage* m_page;
};
