#include "platform/file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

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

// The detail view's Size, Type and Date Modified columns, wide enough for what they show:
// the toolkit sizes them for short English samples, which this locale's dates and sizes
// outrun. Samples stand for what a folder may hold; once a folder is listed, its own texts
// count too (a type can be long). Columns only grow, so they do not jump between folders,
// and a width the user set is kept unless it cuts a text.
void FitDetailColumns(QFileDialog& dlg, const std::vector<TFileFilter>& filters, bool listed)
{
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dlg.findChild<QFileSystemModel*>();
    if (!tree || !model)
        return;
    QHeaderView* header = tree->header();
    const QFontMetrics fm = tree->fontMetrics();
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 4;
    const auto widest = [&](const QStringList& texts) {
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, fm.horizontalAdvance(t) + margin);
        return w;
    };
    const QLocale locale = QLocale::system();
    QStringList sizes;
    for (const qint64 bytes : {qint64{1023}, (qint64{1} << 20) - 1, (qint64{1} << 30) - 1, (qint64{1} << 40) - 1})
        sizes << locale.formattedDataSize(bytes);
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << locale.toString(QDateTime(QDate(2028, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    QStringList types;
    if (const QAbstractFileIconProvider* icons = model->iconProvider()) {
        types << icons->type(QFileInfo(QDir::tempPath())) << icons->type(QFileInfo(QStringLiteral("a")));
        // The dialog's own kinds, and those found beside drawings most often.
        QStringList patterns = {QStringLiteral("*.sch"), QStringLiteral("*.cmp"), QStringLiteral("*.txt"),
                                QStringLiteral("*.pdf"), QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                QStringLiteral("*.gif"), QStringLiteral("*.bmp")};
        for (const TFileFilter& f : filters)
            patterns << f.Patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& pattern : patterns)
            if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2)
                types << icons->type(QFileInfo(QStringLiteral("a") + pattern.mid(1)));
    }
    const int samples[] = {0, widest(sizes), widest(types), widest(dates)};
    // A column takes at most a third of the screen.
    const QScreen* screen = dlg.screen();
    const int cap = (screen ? screen->availableGeometry().width() : 1024) / 3;
    for (int column = 1; column <= 3 && column < header->count(); ++column) {
        int want = std::max(samples[column], header->sectionSizeHint(column));
        if (listed)
            want = std::max(want, std::min(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column), cap));
        if (header->sectionSize(column) < want)
            header->resizeSection(column, want);
    }
}

// Widens a laid-out dialog until its detail view shows every column, up to most of the
// screen; on a narrow screen the names give up the rest. The view gets only part of the
// dialog's growth (its side panel takes some), so it is measured again after each step.
void WidenForColumns(QFileDialog& dlg, QTreeView& tree)
{
    const auto need = [&tree] {
        return tree.header()->length() + tree.verticalScrollBar()->sizeHint().width() + 2 * tree.frameWidth();
    };
    const int room = dlg.screen() ? dlg.screen()->availableGeometry().width() * 9 / 10 : 1024;
    for (int step = 0; step < 4 && need() > tree.width(); ++step) {
        const int width = std::min(dlg.width() + need() - tree.width(), room);
        if (width <= dlg.width())
            break;
        dlg.resize(width, dlg.height());
        if (QLayout* layout = dlg.layout())
            layout->activate();
    }
    if (const int over = need() - tree.width(); over > 0) {
        QHeaderView* header = tree.header();
        const int least = 20 * tree.fontMetrics().averageCharWidth();
        header->resizeSection(0, std::max(least, header->sectionSize(0) - over));
    }
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The name box's completer lists from the same model, so it reads nothing either.
    setIconProvider(&(new TNameIconsHolder(this))->Icons);
    // A folder's own entries may need wider columns than the samples; they are known once
    // it is listed and sorted (the sort runs from a timer of its own).
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
            QTimer::singleShot(0, this, [this] {
                FitDetailColumns(*this, filters_, true);
                if (auto* tree = findChild<QTreeView*>(QStringLiteral("treeView")); tree && isVisible())
                    WidenForColumns(*this, *tree);
            });
        });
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
    filters_ = spec.Filters;
    FitDetailColumns(*this, filters_, false);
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

void TFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    // Laid out now and not yet on the screen: the dialog opens wide enough for every column.
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    // Placed already (over its owner): it grows on both sides alike.
    const int before = width();
    WidenForColumns(*this, *tree);
    if (width() != before)
        move(x() - (width() - before) / 2, y());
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
