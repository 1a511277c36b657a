/*
 * Checks which addresses WebUrlPolicy allows as a page and which as a resource, against a
 * temporary bundle folder with files inside it, beside it and outside it. Each case gives both
 * answers. File addresses pass only when they name an existing file that really lies inside the
 * bundle.
 */
#include "web/WebUrlPolicy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

TEST(WebUrlPolicyTest, PagesComeFromTheWebAndTheBundleOnly)
{
    QTemporaryDir root;
    const QString bundle = root.filePath("bundle");
    // The bundle has a subfolder, so paths that go down into it and back up with .. can be tried.
    QDir(root.path()).mkpath("bundle/pages");
    // Folders beside the bundle whose names begin with its own.
    QDir(root.path()).mkpath("bundle-other");
    QDir(root.path()).mkpath("bundlex");
    // ASSERT_TRUE inside the lambda returns from the lambda only; the failure is still recorded.
    auto touch = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch(bundle + "/page.html");
    touch(bundle + "/pages/用户协议.html");
    touch(root.filePath("outside.html"));
    touch(root.filePath("bundle-other/page.html"));
    touch(root.filePath("bundlex/page.html"));
    touch(root.filePath("bundle.html"));
    // A link inside the bundle that points to a file outside it; its case expects refusal.
    ASSERT_TRUE(QFile::link(root.filePath("outside.html"), bundle + "/link.html"));
    // Turns a local path into the file: address text the cases hold.
    auto file = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };

    struct Case
    {
        QString address;
        bool page;
        bool resource;
    };
    // Only the data: and blob: addresses get different answers from the two checks: they are
    // allowed as resources and refused as pages.
    const QList<Case> cases{
        {"http://example.com/a", true, true},
        {"https://example.com/a?b=c#d", true, true},
        {"HTTP://EXAMPLE.COM/", true, true},
        {"http://127.0.0.1:8090/x", true, true},
        {"http:///nohost", false, false},
        {"ftp://example.com/a", false, false},
        {"ws://example.com/a", false, false},
        {file(bundle + "/page.html"), true, true},
        {file(bundle + "/pages/用户协议.html"), true, true},
        {file(bundle + "/pages/../page.html"), true, true},
        {file(bundle + "/../outside.html"), false, false},
        {file(root.filePath("bundle-other/page.html")), false, false},
        {file(bundle + "/../bundle-other/page.html"), false, false},
        {file(root.filePath("bundlex/page.html")), false, false},
        {file(root.filePath("bundle.html")), false, false},
        {file(root.filePath("outside.html")), false, false},
        {file(bundle + "/link.html"), false, false},
        {file(bundle + "/pages"), false, false},
        {file(bundle + "/missing.html"), false, false},
        {file(bundle), false, false},
        {"file://otherhost" + bundle + "/page.html", false, false},
        {"about:blank", true, true},
        {"about:srcdoc", true, true},
        {"about:config", false, false},
        {"data:text/html,<b>x</b>", false, true},
        {"blob:http://example.com/0f3c", false, true},
        {"javascript:alert(1)", false, false},
        {"yarroapp://open", false, false},
        {"mailto:a@example.com", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const QUrl url(c.address);
        // The address is streamed into each failure message, so a failing case can be told from
        // the others.
        EXPECT_EQ(WebUrlPolicy::allowsPage(url, bundle), c.page) << c.address.toStdString();
        EXPECT_EQ(WebUrlPolicy::allowsResource(url, bundle), c.resource) << c.address.toStdString();
    }
    EXPECT_FALSE(WebUrlPolicy::allowsPage(QUrl(file(bundle + "/page.html")), QString()))
        << "without a bundle no file is shown";
}
