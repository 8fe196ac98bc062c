/*
 * Checks which installed family is picked for the interface and how the pick reaches the
 * application font. The first slot feeds fixed lists to ChooseInterfaceFamily, so its results
 * don't depend on the machine's fonts. The second uses the families really installed and compares
 * what UseInterfaceFont leaves behind with the answer of that same function.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QTest>

#include "app/interface_font.h"

using namespace quorvel;

class InterfaceFontTest : public QObject {
    Q_OBJECT

private slots:
    void proportionalGothicChosenAsInstalled();
    void applicationFontLeadsWithTheChoice();
};

void InterfaceFontTest::proportionalGothicChosenAsInstalled() {
    struct Case {
        QStringList installed;
        QString chosen;
    };
    const Case cases[] = {
        // fontconfig under ja_JP: the fixed-pitch IPAGothic beside its proportional sibling.
        {{"DejaVu Sans", "IPAゴシック", "IPA Pゴシック", "Monospace"}, "IPA Pゴシック"},
        {{"IPAGothic", "IPAPGothic"}, "IPAPGothic"},
        {{"ipapgothic", "Sans Serif"}, "ipapgothic"},
        {{"VL Pゴシック", "IPAPGothic", "Noto Sans CJK JP"}, "Noto Sans CJK JP"},
        {{"VL Gothic", "VL PGothic"}, "VL PGothic"},
        {{"MS Gothic", "MS UI Gothic", "Meiryo UI", "Yu Gothic UI"}, "Yu Gothic UI"},
        // Only fixed-pitch or Latin families: the font stays as it is.
        {{"IPAGothic", "IPAゴシック", "DejaVu Sans", "VL Gothic"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) QCOMPARE(ChooseInterfaceFamily(c.installed), c.chosen);
}

void InterfaceFontTest::applicationFontLeadsWithTheChoice() {
    // Read before UseInterfaceFont changes the font: the old family must stay second in the list
    // as the fallback, or remain the family in use when nothing was chosen.
    const QString before = QApplication::font().family();
    const QString chosen = ChooseInterfaceFamily(QFontDatabase::families());
    UseInterfaceFont();
    const QStringList families = QApplication::font().families();
    if (chosen.isEmpty()) {
        QCOMPARE(QApplication::font().family(), before);
        return;
    }
    QCOMPARE(families, (QStringList{chosen, before}));
}

QTEST_MAIN(InterfaceFontTest)
#include "interface_font_test.moc"
