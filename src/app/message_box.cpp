#include "app/message_box.h"

#include <algorithm>

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include "app/path_text.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// How wide a message's lines may be, in full-width characters: well inside the width beyond
// which Qt folds a box's text itself, at any character.
constexpr int kMessageLineCharacters = 30;

// The width beyond which Qt folds a box's text itself, at any character: half the screen, at
// most 500 pixels.
int QtFoldingWidth(const QWidget& box) {
    constexpr int kMostWidth = 500;
    const QScreen* screen = box.screen();
    return screen == nullptr ? kMostWidth
                             : std::min(screen->availableGeometry().width() / 2, kMostWidth);
}

// The places where a line may end: after a space, Japanese punctuation or a path's separator.
bool EndsALine(QStringView text, qsizetype i) {
    const QChar c = text[i];
    return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
           QStringView(u"、。，．！？").contains(c);
}

// Where a line may end as well in a stretch too wide for the line: after a kanji or hiragana
// that no closing mark, small kana or prolonged sound follows. A katakana or Latin word stays
// whole.
bool MayEndALine(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    const bool kanjiOrHiragana = (c >= 0x3041 && c <= 0x309F) || (c >= 0x4E00 && c <= 0x9FFF);
    return kanjiOrHiragana && i + 1 < text.size() &&
           !QStringView(u"、。，．！？）」』ーぁぃぅぇぉっゃゅょゎ").contains(text[i + 1]);
}

// The text cut after each place that ends says a line may end.
QStringList Pieces(QStringView text, bool (*ends)(QStringView, qsizetype)) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (ends(text, i) || i + 1 == text.size()) {
            pieces << text.mid(start, i + 1 - start).toString();
            start = i + 1;
        }
    return pieces;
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
        QStringList pieces;
        for (const QString& piece : Pieces(paragraph, EndsALine))
            pieces << (width(piece.trimmed()) > maxWidth ? Pieces(piece, MayEndALine)
                                                         : QStringList{piece});
        QString line;
        for (const QString& piece : pieces) {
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
    const auto measure = [&metrics](const QString& line) {
        return metrics.horizontalAdvance(line);
    };
    // Folded narrower where the icon and the margins beside the lines would still take the box
    // past Qt's own folding.
    int width = kMessageLineCharacters * metrics.horizontalAdvance(QChar(0x3042));
    while (true) {
        const QString folded = FoldMessageText(text, width, measure);
        box->setText(folded);
        box->layout()->activate();
        const int excess = box->layout()->totalMinimumSize().width() - QtFoldingWidth(*box);
        int widest = 0;
        for (const QString& line : folded.split(QLatin1Char('\n')))
            widest = std::max(widest, measure(line));
        // Done when it fits, or when the widest line is one that cannot be folded.
        if (excess <= 0 || widest - excess >= width) break;
        width = widest - excess;
        if (FoldMessageText(text, width, measure) == folded) break;
    }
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
    // A picture refused by the import: the format error alone would not say what is wrong.
    if (failure.kind == Failure::Kind::formatError && failure.picture != PictureCause::none)
        return QString::fromStdString(CauseText(failure, Language::japanese));
    if (failure.kind != Failure::Kind::fileError ||
        CFileException::StandardCause(failure.fileCause) == failure.fileCause)
        return {};
    return QString::fromStdString(CauseText(failure, Language::japanese));
}

}  // namespace quorvel
