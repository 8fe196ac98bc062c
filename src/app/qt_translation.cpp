#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel {

namespace {

// Texts that Qt 6 asks for under a new context while its translations still hold them under the
// old one: the file dialog's type column names a folder through the icon provider, whose texts
// were the file dialog's before.
class MovedTextTranslator : public QTranslator {
public:
    explicit MovedTextTranslator(const QTranslator& translations) : m_translations(translations) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return m_translations.translate("QFileDialog", sourceText, disambiguation, n);
    }

private:
    const QTranslator& m_translations;
};

}  // namespace

bool InstallQtTranslation() {
    static QTranslator translator;
    static MovedTextTranslator moved(translator);
    static const bool loaded =
        translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(&translator) &&
        QCoreApplication::installTranslator(&moved);
    return loaded;
}

}  // namespace quorvel
