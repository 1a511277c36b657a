/*
 * Checks the text DesktopEntry builds for a desktop-entry file: the fixed keys, the escaping of a
 * multi-line comment, the scheme handler types and the quoting of the program in the Exec line.
 */
#include "base/DesktopEntry.h"

#include <gtest/gtest.h>

TEST(DesktopEntryTest, SchemesBecomeLowerCaseHandlerTypes)
{
    DesktopEntry entry;
    entry.name = "Yarro";
    entry.comment = "Line one\nline two";
    entry.program = "yarro";
    entry.icon = "yarro";
    entry.categories = {"AudioVideo", "Video"};
    // Mixed-case schemes come out lower-cased, each as x-scheme-handler/ plus the scheme and a
    // trailing ';'; the newline in the comment is written as a backslash followed by n.
    entry.schemes = {"wxAB12", "tencent42", "QQ0000002A"};
    EXPECT_EQ(entry.text(), "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Yarro\n"
                            "Comment=Line one\\nline two\n"
                            "Exec=yarro %u\n"
                            "TryExec=yarro\n"
                            "Icon=yarro\n"
                            "Terminal=false\n"
                            "Categories=AudioVideo;Video;\n"
                            "MimeType=x-scheme-handler/wxab12;x-scheme-handler/tencent42;x-scheme-handler/qq0000002a;\n");
}

TEST(DesktopEntryTest, AProgramWithSpecialCharactersIsQuoted)
{
    // A plain path stays bare, while a space needs quotes and a '%' is doubled. A '$' gets a
    // backslash that is itself escaped: four backslashes in this source are two in the file.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/yarro/bin/yarro", "Exec=/opt/yarro/bin/yarro %u"},
        {"/opt/my apps/yarro", "Exec=\"/opt/my apps/yarro\" %u"},
        {"/opt/100%/yarro", "Exec=\"/opt/100%%/yarro\" %u"},
        {"/opt/$x/yarro", "Exec=\"/opt/\\\\$x/yarro\" %u"},
    };
    for (const auto& [program, line] : cases) {
        DesktopEntry entry;
        entry.name = "Yarro";
        entry.program = program;
        EXPECT_TRUE(entry.text().contains(QString("\n") + line + "\n")) << entry.text().toStdString();
    }
}
