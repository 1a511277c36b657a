// A second reference for start-up: the least the program's first screen (the login screen) needs
// of the toolkit, with none of the program. A plain window of WIDTHxHEIGHT showing the login
// screen's texts in one label and a text field, in the default fonts, which sends one request
// (to a closed local port) once it is shown.
//   login_text_window WIDTHxHEIGHT
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList parts = app.arguments().value(1, "667x375").split('x');
    QWidget window;
    window.resize(parts.value(0).toInt(), parts.value(1).toInt());
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("邀请码登录 请输入手机号码 请输入验证码 请获取验证码 登录 "
                                                "登录既视为同意《Yarro用户协议》")));
    layout->addWidget(new QLineEdit);
    window.show();
    QNetworkAccessManager network;
    QTimer::singleShot(0, &network, [&network] {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    });
    return app.exec();
}
