#include "WebViewVC.h"

WebViewVC::WebViewVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("WebViewVC");
}

WebViewVC::~WebViewVC() = default;
