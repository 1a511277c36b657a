#pragma once

#include <QByteArray>
#include <QString>

// The program's own settings: the addresses of its peers and its built-in keys, each read from
// the settings file with the value the program ships with as its default.
class AppConfig
{
public:
    // Video back end: base address (with version segment) every service path is appended to.
    static QString apiBaseUrl();
    // The back end's context path without its version segment (avatar upload).
    static QString apiRootUrl();
    // Parameter cipher key text (8 bytes) and initialisation vector (8 bytes, given in hex).
    static QByteArray desKey();
    static QByteArray desIV();
};
