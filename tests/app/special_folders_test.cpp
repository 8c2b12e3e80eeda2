// Every file dialog and folder picker of the drawing program, taken to /proc and to a folder
// that holds a FIFO named x.sch (and, where the kernel allows it, links to /proc/kmsg), keeps
// its event loop turning: a timer's slot runs there and closes the dialog. A dialog that read
// /proc/kmsg to name a file's type never came back to its loop, and the test ran into its
// time limit.
#include "app/AutoSveWin_.h"
#include "app/Main_.h"
#include "components/Comp_.h"
#include "components/SelComp_.h"
#include "platform/file_dialogs.h"
#include "platform/folder_widgets.h"
#include "platform/msgbox.h"
#include "schematic/Schem_.h"
#include "viewers/BackupView_.h"
#include "tests/support/modal.h"
#include "tests/support/special_files.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

// Takes a file dialog to folder as a user does: typed with a slash into the name box, so
// that the completer lists it, then opened (what Enter on the bare name or a double click
// does). The listing arrives through the event loop; the dialog's model has it before the
// step ends.
void VisitIn(QFileDialog* d, const QString& folder)
{
    auto* model = d->findChild<QFileSystemModel*>();
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(model && edit);
    // A dialog shown before may have the listing already.
    const bool fresh = model->canFetchMore(model->index(folder));
    QEventLoop listed;
    const auto done = QObject::connect(model, &QFileSystemModel::directoryLoaded, &listed, [&](const QString& p) {
        if (p == folder)
            listed.quit();
    });
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, folder + "/");
    d->setDirectory(folder);
    if (fresh)
        listed.exec();
    QObject::disconnect(done);
    EXPECT_EQ(d->directory().absolutePath(), folder);
}

class SpecialFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(::mkdir(special.toStdString().c_str(), 0700), 0);
        testutil::MakeSpecialFolder(special.toStdString());
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return int(mrOk);
        });
        frame = std::make_unique<TMainWin>();
        frame->FirstActivate = false;
        frame->mnAutoSave->setChecked(false);
        frame->AutoSaveFolder = tmp.path() + "/";
        frame->SchemFolder = tmp.path() + "/";
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMsgResponder({});
    }

    // Visits /proc and the special folder in the modal dialog w, the way its kind allows,
    // then closes it from a timer.
    void VisitAndClose(QWidget* w)
    {
        const QStringList folders = {QStringLiteral("/proc"), special};
        if (auto* d = qobject_cast<QFileDialog*>(w)) {
            for (const QString& f : folders)
                VisitIn(d, f);
        } else if (auto* list = w->findChild<TDirectoryListBox*>()) {
            for (const QString& f : folders) {
                list->SetDirectory(f);
                EXPECT_EQ(list->Directory(), f);
                QCoreApplication::processEvents();   // the browser draws its grid from a posted event
            }
        } else if (auto* v = qobject_cast<TBackupView*>(w)) {
            // The viewer lists one folder; each listed file is read when clicked.
            for (int row = 0; row < v->FileListBox->count(); ++row) {
                {
                    const QSignalBlocker quiet(v->FileListBox);
                    v->FileListBox->setCurrentRow(row);
                }
                v->FileListBoxClick();
            }
        } else {
            ADD_FAILURE() << "no way to visit " << w->metaObject()->className();
        }
        QTimer::singleShot(10, w, [this, w] {
            ++closedByTimer;
            static_cast<QDialog*>(w)->reject();
        });
    }
    // The same for the file dialog that pressing button in the modal dialog w opens; then
    // w is closed.
    void VisitBehind(QWidget* w, QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        testutil::WhenModalIs<QFileDialog>([this](QFileDialog* d) { VisitAndClose(d); });
        button->click();
        static_cast<QDialog*>(w)->reject();
    }

    // A schematic or component window with a line, active in the frame.
    void ChildWithALine(bool component)
    {
        TChildWin* c = component ? frame->CreateCompWin() : frame->CreateSchWin();
        frame->ShowChild(c, false);
        if (auto* s = dynamic_cast<TSchWin*>(c))
            s->Model.ShapeList.push_back({1, 0, 0, 10, 10, 0, 0});
        if (auto* p = dynamic_cast<TCompWin*>(c))
            p->Model.ShapeList.push_back({1, 0, 0, 10, 10, 0, 0});
    }

    QTemporaryDir tmp;
    const QString special = tmp.path() + "/special";
    std::unique_ptr<TMainWin> frame;
    std::vector<QString> messages;
    int closedByTimer = 0;
};

