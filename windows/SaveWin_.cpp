/*
 * A save dialog that asks for a folder, a file name, an image type and that type's option (bits
 * per pixel or quality), and on OK builds the full path in FileName. The constructor creates and
 * lays out the controls, connects them to the handlers, then calls FormCreate to reset everything
 * to Bitmap at 24 bits. OK and Cancel set Cancelled and close through done, which asks
 * FormCloseQuery first. Only after OK does that query check the typed name, build the path and ask
 * before overwriting. Changing the type swaps the bits box for the quality bar and rewrites the
 * extension.
 */
#include "windows/SaveWin_.h"

#include "platform/dialog_place.h"
#include "platform/folder_widgets.h"
#include "platform/msgbox.h"

#include <algorithm>

#include <QComboBox>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Indexed by BitsComBox's row, so its seven entries must match the seven labels added to that box
// in the constructor.
constexpr int kBits[] = {1, 4, 8, 15, 16, 24, 32};

struct TTypeRow {
    const char* Name;
    const char* Mask;
    const char* Ext;
};
// Rows are in the order of TypeComBox's items. Row 0 (Bitmap) is the default, and the four rows
// bound the index checks in FormCloseQuery and TypeComBoxChange.
constexpr TTypeRow kTypes[] = {
    {"Bitmap", "*.bmp", ".BMP"},
    {"JPeg", "*.jpg", ".JPG"},
    {"GIF", "*.gif", ".GIF"},
    {"PNG", "*.png", ".PNG"},
};

// The name part of a path (after the last "/").
QString NamePart(const QString& path)
{
    // With no "/" lastIndexOf gives -1, so +1 yields 0 and the whole path is returned. For
    // example, "a/b.png" gives "b.png".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// path with the extension of its name part replaced by ext (or ext added).
QString ChangeExt(const QString& path, const QString& ext)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only inside the name part. For "x.d/f" the dot is at 1, before nameStart 4, so
    // ".BMP" is appended to give "x.d/f.BMP". An empty path becomes just the extension.
    if (dot >= nameStart)
        return path.left(dot) + ext;
    return path + ext;
}

} // namespace

TSaveWin::TSaveWin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveWin"));
    setWindowTitle(QStringLiteral("Save the Circuit image as:"));
    CentreOnScreen(this);

    DriveComboBox = new TDriveComboBox(this);
    DirectoryListBox = new TDirectoryListBox(this);
    DirLabText = new QLabel(this);
    DirLabText->setTextFormat(Qt::PlainText);   // a folder with "<" shows as it is
    FileListBox = new TFileListBox(this);
    NameEdit = new QLineEdit(this);
    TypeComBox = new QComboBox(this);
    for (const TTypeRow& t : kTypes)
        TypeComBox->addItem(QString::fromLatin1(t.Name));
    BitsComBox = new QComboBox(this);
    for (const char* b : {" 1 bit", " 4 bit", " 8 bit", "15 bit", "16 bit", "24 bit", "32 bit"})
        BitsComBox->addItem(QString::fromLatin1(b));
    QualSBar = new QScrollBar(Qt::Horizontal, this);
    QualSBar->setRange(1, 100);
    ExtLabel = new QLabel(this);
    MinLabel = new QLabel(QStringLiteral("MIN"), this);
    MAXLabel = new QLabel(QStringLiteral("MAX"), this);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OkBtn->setDefault(true);

    // The drive box and the file list follow the directory list, so choosing a drive or folder
    // refreshes both.
    DriveComboBox->SetDirList(DirectoryListBox);
    FileListBox->SetDirList(DirectoryListBox);

    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("File Name:"), this));
    left->addWidget(NameEdit);
    left->addWidget(FileListBox, 1);
    left->addWidget(new QLabel(QStringLiteral("File Type:"), this));
    left->addWidget(TypeComBox);
    auto* right = new QVBoxLayout;
    right->addWidget(DirLabText);
    right->addWidget(DirectoryListBox, 1);
    right->addWidget(DriveComboBox);
    right->addWidget(ExtLabel);
    right->addWidget(BitsComBox);
    auto* bar = new QHBoxLayout;
    bar->addWidget(MinLabel);
    bar->addWidget(QualSBar, 1);
    bar->addWidget(MAXLabel);
    right->addLayout(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    DirectoryListBox->setMinimumHeight(180);
    FileListBox->setMinimumHeight(180);
    resize(560, 380);
    setFixedSize(size());

    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(TypeComBox, &QComboBox::currentIndexChanged, this, [this] { TypeComBoxChange(); });
    connect(QualSBar, &QScrollBar::valueChanged, this, [this] { QualSBarChange(); });
    connect(DirectoryListBox, &TDirectoryListBox::Change, this, [this] { FolderChanged(); });
    NameEdit->setFocus();
    FormCreate();
}

