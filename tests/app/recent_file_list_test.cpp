/*
 * Checks the recent-file list: the order and limit of its entries, the menu labels made from them,
 * the shortening of long paths and the round trip through QSettings. Tests that need a
 * CRecentFileList build their own, so none depends on another having run. Expected text goes
 * through Shown, which puts in the system's separators before the comparison.
 */
#include <QDir>
#include <QSettings>
#include <QTest>

#include "app/recent_file_list.h"
#include "framework/utf8_path.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

// A path written with slashes, in the system's own form: on Windows rooted on the current drive,
// so that its text is as long as on other systems.
std::filesystem::path P(const char* text) { return Utf8Path(text).make_preferred(); }

// Text written with slashes as the system shows it.
QString Shown(const char* text) { return QDir::toNativeSeparators(QString::fromUtf8(text)); }

QString Text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Literals in braces pick this overload, since becoming a pointer ranks above conversion to a
// path; path objects pick the one below.
std::vector<std::filesystem::path> Paths(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

std::vector<std::filesystem::path> Paths(std::initializer_list<std::filesystem::path> paths) {
    return paths;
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
    // Five were added, so the oldest, 1.d88, has fallen off the end.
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
    list.Add(P("/elsewhere/a folder/R&D.d88"));
    list.Add(P("/work/pictures/b.d88"));
    QCOMPARE(list.MenuLabel(0, P("/work/pictures")), QStringLiteral("&1 b.d88"));
    // A single & would make the next character the menu's shortcut, so the one in R&D is doubled;
    // the one before the number is meant as such.
    QCOMPARE(list.MenuLabel(1, P("/work/pictures")), "&2 " + Shown("/elsewhere/a folder/R&&D.d88"));
    // Only a file directly in the given folder is shown by name alone; a folder further up, or
    // none, leaves the path whole.
    QCOMPARE(list.MenuLabel(0, P("/work")), "&1 " + Shown("/work/pictures/b.d88"));
    QCOMPARE(list.MenuLabel(0, {}), "&1 " + Shown("/work/pictures/b.d88"));
}

void RecentFileListTest::abbreviation() {
    struct Case {
        const char* path;
        const char* shown;
    };
    // The second path has 34 characters and drops to 28 once its first two folders become dots.
    // The third would still have 35 with its long folder kept, so that goes too. Where even dots
    // and name are too long, 35 for the fourth, the name stands alone, uncut.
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
        const QString shown = AbbreviatePath(P(c.path), CRecentFileList::kDefaultDisplayLength);
        QCOMPARE(shown, Shown(c.shown));
        // Length is in UTF-16 units: the Japanese result has 30, though 70 bytes as UTF-8. Only a
        // bare file name may exceed the limit.
        QVERIFY(shown.size() <= CRecentFileList::kDefaultDisplayLength ||
                !shown.contains(QDir::separator()));
    }
}

void RecentFileListTest::storedAsFile1ToFile4() {
    TempDir dir;
    const QString file = Text(dir / "settings.ini");
    // Full paths, as the list keeps them: with the drive on Windows.
    const std::filesystem::path folder = std::filesystem::current_path().root_path() / "d";
    const auto newer = folder / "new.d88", older = folder / "old.d88";
    const auto newest = folder / "newest.d88";
    {
        // The block's end destroys the QSettings, which writes its changes to the file before the
        // next one reads it.
        QSettings settings(file, QSettings::IniFormat);
        // Reading skips the empty value, the repeat and the number past File4, and closes the
        // gaps: newer, then older.
        settings.setValue("Recent File List/File1", Text(newer));
        settings.setValue("Recent File List/File2", "");
        settings.setValue("Recent File List/File3", Text(older));
        settings.setValue("Recent File List/File4", Text(newer));
        settings.setValue("Recent File List/File9", Text(folder / "beyond.d88"));
    }
    CRecentFileList list;
    {
        QSettings settings(file, QSettings::IniFormat);
        list.ReadList(settings);
    }
    QCOMPARE(list.Entries(), Paths({newer, older}));

    list.Add(newest);
    {
        QSettings settings(file, QSettings::IniFormat);
        list.WriteList(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("Recent File List");
    // Three entries are left, so writing must also have removed the old File4 and File9.
    QCOMPARE(settings.childKeys(), (QStringList{"File1", "File2", "File3"}));
    QCOMPARE(settings.value("File1").toString(), Text(newest));
    QCOMPARE(settings.value("File3").toString(), Text(older));
}

QTEST_APPLESS_MAIN(RecentFileListTest)
#include "recent_file_list_test.moc"