TEST_F(SpecialFolders, EveryDialogKeepsItsEventLoopTurning)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"File > Open Schematic", [&] {
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnOpenClick();
         }},
        {"Library > Edit Component", [&] {
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnEditCompClick();
         }},
        {"File > Save Schematic As", [&] {
             ChildWithALine(false);
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnSaveAs->trigger();
         }},
        {"Library > Save Component As", [&] {
             ChildWithALine(true);
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnSaveCompAs->trigger();
         }},
        {"File > Save Circuit Image", [&] {
             ChildWithALine(false);
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnSavePicClick();
         }},
        {"File > Browse for Schematics", [&] {
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnBrowseClick();
         }},
        {"View Backup Files", [&] {
             frame->AutoSaveFolder = special + "/";
             testutil::WhenModal([&](QWidget* w) { VisitAndClose(w); });
             frame->mnViewBackupClick();
         }},
        {"autosave folder picker", [&] {
             testutil::WhenModalIs<TAutoSveWin>([&](TAutoSveWin* d) { VisitBehind(d, d->SpButFolder); });
             frame->mnAutoSaveClick();
         }},
        {"component picker's folder picker", [&] {
             testutil::WhenModalIs<TSelCompWin>([&](TSelCompWin* p) { VisitBehind(p, p->AltPathSpBut); });
             frame->mnGetComponentClick();
         }},
        {"File > Print, print to file \"...\"", [&] {
             testutil::WhenModalIs<QPrintDialog>([&](QPrintDialog* d) {
                 VisitBehind(d, d->findChild<QAbstractButton*>(QStringLiteral("fileBrowser")));
             });
             frame->mnPrintClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closedByTimer = 0;
        c.run();
        EXPECT_EQ(closedByTimer, 1);
    }
}

TEST_F(SpecialFolders, FileDialogsNameTypesByNameAndListOnlyFilesAndFolders)
{
    // A file whose contents say PDF and whose name says nothing, and one the other way round.
    const std::string dir = special.toStdString();
    ASSERT_TRUE(testutil::WriteFile(dir + "/report", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
    ASSERT_TRUE(testutil::WriteFile(dir + "/picture.png", "just some text\n"));
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    TFileDialog d;
    TFileDialogSpec spec;
    spec.Folder = special;
    spec.Filters = {{QStringLiteral("All files (*.*)"), QStringLiteral("*")}};
    d.Prepare(spec);
    auto* model = d.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QEventLoop listed;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &listed, [&](const QString& p) {
        if (p == special)
            listed.quit();
    });
    QTimer::singleShot(0, &d, [&] { model->fetchMore(model->index(special)); });
    listed.exec();
    const QModelIndex root = model->index(special);
    QStringList names;
    for (int i = 0; i < model->rowCount(root); ++i)
        names << model->index(i, 0, root).data().toString();
    names.sort();
    // The FIFO is no file to open; links to /proc/kmsg are listed, as any link to a file.
    QStringList want = {"picture.png", "report", "sub"};
    if (testutil::KmsgWouldBlock())
        want = QStringList{"kmsg", "kmsg.sch"} + want;
    want.sort();
    EXPECT_EQ(names, want);
    const auto type = [&](const char* name) { return model->type(model->index(special + "/" + name)); };
    EXPECT_EQ(type("report"), "File");
    EXPECT_FALSE(type("picture.png").isEmpty());
    EXPECT_NE(type("picture.png"), "File");   // by its name: a picture
    EXPECT_EQ(type("sub"), "Folder");
}

} // namespace
