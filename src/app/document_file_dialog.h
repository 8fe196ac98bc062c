#pragma once

#include <functional>

#include <QFileDialog>

#include "app/file_dialog.h"

namespace quorvel {

// The open and save-as dialogs of the disk images: their titles, the disk-image filter and the
// all-files filter, the default extension, and for saving the proposed name. The save dialog
// refuses a name in a folder that does not exist, as the open dialog refuses a missing file.
class DocumentFileDialog : public QFileDialog {
    Q_OBJECT

public:
    DocumentFileDialog(QWidget* parent, FileDialogKind kind, const QString& proposed);

    // How the refusal of a missing folder is told; a message box unless replaced.
    std::function<void(const QString&)> m_showMessage;

    void accept() override;

private:
    void OnFilterSelected(const QString& filter);
};

}  // namespace quorvel
