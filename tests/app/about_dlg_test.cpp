/*
 * Checks the about box through its widgets: the texts it shows, the keys that close it and where
 * it opens. Each slot builds its own dialogs, so no test relies on what another left behind.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/about_dlg.h"

using namespace quorvel;

class AboutDlgTest : public QObject {
    Q_OBJECT

private slots:
    void versionLineFromTheRecord();
    void enterAndEscapeClose();
    void centredOverTheMainWindowWithFocusOnOk();
};

void AboutDlgTest::versionLineFromTheRecord() {
    CAboutDlg withRecord(nullptr);
    QCOMPARE(withRecord.windowTitle(), QStringLiteral("バージョン情報(Quorvel)"));
    QCOMPARE(withRecord.VersionLabel()->text(), QStringLiteral("Quorvel Ver. 1, 0, 0"));
    QVERIFY(withRecord.CopyrightLabel()->text().startsWith(QStringLiteral("Copyright")));
    QVERIFY(withRecord.OkButton()->isDefault());

    // Null as the second argument stands for a missing record: the label keeps its prefix,
    // trailing space included, with no number after it.
    CAboutDlg withoutRecord(nullptr, nullptr);
    QCOMPARE(withoutRecord.VersionLabel()->text(), QStringLiteral("Quorvel Ver. "));
}

void AboutDlgTest::enterAndEscapeClose() {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        CAboutDlg dlg(nullptr);
        // open() returns at once, where exec() would block before the key could be sent.
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClick(&dlg, key);
        QVERIFY(!dlg.isVisible());
    }
}

void AboutDlgTest::centredOverTheMainWindowWithFocusOnOk() {
    QWidget main;
    main.setGeometry(40, 60, 700, 500);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    CAboutDlg dlg(&main);
    dlg.open();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QPoint offset = dlg.frameGeometry().center() - main.frameGeometry().center();
    // The offsets along both axes are added: 1,1 passes, 2,1 does not.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(dlg.focusWidget(), dlg.OkButton());
    // A label narrower than its text would cut it off.
    QVERIFY(dlg.VersionLabel()->width() >=
            dlg.VersionLabel()->fontMetrics().horizontalAdvance(dlg.VersionLabel()->text()));
}

QTEST_MAIN(AboutDlgTest)
#include "about_dlg_test.moc"
