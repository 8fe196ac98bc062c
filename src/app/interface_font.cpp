/*
 * Picks a Japanese interface font from what is installed and makes it the application's first
 * choice. UseInterfaceFont passes the system's families to ChooseInterfaceFamily and changes
 * nothing when the answer is empty.
 */
#include "app/interface_font.h"

#include <array>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace quorvel {

namespace {

struct FamilyNames {
    const char16_t* name;
    const char16_t* japaneseName;
};

// Windows' own interface Gothics first, then the free ones, the better drawn first.
constexpr std::array<FamilyNames, 9> kPreferredFamilies = {{
    {u"Yu Gothic UI", u"Yu Gothic UI"},
    {u"Meiryo UI", u"Meiryo UI"},
    {u"MS UI Gothic", u"MS UI Gothic"},
    {u"Noto Sans CJK JP", u"Noto Sans CJK JP"},
    {u"Source Han Sans JP", u"源ノ角ゴシック JP"},
    {u"IPAPGothic", u"IPA Pゴシック"},
    {u"IPAexGothic", u"IPAexゴシック"},
    {u"VL PGothic", u"VL Pゴシック"},
    {u"TakaoPGothic", u"Takao Pゴシック"},
}};

}  // namespace

QString ChooseInterfaceFamily(const QStringList& installed) {
    // The preferred list is the outer loop, so its order decides and not the order of the
    // installed list: given "VL PGothic" and then "Meiryo UI", the result is "Meiryo UI".
    for (const FamilyNames& preferred : kPreferredFamilies)
        for (const QString& family : installed)
            for (const char16_t* name : {preferred.name, preferred.japaneseName})
                if (family.compare(QStringView(name), Qt::CaseInsensitive) == 0) return family;
    return {};
}

void UseInterfaceFont() {
    const QString family = ChooseInterfaceFamily(QFontDatabase::families());
    if (family.isEmpty()) return;
    QFont font = QApplication::font();
    font.setFamilies({family, font.family()});
    QApplication::setFont(font);
}

}  // namespace quorvel
