#include "platform/file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QStyle>

namespace {

// Icons and type names of a dialog's entries from their kind and name alone. The toolkit's
// own provider asks the MIME database for every file listed, which reads the file whenever
// its name is not enough; in /proc that read of kmsg waits for the kernel's next message.
class TNameIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer: return Standard(QStyle::SP_ComputerIcon);
        case Desktop: return Standard(QStyle::SP_DesktopIcon);
        case Trashcan: return Standard(QStyle::SP_TrashIcon);
        case Network: return Standard(QStyle::SP_DriveNetIcon);
        case Drive: return Standard(QStyle::SP_DriveHDIcon);
        case Folder: return Standard(QStyle::SP_DirIcon);
        case File: break;
        }
        return Standard(QStyle::SP_FileIcon);
    }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return Standard(QStyle::SP_DriveHDIcon);
        if (info.isDir())
            return Standard(info.isSymLink() ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
        return Standard(info.isSymLink() ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
        if (info.isDir())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
        // By the name only: this never opens the file.
        const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(info.fileName());
        if (byName.isEmpty())
            return QCoreApplication::translate("QAbstractFileIconProvider", "File");
        const QMimeType& t = byName.first();
        return t.comment().isEmpty() ? t.name() : t.comment();
    }

private:
    QIcon Standard(QStyle::StandardPixmap which) const
    {
        auto it = cache_.find(which);
        if (it == cache_.end())
            it = cache_.insert(which, QApplication::style()->standardIcon(which));
        return *it;
    }
    mutable QHash<int, QIcon> cache_;
};

// Keeps a dialog's icon provider until the dialog's own children, its file model among
// them, are gone: children go in the order they came, and the model came first.
class TNameIconsHolder final : public QObject {
public:
    explicit TNameIconsHolder(QObject* parent) : QObject(parent) {}
    TNameIcons Icons;
};

void HideCompletions(QFileDialog& dlg)
{
    // Qt's own dialog names its name box "fileNameEdit". Its completion list is a window of
    // its own that outlives the dialog, and it holds the keyboard while open. It also opens
    // again by itself when the folder listing arrives late for the prefix typed, so the
    // prefix goes with it.
    for (QLineEdit* edit : dlg.findChildren<QLineEdit*>(QStringLiteral("fileNameEdit")))
        if (QCompleter* c = edit->completer()) {
            if (c->popup())
                c->popup()->hide();
            c->setCompletionPrefix(QString());
        }
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The name box's completer lists from the same model, so it reads nothing either.
    setIconProvider(&(new TNameIconsHolder(this))->Icons);
}

void TFileDialog::Prepare(const TFileDialogSpec& spec)
{
    written_ = spec.Save ? spec.WrittenPath : nullptr;
    askReplace_ = spec.Save && spec.AskReplace;
    if (spec.Save) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::ReadOnly, false);
    } else {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
        setOption(QFileDialog::ReadOnly, true);
    }
    // With a written path of its own the dialog asks about that file itself (accept).
    setOption(QFileDialog::DontConfirmOverwrite, static_cast<bool>(written_) || !spec.AskReplace);
    setDefaultSuffix(spec.Suffix);
    SetFileFilters(*this, spec.Filters);
    setDirectory(spec.Folder);
    ClearFileName(*this);
    if (!spec.Name.isEmpty())
        selectFile(spec.Name);
}

QString TFileDialog::Run(const TFileDialogSpec& spec)
{
    Prepare(spec);
    QPointer<TFileDialog> self(this);
    const int result = exec();
    if (!self || result != QDialog::Accepted)
        return {};
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return {};
    return written_ ? written_(files.first()) : files.first();
}

void TFileDialog::accept()
{
    if (acceptMode() == QFileDialog::AcceptSave && written_ && askReplace_) {
        const QStringList files = selectedFiles();
        // A folder typed in the name box is entered by the dialog itself.
        if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
            const QFileInfo real(written_(files.first()));
            if (real.exists() && !real.isDir()) {
                QPointer<TFileDialog> self(this);
                const auto answer = QMessageBox::warning(
                    this, windowTitle(),
                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(real.fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                // No: the dialog stays open for another name.
                if (!self || answer != QMessageBox::Yes)
                    return;
            }
        }
    }
    QFileDialog::accept();
}

void TFileDialog::done(int result)
{
    HideCompletions(*this);
    QFileDialog::done(result);
}

QString AskFile(QWidget* parent, const TFileDialogSpec& spec)
{
    TFileDialog dlg(parent);
    return dlg.Run(spec);
}

QString AskFolder(QWidget* parent, const QString& title, const QString& folder)
{
    TFileDialog dlg(parent);
    dlg.setWindowTitle(title);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    QPointer<TFileDialog> self(&dlg);
    const int result = dlg.exec();
    if (!self || result != QDialog::Accepted)
        return {};
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void SetFileFilters(QFileDialog& dlg, const std::vector<TFileFilter>& filters)
{
    // A filter is "text (patterns)"; with the details hidden the dialog shows the text before
    // the last parenthesis, which here is the whole caption.
    QStringList list;
    for (const TFileFilter& f : filters)
        list << f.Caption + QStringLiteral(" (") + f.Patterns + QLatin1Char(')');
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setNameFilters(list);
}

QString ShownFilter(const QFileDialog& dlg)
{
    const QString f = dlg.selectedNameFilter();
    const qsizetype open = f.lastIndexOf(QLatin1Char('('));
    return (open > 0 ? f.left(open) : f).simplified();
}

void ClearFileName(QFileDialog& dlg)
{
    for (QLineEdit* edit : dlg.findChildren<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->clear();
    HideCompletions(dlg);
}
