/*
 * Sets the AutoSave choice and the folder for autosave files, offering the temporary folder, the
 * documents folder or a folder the user picks. The member Folder is the state shared with the
 * caller. ShowFolder turns Folder into a checked radio button, so Folder must be set before
 * ShowFolder runs. Every close goes through done, which calls FormCloseQuery to write the checked
 * choice back into Folder. Browsing goes through the replaceable BrowseForFolder function.
 */
#include "app/AutoSveWin_.h"

#include "platform/dialog_place.h"
#include "platform/file_dialogs.h"
#include "platform/folder_widgets.h"
#include "platform/folders.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Each string becomes one label, shown in this order above the check box.
const char* const kExplain[] = {
    "Every change to a schematic is stored as an undo state. With AutoSave on, each state",
    "is also appended to an autosave file, so a drawing can be restored after a crash.",
    "Each schematic window writes its own file, named after the time the window was made.",
    "That is:  Sch<year><month><day><hour><min><sec>.sch ",
    "A file is closed off once it holds 300001 lines or more; the next state starts a new one.",
    "The files are never deleted by the editor: use \"View ALL autosaved Backup Files ...\"",
    "to look through the stored states, send one back to the editor, or erase a file.",
    "Choose the folder for these files below.",
};
} // namespace

TAutoSveWin::TAutoSveWin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoSveWin"));
    setWindowTitle(QStringLiteral("Set AutoSave Properties"));
    setFixedSize(585, 485);
    auto* outer = new QVBoxLayout(this);
    for (const char* line : kExplain)
        outer->addWidget(new QLabel(QString::fromLatin1(line), this));
    ChkBoxDoAutoSave = new QCheckBox(QStringLiteral("Do AutoSave of Undo files to above directory folder"), this);
    outer->addWidget(ChkBoxDoAutoSave);

    GroupBoxFolder = new QGroupBox(QStringLiteral(" Select Directory for Autosave / Undo Files "), this);
    auto* grid = new QGridLayout(GroupBoxFolder);
    RButTempFolder = new QRadioButton(QStringLiteral("Select Windows Temporary Directory"), GroupBoxFolder);
    RButDocsDir = new QRadioButton(QStringLiteral("Select User Documents Directory"), GroupBoxFolder);
    RButSelDir = new QRadioButton(QStringLiteral("User Selected Directory"), GroupBoxFolder);
    EditWinTemp = new QLineEdit(GroupBoxFolder);
    EditUserDocs = new QLineEdit(GroupBoxFolder);
    EditSelFolder = new QLineEdit(GroupBoxFolder);
    // The three paths change only through the constructor, ShowFolder and the browse button, never
    // by typing.
    for (QLineEdit* e : {EditWinTemp, EditUserDocs, EditSelFolder})
        e->setReadOnly(true);
    SpButFolder = new QToolButton(GroupBoxFolder);
    SpButFolder->setText(QStringLiteral("..."));
    grid->addWidget(RButTempFolder, 0, 0);
    grid->addWidget(EditWinTemp, 0, 1);
    grid->addWidget(RButDocsDir, 1, 0);
    grid->addWidget(EditUserDocs, 1, 1);
    grid->addWidget(RButSelDir, 2, 0);
    grid->addWidget(EditSelFolder, 2, 1);
    grid->addWidget(SpButFolder, 2, 2);
    outer->addWidget(GroupBoxFolder);
    outer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBitBut = new QPushButton(QStringLiteral("Ok"), this);
    OkBitBut->setDefault(true);
    CancelBitBut = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(OkBitBut);
    buttons->addWidget(CancelBitBut);
    outer->addLayout(buttons);

    connect(OkBitBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBitBut, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click by the user picks a folder; checking the button from code does not.
    connect(SpButFolder, &QToolButton::clicked, this, [this] { SpButFolderClick(); });
    connect(RButSelDir, &QRadioButton::clicked, this, [this] { RButSelDirClick(); });

    // BrowseForFolder may be replaced, for instance by one that returns a fixed path without a
    // real dialog; SpButFolderClick copes with it being empty.
    BrowseForFolder = [](QWidget* owner, const QString& title) { return AskFolder(owner, title); };

    // FormCreate.
    EditWinTemp->setText(GetTempFolder());
    EditUserDocs->setText(GetDocsFolder());
    // The user-selected choice is checked until ShowFolder finds Folder equal to one of the other
    // two paths.
    RButSelDir->setChecked(true);
    CentreOnScreen(this);
}

// A blank path on either side never matches, so an empty Folder cannot select the temporary or
// documents choice through an empty field. Otherwise both paths are compared after PathBytes,
// CleanFolder and WithSlash, not as raw text.
bool TAutoSveWin::SameFolder(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    return WithSlash(CleanFolder(PathBytes(a))) == WithSlash(CleanFolder(PathBytes(b)));
}

void TAutoSveWin::ShowFolder()
{
    // The radio buttons share the group box and exclude each other, so if Folder matches both
    // paths, the documents choice, checked second, wins.
    if (SameFolder(Folder, EditWinTemp->text()))
        RButTempFolder->setChecked(true);
    if (SameFolder(Folder, EditUserDocs->text()))
        RButDocsDir->setChecked(true);
    // Folder is copied into the user field only when neither known folder matched and the user
    // choice is still checked.
    if (RButSelDir->isChecked())
        EditSelFolder->setText(Folder);
}

// Whichever radio button is checked decides which field becomes the new Folder.
void TAutoSveWin::FormCloseQuery()
{
    if (RButTempFolder->isChecked())
        Folder = EditWinTemp->text();
    else if (RButDocsDir->isChecked())
        Folder = EditUserDocs->text();
    else
        Folder = EditSelFolder->text();
}

// accept and reject both end here, so Folder is overwritten from the radio buttons on Cancel as
// well as on Ok.
void TAutoSveWin::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

void TAutoSveWin::SpButFolderClick()
{
    // With no BrowseForFolder set, the result is empty and is handled like a cancelled choice.
    const QString chosen = BrowseForFolder ? BrowseForFolder(this, QStringLiteral("Pick a Folder where backup are stored.."))
                                           : QString();
    EditSelFolder->setText(chosen);
    // The field keeps what was chosen, or is cleared. A cancelled choice, or a path that is not an
    // existing folder, moves the selection to the temporary folder.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        RButTempFolder->setChecked(true);
}
