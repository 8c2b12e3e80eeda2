/*
 * Shows which program the *.SCH file type is associated with, and lets the user point it at this
 * program. The constructor lays out fixed widgets and then runs FormCreate. FormCreate reads the
 * association and fills the line. It enables the button only when the registered command does not
 * already run ProgramPath. SetSpButClick writes the association and runs FormCreate again, so the
 * line and the button always show what was read back.
 */
#include "app/AssociateDlg_.h"

#include "platform/association.h"
#include "platform/caption.h"
#include "platform/dialog_place.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TAssociateDlg::TAssociateDlg(QWidget* parent, const QString& programPath)
    : QDialog(parent), ProgramPath(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath)
{
    setObjectName(QStringLiteral("AssociateDlg"));
    setWindowTitle(QStringLiteral("Set File Association"));
    setFixedSize(584, 169);
    Label1 = new QLabel(QStringLiteral("Schematic File *.SCH is associated to:"), this);
    Label1->setGeometry(16, 14, 552, 18);
    AssEdit = new QLineEdit(this);
    AssEdit->setGeometry(16, 38, 552, 20);
    AssEdit->setReadOnly(true);
    AssEdit->setFrame(false);
    AssEdit->setFocusPolicy(Qt::ClickFocus);
    SetSpBut = new QPushButton(this);
    SetSpBut->setGeometry(16, 74, 552, 30);
    CloseBitBtn = new QPushButton(QStringLiteral("  Close"), this);
    CloseBitBtn->setGeometry(472, 124, 96, 30);
    CloseBitBtn->setDefault(true);
    connect(SetSpBut, &QPushButton::clicked, this, &TAssociateDlg::SetSpButClick);
    connect(CloseBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    CentreOnScreen(this);
    FormCreate();
    // Close is the default button and holds the focus, so Enter closes the dialog.
    CloseBitBtn->setFocus();
}

void TAssociateDlg::FormCreate()
{
    SetSpBut->setText(QStringLiteral("Set File Association to ") + AsCaption(QFileInfo(ProgramPath).fileName()));
    // The three texts are applied in rising order of detail, and the last one that applies wins:
    // the default, then the registered type, then the full command in upper case.
    AssEdit->setText(QStringLiteral("(No association set for *.SCH file)"));
    const assoc::TSchAssociation a = assoc::ReadSchAssociation();
    if (!a.Type.empty())
        AssEdit->setText(QStringLiteral("(*.SCH file is registered as: ") + QString::fromStdString(a.Type) +
                         QStringLiteral(")"));
    if (a.HasCommand)
        AssEdit->setText(QString::fromUtf8(a.Command.c_str(), static_cast<int>(a.Command.size())).toUpper());
    // The program the command runs, as parsed: a path that merely contains ours is not ours.
    const bool ours = a.HasCommand && a.Program == QFile::encodeName(ProgramPath).toStdString();
    // The button stays enabled while there is no command or the command runs another program, so
    // the association can always be set again.
    SetSpBut->setEnabled(!ours);
}

void TAssociateDlg::SetSpButClick()
{
    std::string error;
    // On a failure the line keeps the old association, the button stays on and a message
    // says why (a full disk, a folder that may not be written).
    if (!assoc::WriteSchAssociation(QFile::encodeName(ProgramPath).toStdString(), error)) {
        // MessageDlg runs its own event loop, during which the dialog may be destroyed; the guard
        // keeps FormCreate from touching freed widgets.
        QPointer<TAssociateDlg> self(this);
        MessageDlg(QStringLiteral("The file association could not be set:\r") + QString::fromStdString(error),
                   TMsgDlgType::mtError, mbOK, this);
        if (!self)
            return;
    }
    // Pending events run before FormCreate reads the association back, so the line shows the state
    // after the write.
    QApplication::processEvents();
    FormCreate();
}
