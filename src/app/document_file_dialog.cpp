#include "app/document_file_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>

#include "app/message_box.h"
#include "app/path_text.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// Fields 3 and 4 of the template string: the filter's name and its extension.
constexpr int kFilterNameField = 3;
constexpr int kFilterExtensionField = 4;

}  // namespace

DocumentFileDialog::DocumentFileDialog(QWidget* parent, FileDialogKind kind,
                                       const QString& proposed)
    : QFileDialog(parent) {
    m_showMessage = [this](const QString& text) { AfxMessageBox(this, text); };
    // Both filter names end in their patterns, as Qt's name filters do.
    const QStringList fields = ResourceText(IDR_MAINFRAME).split(QLatin1Char('\n'));
    const bool open = kind == FileDialogKind::open;
    setWindowTitle(ResourceText(open ? IDS_OPEN_FILE_TITLE : IDS_SAVE_FILE_TITLE));
    setAcceptMode(open ? AcceptOpen : AcceptSave);
    setFileMode(open ? ExistingFile : AnyFile);
    setNameFilters({fields.value(kFilterNameField), ResourceText(IDS_ALL_FILES_FILTER)});
    setDefaultSuffix(fields.value(kFilterExtensionField).mid(1));
    if (!proposed.isEmpty()) selectFile(proposed);
    connect(this, &QFileDialog::filterSelected, this, &DocumentFileDialog::OnFilterSelected);
    FitFileDialogColumns(*this);
}

void DocumentFileDialog::OnFilterSelected(const QString& filter) {
    // "*.*" stands for every file, names without a dot included; Qt's own list wants the dot.
    if (filter != ResourceText(IDS_ALL_FILES_FILTER)) return;
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters({});
}

void DocumentFileDialog::accept() {
    if (acceptMode() == AcceptSave) {
        const QString chosen = selectedFiles().value(0);
        const QFileInfo file(chosen);
        if (!chosen.isEmpty() && !file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
            m_showMessage(DocumentFailureMessage(
                {Failure::Kind::fileError, CFileException::badPath, ToPath(chosen), ""}));
            return;
        }
    }
    QFileDialog::accept();
}

}  // namespace quorvel
