#include <QSettings>
#include <QTest>

#include "app/recent_file_list.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

std::vector<std::filesystem::path> Paths(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

}  // namespace

class RecentFileListTest : public QObject {
    Q_OBJECT

private slots:
    void newestFirstWithoutRepeatsAndAtMostFour();
    void labels();
    void abbreviation();
    void storedAsFile1ToFile4();
};

void RecentFileListTest::newestFirstWithoutRepeatsAndAtMostFour() {
    CRecentFileList list;
    for (const char* path : {"/d/1.d88", "/d/2.d88", "/d/3.d88", "/d/4.d88", "/d/5.d88"})
        list.Add(path);
    QCOMPARE(list.Entries(), Paths({"/d/5.d88", "/d/4.d88", "/d/3.d88", "/d/2.d88"}));

    list.Add("/d/3.d88");
    QCOMPARE(list.Entries(), Paths({"/d/3.d88", "/d/5.d88", "/d/4.d88", "/d/2.d88"}));
    list.Remove("/d/5.d88");
    list.Remove("/d/not-listed.d88");
    QCOMPARE(list.Entries(), Paths({"/d/3.d88", "/d/4.d88", "/d/2.d88"}));
    // Paths that differ only in case are two files here, as the file system has them.
    list.Add("/d/2.D88");
    QCOMPARE(list.Entries(), Paths({"/d/2.D88", "/d/3.d88", "/d/4.d88", "/d/2.d88"}));
}

void RecentFileListTest::labels() {
    CRecentFileList list;
    list.Add("/elsewhere/a folder/R&D.d88");
    list.Add("/work/pictures/b.d88");
    QCOMPARE(list.MenuLabel(0, "/work/pictures"), QStringLiteral("&1 b.d88"));
    QCOMPARE(list.MenuLabel(1, "/work/pictures"),
             QStringLiteral("&2 /elsewhere/a folder/R&&D.d88"));
    QCOMPARE(list.MenuLabel(0, "/work"), QStringLiteral("&1 /work/pictures/b.d88"));
    QCOMPARE(list.MenuLabel(0, {}), QStringLiteral("&1 /work/pictures/b.d88"));
}

void RecentFileListTest::abbreviation() {
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/user/pictures/photo.d88", "/home/user/pictures/photo.d88"},  // 29 fit whole
        {"/home/user/pictures/2024/photo.d88", "/.../pictures/2024/photo.d88"},
        {"/home/user/a-rather-long-folder/photo.d88", "/.../photo.d88"},
        {"/home/user/one-very-long-picture-name.d88", "one-very-long-picture-name.d88"},
        {"/d/an-extraordinarily-long-file-name.d88", "an-extraordinarily-long-file-name.d88"},
        {"/ディスク/写真/今年の夏休み/海辺で撮った写真の一枚目です.d88",
         "/.../今年の夏休み/海辺で撮った写真の一枚目です.d88"},
    };
    for (const Case& c : cases) {
        const QString shown = AbbreviatePath(c.path, CRecentFileList::kDefaultDisplayLength);
        QCOMPARE(shown, QString::fromUtf8(c.shown));
        QVERIFY(shown.size() <= CRecentFileList::kDefaultDisplayLength ||
                !shown.contains(QLatin1Char('/')));
    }
}

void RecentFileListTest::storedAsFile1ToFile4() {
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Recent File List/File1", "/d/new.d88");
        settings.setValue("Recent File List/File2", "");
        settings.setValue("Recent File List/File3", "/d/old.d88");
        settings.setValue("Recent File List/File4", "/d/new.d88");
        settings.setValue("Recent File List/File9", "/d/beyond.d88");
    }
    CRecentFileList list;
    {
        QSettings settings(file, QSettings::IniFormat);
        list.ReadList(settings);
    }
    QCOMPARE(list.Entries(), Paths({"/d/new.d88", "/d/old.d88"}));

    list.Add("/d/newest.d88");
    {
        QSettings settings(file, QSettings::IniFormat);
        list.WriteList(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("Recent File List");
    QCOMPARE(settings.childKeys(), (QStringList{"File1", "File2", "File3"}));
    QCOMPARE(settings.value("File1").toString(), QStringLiteral("/d/newest.d88"));
    QCOMPARE(settings.value("File3").toString(), QStringLiteral("/d/old.d88"));
}

QTEST_APPLESS_MAIN(RecentFileListTest)
#include "recent_file_list_test.moc"
