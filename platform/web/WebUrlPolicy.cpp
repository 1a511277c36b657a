/*
 * Decides which addresses web views may show: allowsResource adds data and blob addresses to
 * allowsPage, which sends every scheme but http, https and about to isBundledFile.
 */
#include "web/WebUrlPolicy.h"

#include <QFileInfo>
#include <QUrl>

bool WebUrlPolicy::allowsPage(const QUrl& url, const QString& bundleFolder)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https")
        return !url.host().isEmpty();
    if (scheme == "about")
        return url.path() == "blank" || url.path() == "srcdoc";
    return isBundledFile(url, bundleFolder);
}

bool WebUrlPolicy::allowsResource(const QUrl& url, const QString& bundleFolder)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "data" || scheme == "blob")
        return true;
    return allowsPage(url, bundleFolder);
}

bool WebUrlPolicy::isBundledFile(const QUrl& url, const QString& bundleFolder)
{
    if (bundleFolder.isEmpty() || url.scheme().toLower() != "file" || !url.host().isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    const QString folder = QFileInfo(bundleFolder).canonicalFilePath();
    const QString path = file.canonicalFilePath();
    // canonicalFilePath resolves links and is empty for a path that does not exist, so a missing
    // file, or a link leading out of the folder, is refused.
    if (folder.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The added slash keeps a sibling such as /res2/a from matching the folder /res.
    return path.startsWith(folder + '/');
}
