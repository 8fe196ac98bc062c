#pragma once

#include <QDialog>

#include "app/res/version_record.h"

class QLabel;
class QPushButton;

namespace quorvel {

// The about box: the icon, the program's name with its file version, the copyright line and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // Without a version record the version line keeps its text from the template.
    explicit CAboutDlg(QWidget* parent, const VersionRecord* version = &ProgramVersionRecord());

    QLabel* VersionLabel() const { return m_version; }
    QLabel* CopyrightLabel() const { return m_copyright; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void OnInitDialog(const VersionRecord* version);

    QLabel* m_version = nullptr;
    QLabel* m_copyright = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace quorvel
