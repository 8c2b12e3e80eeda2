/*
 * A fixed-size dialog for picking a folder, with a label for the current directory, a drive combo
 * box handed the directory list, and OK and Cancel buttons that accept or reject it. SetFolder is
 * called before exec to place the list on the nearest existing folder. A click in the list opens
 * the current entry, and every list change rewrites the label.
 */
#include "search/DirSelect_.h"

#include "platform/dialog_place.h"
#include "platform/folder_widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st {};
    // False when stat fails as well as for anything that exists but is not a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TDirSelect::TDirSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirSelect"));
    setWindowTitle(QStringLiteral("Directory Selection"));
    setFixedSize(297, 404);
    DirLabel = new QLabel(this);
    DirLabel->setTextFormat(Qt::PlainText);   // a folder with "<" shows as it is
    DirLabel->setGeometry(8, 6, 281, 17);
    DriveComboBox = new TDriveComboBox(this);
    DriveComboBox->setGeometry(8, 26, 281, 22);
    DirectoryListBox = new TDirectoryListBox(this);
    DirectoryListBox->setGeometry(8, 54, 281, 306);
    DriveComboBox->SetDirList(DirectoryListBox);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(118, 368, 80, 27);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(208, 368, 80, 27);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DirectoryListBox, &TDirectoryListBox::Click, this, &TDirSelect::DirectoryListBoxClick);
    connect(DirectoryListBox, &TDirectoryListBox::Change, this,
            [this] { DirLabel->setText(DirectoryListBox->Directory()); });
    CentreOnScreen(this);
}

void TDirSelect::SetFolder(const std::string& folder)
{
    // An empty name starts from the root.
    std::string f = CleanFolder(folder.empty() ? std::string("/") : folder);
    // Climbs one component at a time until a real folder or the root remains: "/home/a/gone/x"
    // becomes "/home/a/gone", then "/home/a". A slash at 0 ("/gone") or no slash at all (a
    // relative name) gives "/". Each pass shortens f, so the loop ends.
    while (f.size() > 1 && !IsFolder(f)) {
        const std::size_t slash = f.rfind('/');
        f = slash == 0 || slash == std::string::npos ? std::string("/") : f.substr(0, slash);
    }
    DriveComboBox->SetDriveFor(f);
    DirectoryListBox->SetDirectoryBytes(f);
    // Read back from the list, so the label shows the folder the list took.
    DirLabel->setText(DirectoryListBox->Directory());
}

void TDirSelect::DirectoryListBoxClick() { DirectoryListBox->OpenCurrent(); }
