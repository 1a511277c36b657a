#pragma once

#include <QString>

class QUrl;

// Which addresses the web views show and let their pages use: pages come from http and https
// addresses and from the program's bundled files; nothing else is opened, no other file is read
// and no address is handed to another program.
class WebUrlPolicy
{
public:
    // A page may be shown at url: an http or https address with a host, a regular file inside
    // bundleFolder (after resolving links), or the empty page ("about:blank", "about:srcdoc").
    static bool allowsPage(const QUrl& url, const QString& bundleFolder);
    // A page may use url for its content: what allowsPage allows, and data it carries itself
    // ("data:" and "blob:" addresses).
    static bool allowsResource(const QUrl& url, const QString& bundleFolder);
    // url names a regular file inside bundleFolder.
    static bool isBundledFile(const QUrl& url, const QString& bundleFolder);
};
