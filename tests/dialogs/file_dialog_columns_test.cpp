// The file dialogs' detail columns at the size they open with: sizes, types and dates of
// ordinary files read whole, and every column is inside the view. A name that is not UTF-8
// is not listed at all.
#include "platform/file_dialogs.h"
#include "tests/support/test_util.h"

#include <QAbstractItemView>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(FileDialogColumns, SizeTypeAndDateReadWholeAtTheOpeningSize)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const std::string d = dir.toStdString();
    ASSERT_TRUE(testutil::WriteFile(d + "/normal.sch", std::string(104, 'x')));
    ASSERT_TRUE(testutil::WriteFile(d + "/notes.txt", "text\n"));
    ASSERT_TRUE(testutil::WriteFile(d + "/picture.png", ""));
    ASSERT_EQ(::truncate((d + "/picture.png").c_str(), 5'000'000), 0);   // sparse: nothing written
    ASSERT_TRUE(QDir(dir).mkdir("sub"));
    // A name that is not UTF-8 is left out of the list, as the README says.
    ASSERT_TRUE(testutil::WriteFile(d + "/caf\xe9.sch", std::string(10, 'x')));

    struct Case {
        const char* Name;
        bool Save;
        std::vector<TFileFilter> Filters;
    } cases[] = {
        {"open a schematic", false,
         {{"Schematic File (*.sch)", "*.sch"}, {"All files (*.*)", "*"}}},
        {"save an image", true,
         {{"PNG image (*.png)", "*.png"}, {"Bitmap (*.bmp)", "*.bmp"}, {"All files (*.*)", "*"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFileDialog dlg;
        TFileDialogSpec spec;
        spec.Save = c.Save;
        spec.Folder = dir;
        spec.Filters = c.Filters;
        dlg.Prepare(spec);
        // Every entry, not only the first filter's.
        dlg.selectNameFilter(dlg.nameFilters().last());
        auto* model = dlg.findChild<QFileSystemModel*>();
        auto* tree = dlg.findChild<QTreeView*>("treeView");
        ASSERT_TRUE(model && tree);
        QEventLoop listed;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &listed, [&](const QString& p) {
            if (p == dir)
                QTimer::singleShot(50, &listed, &QEventLoop::quit);
        });
        QTimer::singleShot(5000, &listed, &QEventLoop::quit);
        dlg.show();
        listed.exec();
        const QModelIndex root = model->index(dir);
        ASSERT_EQ(model->rowCount(root), 4);
        QHeaderView* header = tree->header();
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 1; column <= 3; ++column) {
                const QModelIndex i = model->index(row, column, root);
                EXPECT_LE(tree->sizeHintForIndex(i).width(), header->sectionSize(column))
                    << i.data().toString().toStdString();
            }
        // The columns end inside the view: nothing to scroll to at the opening size.
        EXPECT_LE(header->length(), tree->viewport()->width());
        EXPECT_GE(header->sectionSize(0), tree->fontMetrics().horizontalAdvance("a-longer-file-name.sch"));
        dlg.hide();
    }
}

} // namespace
