#include "app/message_box.h"

#include <QLabel>
#include <QMessageBox>

#include "app/path_text.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// How wide a message's lines may be, in full-width characters: well inside the width beyond
// which Qt folds a box's text itself, at any character.
constexpr int kMessageLineCharacters = 30;

bool EndsALine(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
           QStringView(u"、。，．！？").contains(c);
}

}  // namespace

Qt::WindowFlags ModalFrameFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

QString FoldMessageText(const QString& text, int maxWidth,
                        const std::function<int(const QString&)>& width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        qsizetype start = 0;
        while (start < paragraph.size()) {
            qsizetype end = start;
            while (end < paragraph.size() && !EndsALine(paragraph[end])) ++end;
            if (end < paragraph.size()) ++end;
            const QString piece = paragraph.mid(start, end - start);
            start = end;
            if (!line.isEmpty() && width(line + piece.trimmed()) > maxWidth) {
                lines << line.trimmed();
                line.clear();
            }
            line += piece;
        }
        lines << line.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    // Qt centres a box over its owner, even over one not yet on the screen and so in no place of
    // its own; such a box stands alone, centred on the screen.
    QWidget* owner = parent != nullptr && parent->isVisible() ? parent : nullptr;
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, ResourceText(IDS_APP_TITLE),
                                             QString(), buttons, owner, ModalFrameFlags());
    const QFontMetrics metrics = box->fontMetrics();
    box->setText(FoldMessageText(
        text, kMessageLineCharacters * metrics.horizontalAdvance(QChar(0x3042)),
        [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }));
    return box;
}

void AfxMessageBox(QWidget* parent, const QString& text, const QString& cause) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, text, QMessageBox::Ok);
    box->setInformativeText(cause);
    // The cause is one short line (or a few): Qt would fold Japanese, which has no spaces to
    // break at, at any character to the width of the text above.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setWordWrap(false);
    box->exec();
}

SaveAnswer AskSaveChanges(QWidget* parent, const QString& text) {
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    switch (box->exec()) {
        case QMessageBox::Yes: return SaveAnswer::yes;
        case QMessageBox::No: return SaveAnswer::no;
        default: return SaveAnswer::cancel;
    }
}

QString DocumentFailureMessage(const Failure& failure) {
    switch (failure.kind) {
        case Failure::Kind::formatError: return ResourceText(IDS_FILE_FORMAT_ERROR);
        case Failure::Kind::fileError: {
            // The standard causes follow one another from "generic", as their texts do.
            const int cause = failure.fileCause == CFileException::none
                                  ? CFileException::genericException
                                  : CFileException::StandardCause(failure.fileCause);
            const unsigned id = IDS_FILE_GENERIC_ERROR + (cause - CFileException::genericException);
            const QString path = PathText(failure.path);
            return ResourceText(id).arg(path);
        }
        case Failure::Kind::loadFailed: return ResourceText(IDS_FAILED_TO_OPEN_DOC);
        case Failure::Kind::saveFailed: return ResourceText(IDS_FAILED_TO_SAVE_DOC);
    }
    return ResourceText(IDS_FAILED_TO_OPEN_DOC);
}

QString DocumentFailureCause(const Failure& failure) {
    if (failure.kind != Failure::Kind::fileError ||
        CFileException::StandardCause(failure.fileCause) == failure.fileCause)
        return {};
    return QString::fromStdString(CauseText(failure, Language::japanese));
}

}  // namespace quorvel