void TSaveWin::FormCreate()
{
    // Keeps setCurrentIndex(0) from running TypeComBoxChange, which would rewrite FileName and
    // NameEdit. QualSBar is not blocked, so setValue(100) briefly sets ExtLabel to "Quality 100%"
    // until the next line's text replaces it.
    const QSignalBlocker block(TypeComBox);
    TypeComBox->setCurrentIndex(0);
    BitsComBox->setCurrentIndex(5);
    QualSBar->setValue(100);
    // Closing by the window or Escape then counts as a cancel and passes FormCloseQuery unchecked.
    Cancelled = 1;
    NameEdit->clear();
    // The controls of "Bitmap" without touching FileName.
    ExtLabel->setText(QStringLiteral("Bits per Pixel:"));
    ExtLabel->show();
    BitsComBox->show();
    QualSBar->hide();
    MinLabel->hide();
    MAXLabel->hide();
    FileListBox->SetMask(kTypes[0].Mask);
    FolderChanged();
}

void TSaveWin::SetFolder(const QString& folder)
{
    if (!folder.isEmpty())
        DirectoryListBox->SetDirectory(folder);
    FolderChanged();
}

QString TSaveWin::Folder() const { return DirectoryListBox->Directory(); }

void TSaveWin::FolderChanged() { DirLabText->setText(Folder()); }

int TSaveWin::Bits() const
{
    const int i = BitsComBox->currentIndex();
    // An unselected box (index -1) falls back to 24, the same value as FormCreate's row 5.
    return i >= 0 && i < 7 ? kBits[i] : 24;
}

void TSaveWin::OkBtnClick()
{
    Cancelled = 0;
    accept();
}

void TSaveWin::CancelBtnClick()
{
    Cancelled = 1;
    reject();
}

void TSaveWin::done(int result)
{
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}

bool TSaveWin::FormCloseQuery()
{
    if (Cancelled == 1)
        return true;
    // After a refusal, Escape or the close box then leave without the checks, and only a new OK
    // (which sets 0) runs them again.
    Cancelled = 1;   // a refused OK must be pressed again
    const QString name = NameEdit->text();
    FileName = name;
    if (name.isEmpty()) {
        MessageDlg(QStringLiteral("Filename is blank."), TMsgDlgType::mtError, mbOK, this);
        return false;
    }
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : name)
        if (forbidden.contains(c)) {
            MessageDlg(QStringLiteral("Filename:\r\r") + name + QStringLiteral("\r\rCannot Contain letters - \\/:?\"<>|"),
                       TMsgDlgType::mtError, mbOK, this);
            return false;
        }
    const QString folder = Folder();
    // Joins folder and name with exactly one "/", even when the folder already ends in one, such
    // as a root.
    FileName = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    // The type's extension is added only to a name without a dot. "circuit" with JPeg becomes
    // "<folder>/circuit.JPG", while "c.png" stays as typed even if Bitmap is chosen.
    if (!name.contains(QLatin1Char('.'))) {
        const int t = TypeComBox->currentIndex();
        FileName += QString::fromLatin1(kTypes[t >= 0 && t < 4 ? t : 0].Ext);
    }
    // Answering No returns false, so the dialog stays open with the name still editable.
    if (QFileInfo::exists(FileName))
        return MessageDlg(QStringLiteral("Filename:\r\r") + FileName +
                              QStringLiteral("\r\rAlready Exists, Overwrite existing file?"),
                          TMsgDlgType::mtWarning, mbYesNo, this) == mrYes;
    return true;
}

void TSaveWin::TypeComBoxChange()
{
    // The clamp turns an unselected index of -1 into row 0.
    const int t = std::clamp(TypeComBox->currentIndex(), 0, 3);
    const bool bitmap = t == 0, jpeg = t == 1;
    // ExtLabel serves as the bits caption for Bitmap and as the quality readout for JPeg, and is
    // hidden for the other types.
    ExtLabel->setVisible(bitmap || jpeg);
    if (bitmap)
        ExtLabel->setText(QStringLiteral("Bits per Pixel:"));
    BitsComBox->setVisible(bitmap);
    QualSBar->setVisible(jpeg);
    MinLabel->setVisible(jpeg);
    MAXLabel->setVisible(jpeg);
    if (jpeg)
        QualSBarChange();
    FileListBox->SetMask(kTypes[t].Mask);
    // This only updates the name box. FormCloseQuery rebuilds FileName from NameEdit on OK.
    FileName = ChangeExt(FileName, QString::fromLatin1(kTypes[t].Ext));
    NameEdit->setText(NamePart(FileName));
}

void TSaveWin::QualSBarChange()
{
    ExtLabel->setText(QStringLiteral("Quality ") + QString::number(QualSBar->value()) + QLatin1Char('%'));
}
