#include "app/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/message_box.h"
#include "app/path_text.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// Fields 3 and 4 of the template string: the filter's name and its extension.
constexpr int kFilterNameField = 3;
constexpr int kFilterExtensionField = 4;

// The save dialog refuses a name in a folder that does not exist, as the open dialog refuses a
// file that does not.
class DocumentFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        if (acceptMode() == AcceptSave) {
            const QString chosen = selectedFiles().value(0);
            const QFileInfo file(chosen);
            if (!chosen.isEmpty() && !file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
                AfxMessageBox(
                    this, DocumentFailureMessage({DocumentFailure::Kind::fileError,
                                                  CFileException::badPath, ToPath(chosen), ""}));
                return;
            }
        }
        QFileDialog::accept();
    }
};

}  // namespace

QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed) {
    // Both filter names end in their patterns, as Qt's name filters do.
    const QStringList fields = ResourceText(IDR_MAINFRAME).split(QLatin1Char('\n'));
    const QString documents = fields.value(kFilterNameField);
    const QString extension = fields.value(kFilterExtensionField);
    const QString all = ResourceText(IDS_ALL_FILES_FILTER);

    const bool open = kind == FileDialogKind::open;
    DocumentFileDialog dialog(parent,
                              ResourceText(open ? IDS_OPEN_FILE_TITLE : IDS_SAVE_FILE_TITLE));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters({documents, all});
    dialog.setDefaultSuffix(extension.mid(1));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace quorvel
