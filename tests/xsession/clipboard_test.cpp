// The search program's Copy File Name as other X programs read it: each target of the
// clipboard, asked for by name over a connection of our own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>

#include "platform/association.h"
#include "search/SearchWin_.h"
#include "tests/support/test_util.h"
#include "tests/xsession/x_window.h"

namespace {

bool ValidUtf8(const QByteArray& b) { return QString::fromUtf8(b).toUtf8() == b; }

} // namespace

TEST(ClipboardUnderX, FileNameTargetsHoldTheirPromise)
{
    ASSERT_TRUE(xs::Ready()) << "no X session";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string tree = tmp.path().toStdString() + "/tree/";
    QDir().mkpath(QString::fromStdString(tree));
    struct Case {
        const char* Name;
        const char* Utf8;    // what a UTF-8 reader gets: U+FFFD for each bad byte
        const char* String;  // Latin-1
    } cases[] = {
        // Latin-1 bytes beside a valid UTF-8 letter, a cut sequence: not UTF-8.
        {"caf\xe9 \xc3\xa9 \xe2\x82.sch", "caf\xef\xbf\xbd \xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd.sch", "caf\xe9 \xc3\xa9 \xe2\x82.sch"},
        // Valid UTF-8: as its text, in Latin-1 as far as it goes.
        {"caf\xc3\xa9 \xe2\x82\xac.sch", "caf\xc3\xa9 \xe2\x82\xac.sch", "caf\xe9 ?.sch"},
    };
    TSearchWin win;
    win.Timer->stop();
    win.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = tree + c.Name;
        testutil::RemoveTree(tree);
        QDir().mkpath(QString::fromStdString(tree));
        ASSERT_TRUE(testutil::WriteFile(file, "SCHEMATIC\r\n<SHAPE>\r\n2\r\n10\r\n10\r\n100\r\n60\r\n1\r\n"));
        win.EditFolderStart->setText(QString::fromStdString(tree));
        win.BtnGoClick();
        ASSERT_EQ(win.Found, std::vector<std::string>{file});
        win.PaintBoxMouseDown(20, 20);
        win.mnCopyFilenameClick();

        const QStringList targets = xs::SelectionTargets("CLIPBOARD");
        for (const char* t : {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8", "text/uri-list"})
            EXPECT_TRUE(targets.contains(t)) << t << " not in " << targets.join(' ').toStdString();
        // The exact bytes where no text is promised, valid UTF-8 where it is.
        const struct {
            const char* Target;
            std::string Want;
            const char* Type;  // checked when given
            bool Utf8;
        } reads[] = {
            {"UTF8_STRING", tree + c.Utf8, "UTF8_STRING", true},
            {"text/plain;charset=utf-8", tree + c.Utf8, nullptr, true},
            {"STRING", tree + c.String, "STRING", false},
            {"TEXT", tree + c.String, "STRING", false},
            {"text/plain", file, nullptr, false},
            {"text/uri-list", assoc::FileUrl(file) + "\r\n", nullptr, false},
        };
        for (const auto& r : reads) {
            xs::TSelection got;
            ASSERT_TRUE(xs::ReadSelection("CLIPBOARD", r.Target, got)) << r.Target;
            EXPECT_EQ(got.Bytes.toStdString(), r.Want) << r.Target;
            if (r.Type) {
                EXPECT_EQ(got.Type.toStdString(), r.Type) << r.Target;
            }
            if (r.Utf8) {
                EXPECT_TRUE(ValidUtf8(got.Bytes)) << r.Target;
            }
        }
    }
}
