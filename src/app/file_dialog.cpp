/*
 * Builds, runs and adjusts the program's file dialogs. Disk images go through DocumentFileDialog,
 * while a view command's request goes through ChooseFile, which has MakeFileDialog set up a plain
 * QFileDialog, runs it and then lets RememberFilter store the filter used. The stored filter is
 * the entry's bare text, which MakeFileDialog looks up again for the next dialog. Cancelling
 * either kind gives an empty path.
 */
#include "app/file_dialog.h"

#include <algorithm>

#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>
#include <QTreeView>

#include "app/document_file_dialog.h"

namespace quorvel {

namespace {

// A filter in Qt's notation: the entry's text, then its patterns in brackets.
QString NameFilter(const FileFilter& filter) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the text is not
    // replaced. Text "Pictures" with patterns "*.png *.bmp" gives "Pictures (*.png *.bmp)".
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(filter.text),
                                         QString::fromUtf8(filter.patterns));
}

}  // namespace

void FitFileDialogColumns(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The model and the tree view are inner parts of Qt's own dialog, found by type and object
    // name; without them there is nothing to fit.
    if (model == nullptr || list == nullptr) return;
    // The dialog is also the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, list] {
        QHeaderView* header = list->header();
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column)) list->resizeColumnToContents(column);
        // The width by which the visible columns exceed the list's view. With columns of 620 and a
        // view of 500 it is 120; a dialog 700 wide with a scroll bar of 16 then asks for 836.
        const int shortfall = header->length() - list->viewport()->width();
        if (shortfall <= 0) return;
        int width = dialog.width() + shortfall + list->verticalScrollBar()->sizeHint().width();
        if (const QScreen* screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width());
        // Only ever widens: the screen limit may be less than the present width, and then the
        // dialog keeps its size.
        dialog.resize(std::max(width, dialog.width()), dialog.height());
    });
}

QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed) {
    DocumentFileDialog dialog(parent, kind, proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request,
                                            const QSettings* settings) {
    const bool open = request.kind == FileDialogRequest::Kind::open;
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(request.title));
    dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is the negative of the request's flag, hence the inversion.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // The list shows the entries' own texts; the patterns ride along in Qt's notation.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : request.filters) filters << NameFilter(filter);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QString::fromUtf8(request.defaultExtension));
    // The filters must be set before this, as only a listed one can be selected.
    if (settings != nullptr && request.filterSetting != nullptr) {
        // Kept by its text, so that an entry that is no longer offered leaves the first chosen.
        const QString kept = settings->value(QString::fromUtf8(request.filterSetting)).toString();
        for (const FileFilter& filter : request.filters)
            if (QString::fromUtf8(filter.text) == kept)
                dialog->selectNameFilter(NameFilter(filter));
    }
    FitFileDialogColumns(*dialog);
    return dialog;
}

void RememberFilter(const QFileDialog& dialog, const FileDialogRequest& request,
                    QSettings& settings) {
    if (request.filterSetting == nullptr) return;
    // Qt's own dialog names the entry by its text, a system's dialog by the whole filter.
    const QString chosen = dialog.selectedNameFilter();
    // A chosen filter that matches no entry leaves the stored one as it was.
    for (const FileFilter& filter : request.filters) {
        const QString text = QString::fromUtf8(filter.text);
        if (chosen == text || chosen == NameFilter(filter)) {
            settings.setValue(QString::fromUtf8(request.filterSetting), text);
            return;
        }
    }
}

QString ChooseFile(QWidget* parent, const FileDialogRequest& request, QSettings* settings) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, request, settings);
    if (dialog->exec() != QDialog::Accepted) return {};
    // Reached only after the dialog was accepted, so cancelling keeps the earlier filter.
    if (settings != nullptr) RememberFilter(*dialog, request, *settings);
    return dialog->selectedFiles().value(0);
}

}  // namespace quorvel
