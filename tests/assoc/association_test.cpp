// The schematic file association written and read under private XDG folders, the dialog
// over it, and documents opened through what it wrote.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include "app/AssociateDlg_.h"
#include "app/Main_.h"
#include "platform/association.h"
#include "platform/sys/desktop_entry.h"
#include "platform/msgbox.h"
#include "tests/support/full_disk.h"
#include "tests/support/modal.h"
#include "tests/support/xdg_fixture.h"

namespace {

// Fixture for the association tests. The inherited fixture supplies Root, ConfigHome, DataHome and
// SysData along with the Put, Recorder and Recorded helpers, and every file these tests write or
// read lives under those folders.
class Association : public testutil::XdgFixture {
protected:
    // The user's list of default applications. Some tests replace this path with a link or a
    // folder, so they reach it only through this helper.
    std::string ListPath() const { return ConfigHome + "/mimeapps.list"; }
    // Makes an executable shell script named name and returns its full path. The folder "bin dir"
    // holds a space, so any command written from this path has to quote it to stay one argument.
    std::string Program(const std::string& name)
    {
        const std::string p = Root + "/bin dir/" + name;
        Put(p, "#!/bin/sh\n");
        ::chmod(p.c_str(), 0755);
        return p;
    }
};

// The list already holds a comment, an empty line, a second group and a custom group. The expected
// text shows the new type line going at the end of the Default Applications group, before its
// empty line, while every other byte stays as it was.
TEST_F(Association, WrittenFilesAndAnExistingListKeptIntact)
{
    const std::string before =
        "# my settings\n[Default Applications]\ntext/plain=gedit.desktop;\n\n[Added Associations]\n"
        "image/png=eog.desktop;\n[X-Custom]\nkey=value\n";
    Put(ListPath(), before);
    const std::string program = Program("Ostrin");
    std::string error;
    ASSERT_TRUE(assoc::WriteSchAssociation(program, error)) << error;

    EXPECT_EQ(testutil::ReadFile(ListPath()),
              "# my settings\n[Default Applications]\ntext/plain=gedit.desktop;\n"
              "application/x-ostrin-schematic=ostrin.desktop;\n\n[Added Associations]\nimage/png=eog.desktop;\n"
              "[X-Custom]\nkey=value\n");
    // Only substrings of the package are checked: the *.sch glob at weight 50 and a match on the
    // SCHEMATIC value.
    const std::string package = testutil::ReadFile(DataHome + "/mime/packages/ostrin-schematic.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.sch\" weight=\"50\"/>"), std::string::npos);
    EXPECT_NE(package.find("value=\"SCHEMATIC\""), std::string::npos);
    EXPECT_EQ(testutil::ReadFile(DataHome + "/applications/ostrin.desktop"), assoc::SchDesktopEntry(program));
    // Nothing half-written is left beside the files.
    for (const std::string& dir : {ConfigHome, DataHome + "/applications", DataHome + "/mime/packages"}) {
        for (const QString& f : QDir(QString::fromStdString(dir)).entryList(QDir::Files))
            EXPECT_FALSE(f.contains(".tmp") || f.contains("~")) << f.toStdString();
    }
    // The globs2 file is only expected when update-mime-database can be found on PATH. Without
    // that tool nothing rebuilds the database, so the check is skipped.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(DataHome + "/mime/globs2")));
    }

    // Reading the association back must give the exact program path, space included, so the quoted
    // command is unquoted again on reading.
    const assoc::TSchAssociation a = assoc::ReadSchAssociation();
    EXPECT_EQ(a.Type, "application/x-ostrin-schematic");
    EXPECT_TRUE(a.HasCommand);
    EXPECT_EQ(a.Program, program);
}

// ListPath is a symbolic link into a dotfiles folder. After writing, the link must still be a link
// and the entry must be in its target, so the write goes through to the target rather than
// replacing the link with a plain file.
TEST_F(Association, LinkedListIsWrittenWhereItLives)
{
    const std::string target = Root + "/dotfiles/mimeapps.list";
    Put(target, "[Default Applications]\n");
    ASSERT_EQ(::symlink(target.c_str(), ListPath().c_str()), 0);
    std::string error;
    ASSERT_TRUE(assoc::WriteSchAssociation(Program("Ostrin"), error)) << error;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ListPath())).isSymLink());
    EXPECT_NE(testutil::ReadFile(target).find("ostrin.desktop"), std::string::npos);
}

TEST_F(Association, ListThatCannotBeReadIsNotReplaced)
{
    // With a folder standing at the list path, the write must fail with a non-empty error and
    // leave that folder in place.
    QDir().mkpath(QString::fromStdString(ListPath()));  // a folder where the file should be
    std::string error;
    EXPECT_FALSE(assoc::WriteSchAssociation(Program("Ostrin"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ListPath())).isDir());
}

// A globs2 line reads weight:type:pattern. Both programs claim *.sch at weight 50, so the tie is
// settled by content: ours.SCH begins with SCHEMATIC and gets our type, even with its extension in
// capitals, while theirs.sch does not and gets the other program's type.
TEST_F(Association, AnotherProgramsSchFilesStayTheirs)
{
    // Another program claims "*.sch" at the same weight.
    Put(SysData + "/mime/globs2", "50:application/x-other-schematic:*.sch\n");
    std::string error;
    ASSERT_TRUE(assoc::WriteSchAssociation(Program("Ostrin"), error)) << error;
    const std::string ours = Root + "/ours.SCH", theirs = Root + "/theirs.sch", fifo = Root + "/pipe.sch";
    Put(ours, "SCHEMATIC\r\n<SHAPE>\r\n");
    Put(theirs, "v 20110115 2\n");
    // The pipe has no writer. Its expected type is the other program's, not ours, so its content
    // is never used for the choice.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(assoc::TypeForFile(ours), "application/x-ostrin-schematic");
    EXPECT_EQ(assoc::TypeForFile(theirs), "application/x-other-schematic");
    // Nothing writes to the pipe: looking at it must not wait for a writer.
    EXPECT_EQ(assoc::TypeForFile(fifo), "application/x-other-schematic");
    // Another program claiming the glob does not change the type our association names.
    EXPECT_EQ(assoc::ReadSchAssociation().Type, "application/x-ostrin-schematic");
}

// Both the program path and the document name hold spaces, quotes and, in the name, a dollar sign.
// The recorder must get exactly one argument equal to the file name, so quoting holds all the way
// from the written entry to the launch.
TEST_F(Association, DocumentsOpenWithTheDefaultEntryAsOneArgument)
{
    const std::string out = Root + "/args";
    const std::string program = Root + "/bin dir/edit \"it\"";
    Recorder(program, out);
    std::string error;
    ASSERT_TRUE(assoc::WriteSchAssociation(program, error)) << error;
    const std::string file = Root + "/my 'odd' $file \"x\".sch";
    Put(file, "SCHEMATIC\r\n");
    ASSERT_TRUE(assoc::OpenDocument(file));
    EXPECT_EQ(Recorded(out), std::vector<std::string>{file});

    // Text files: the first entry for text/plain that needs no terminal.
    const std::string viewOut = Root + "/viewargs";
    Recorder(Root + "/viewer", viewOut);
    // aa-term sorts before view and accepts text/plain, but it needs a terminal, so view.desktop
    // must be the one chosen. Its %U code makes it receive the file as a URL rather than a path.
    Put(DataHome + "/applications/aa-term.desktop",
        "[Desktop Entry]\nType=Application\nName=T\nExec=/bin/true %f\nTerminal=true\nMimeType=text/plain;\n");
    Put(DataHome + "/applications/view.desktop",
        "[Desktop Entry]\nType=Application\nName=V\nExec=" + xdg::EscapeValue(xdg::QuoteExecArg(Root + "/viewer")) +
            " %U\nMimeType=text/plain;\n");
    ASSERT_TRUE(assoc::OpenWithType("text/plain", file, false));
    EXPECT_EQ(Recorded(viewOut), std::vector<std::string>{assoc::FileUrl(file)});
    // A worked example: each space becomes %20, the percent sign becomes %25, and each of the two
    // trailing non-ASCII bytes becomes %XX in capitals, while the slashes stay as they are.
    EXPECT_EQ(assoc::FileUrl("/a b/%x\xc3\xa9"), "file:///a%20b/%25x%C3%A9");
}

// Names that are not UTF-8 reach the program the association starts as their bytes.
TEST_F(Association, DocumentNamedInAnyBytesReachesTheProgram)
{
    const std::string out = Root + "/args";
    const std::string program = Root + "/bin dir/edit";
    Recorder(program, out);
    std::string error;
    ASSERT_TRUE(assoc::WriteSchAssociation(program, error)) << error;
    const std::string file = Root + "/caf\xe9 \xff.sch";
    Put(file, "SCHEMATIC\r\n");
    ASSERT_TRUE(assoc::OpenDocument(file));
    EXPECT_EQ(Recorded(out), std::vector<std::string>{file});
}

// Showing a file as text: never by the schematic type; a terminal program inside a terminal.
class ViewText : public Association {
protected:
    // PATH is narrowed to Root/bin and put back from SavedPath in TearDown. The schematic type
    // points at schprog; the last test checks that sch.args never appears, so that program never
    // runs when a file is shown as text.
    void SetUp() override
    {
        Association::SetUp();
        SavedPath = qgetenv("PATH");
        // Only our own programs: a terminal installed on this machine must not be found.
        qputenv("PATH", QByteArray::fromStdString(Root + "/bin"));
        File = Root + "/caf\xe9 'x'.sch";
        Put(File, "SCHEMATIC\r\n");
        // The schematic type has a program of its own, which must never be used here.
        Recorder(Root + "/prog/schprog", Root + "/sch.args");
        std::string error;
        ASSERT_TRUE(assoc::WriteSchAssociation(Root + "/prog/schprog", error)) << error;
    }
    void TearDown() override
    {
        qputenv("PATH", SavedPath);
        Association::TearDown();
    }
    // A recorder that needs no PATH of its own.
    void Tool(const std::string& path, const std::string& out)
    {
        // Writes each argument followed by a NUL byte to out.part, then moves it to out, so out
        // only ever appears complete. mv is called by its full path because PATH holds only
        // Root/bin.
        Put(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + ".part'\n/bin/mv '" + out +
                      ".part' '" + out + "'\n");
        ::chmod(path.c_str(), 0755);
    }
    // A text/plain entry whose Exec is quoted and escaped the same way as the association's, with
    // %F and the chosen Terminal flag.
    void Entry(const std::string& id, const std::string& program, bool terminal)
    {
        Put(DataHome + "/applications/" + id,
            "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" +
                xdg::EscapeValue(xdg::QuoteExecArg(program)) + " %F\nTerminal=" + (terminal ? "true" : "false") +
                "\nMimeType=text/plain;\n");
    }
    QByteArray SavedPath;
    std::string File;
};

TEST_F(ViewText, TheDefaultRunsInATerminalElseAnotherProgramElseAMessage)
{
    const std::string vim = Root + "/prog/vi m", gui = Root + "/prog/gui";
    Tool(vim, Root + "/vim.args");
    Tool(gui, Root + "/gui.args");
    Entry("aa-vim.desktop", vim, true);
    Entry("zz-gui.desktop", gui, false);
    // The user's default is the terminal program.
    Put(ConfigHome + "/mimeapps.list", "[Default Applications]\ntext/plain=aa-vim.desktop;\n"
                                       "application/x-ostrin-schematic=ostrin.desktop;\n");
    struct {
        const char* terminal;  // the terminal installed, or none
        const char* started;   // whose arguments are recorded
        std::vector<std::string> args;
    } cases[] = {
        {"x-terminal-emulator", "x-terminal-emulator", {"-e", vim, File}},
        {"xterm", "xterm", {"-e", vim, File}},
        {nullptr, "gui", {File}},
    };
    // Both terminals are removed before each case, so a terminal installed by an earlier case
    // cannot be picked. In each case at most one terminal exists.
    for (const auto& c : cases) {
        ::unlink((Root + "/bin/x-terminal-emulator").c_str());
        ::unlink((Root + "/bin/xterm").c_str());
        if (c.terminal)
            Tool(Root + "/bin/" + c.terminal, Root + "/" + c.terminal + ".args");
        const std::string out = Root + "/" + c.started + ".args";
        ::unlink(out.c_str());
        std::string error;
        ASSERT_TRUE(assoc::ViewAsText(File, error)) << error;
        // With a terminal present, it gets -e, the program and the file as three arguments, and
        // the space in "vi m" stays inside one argument. With no terminal, the entry that needs
        // none gets the file.
        EXPECT_EQ(Recorded(out), c.args) << c.started;
    }
    // Neither a terminal nor another program: said, and nothing else is started.
    ::unlink((DataHome + "/applications/zz-gui.desktop").c_str());
    std::string error;
    EXPECT_FALSE(assoc::ViewAsText(File, error));
    // The terminal entry alone is left but no terminal exists, so ViewAsText fails and the error
    // names the missing terminal.
    EXPECT_NE(error.find("terminal"), std::string::npos) << error;
    ::unlink((DataHome + "/applications/aa-vim.desktop").c_str());
    EXPECT_FALSE(assoc::ViewAsText(File, error));
    // With no entries left at all, the message is a fixed one.
    EXPECT_EQ(error, "No program for text files was found.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Root + "/sch.args")));
}

TEST_F(Association, ToolThatHangsIsStopped)
{
    const std::string tool = Root + "/slow";
    Put(tool, "#!/bin/sh\nsleep 30\n");
    ::chmod(tool.c_str(), 0755);
    QElapsedTimer t;
    t.start();
    // The script sleeps for 30 seconds under a limit of 300. The call must return false well
    // inside the 5000 ms measured by the timer, so the tool is stopped at its limit rather than
    // waited for.
    EXPECT_FALSE(assoc::RunTool(QString::fromStdString(tool), {}, 300));
    EXPECT_LT(t.elapsed(), 5000);
    // A tool that cannot be found fails under the default limit.
    EXPECT_FALSE(assoc::RunTool("no-such-tool-here", {}));
}

class AssociateDialog : public Association {};

TEST_F(AssociateDialog, TheProgramNameShowsAsItIsOnTheButton)
{
    const QString program = QString::fromStdString(Program("O&strin && co"));
    TAssociateDlg dlg(nullptr, program);
    // & marks a mnemonic on button text. ShownCaption gives what the button shows, so each
    // ampersand in the program name must come out as one shown ampersand.
    EXPECT_EQ(testutil::ShownCaption(dlg.SetSpBut->text()).toStdString(), "Set File Association to O&strin && co");
}

TEST_F(AssociateDialog, ShowsWhatIsSetAndSetsItOnce)
{
    const std::string program = Program("Ostrin");
    const QString qprogram = QString::fromStdString(program);
    {
        TAssociateDlg dlg(nullptr, qprogram);
        EXPECT_EQ(dlg.windowTitle(), "Set File Association");
        EXPECT_EQ(dlg.SetSpBut->text(), "Set File Association to Ostrin");
        EXPECT_EQ(dlg.AssEdit->text(), "(No association set for *.SCH file)");
        EXPECT_TRUE(dlg.SetSpBut->isEnabled());
        EXPECT_TRUE(dlg.AssEdit->isReadOnly());

        // After setting, the edit shows the quoted program followed by %f in capitals, and the
        // button turns off because the association already names this program.
        dlg.SetSpButClick();
        EXPECT_EQ(dlg.AssEdit->text().toStdString(),
                  QString::fromStdString(xdg::QuoteExecArg(program) + " %f").toUpper().toStdString());
        EXPECT_FALSE(dlg.SetSpBut->isEnabled());
    }
    // A program whose path only contains the stored one is another program.
    const QString other = qprogram + ".new";
    Program("Ostrin.new");
    {
        TAssociateDlg dlg(nullptr, other);
        EXPECT_TRUE(dlg.SetSpBut->isEnabled());
        EXPECT_EQ(dlg.SetSpBut->text(), "Set File Association to Ostrin.new");
    }
    // The type without a default entry.
    ::unlink((DataHome + "/applications/ostrin.desktop").c_str());
    Put(ListPath(), "");
    {
        TAssociateDlg dlg(nullptr, qprogram);
        // With the entry removed and the list emptied, only the registered type is left to show.
        EXPECT_EQ(dlg.AssEdit->text(), "(*.SCH file is registered as: application/x-ostrin-schematic)");
        EXPECT_TRUE(dlg.SetSpBut->isEnabled());
    }
}

TEST_F(AssociateDialog, FullDiskKeepsTheUsersListWholeAndSaysWhy)
{
    // The package and the entry fit on the disk; the user's list, grown by the merge, does not.
    const std::string program = Program("Ostrin");
    // room is the larger of the package and the entry. The padded list is already longer than room
    // before the merge, so the package and entry can be written while the list cannot.
    const std::size_t room =
        std::max(assoc::SchMimePackage().size(), assoc::SchDesktopEntry(program).size());
    const std::string before =
        "[Default Applications]\ntext/plain=gedit.desktop;\n# " + std::string(room, 'x') + "\n";
    Put(ListPath(), before);
    std::vector<QString> shown;
    SetMsgResponder([&](const TMsgRecord& r) {
        shown.push_back(r.Text);
        return int(mrOk);
    });
    TAssociateDlg dlg(nullptr, QString::fromStdString(program));
    std::string error;
    {
        const testutil::TFullDisk full(room);
        EXPECT_FALSE(assoc::WriteSchAssociation(program, error));
        dlg.SetSpButClick();
    }
    SetMsgResponder({});
    EXPECT_EQ(error, ListPath() + ": File too large");
    EXPECT_EQ(testutil::ReadFile(ListPath()), before);
    // The dialog says why.
    ASSERT_EQ(shown.size(), 1u);
    // The dialog reports the failure exactly once, with the reason after a \r line break.
    EXPECT_EQ(shown[0].toStdString(), "The file association could not be set:\r" + error);
}

TEST_F(AssociateDialog, ProgramPathWithPercentSignsIsRecognisedAfterWriting)
{
    // These paths hold percent signs and text that looks like field codes. Reading back must give
    // the path as it was, and the disabled button shows the dialog recognises it as the program
    // already set.
    for (const char* name : {"100%", "a%%b", "%f %u"}) {
        const std::string program = Root + "/" + name + "/Ostrin";
        Put(program, "#!/bin/sh\n");
        ::chmod(program.c_str(), 0755);
        TAssociateDlg dlg(nullptr, QString::fromStdString(program));
        dlg.SetSpButClick();
        EXPECT_EQ(assoc::ReadSchAssociation().Program, program) << name;
        EXPECT_FALSE(dlg.SetSpBut->isEnabled()) << name;
    }
}

TEST_F(AssociateDialog, FrameCommandOpensIt)
{
    TMainWin frame;
    frame.FirstActivate = false;
    QString title;
    // The dialog opens as a modal window. Rejecting it from the hook lets trigger return so its
    // title can be checked.
    testutil::WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        EXPECT_TRUE(qobject_cast<TAssociateDlg*>(w));
        static_cast<QDialog*>(w)->reject();
    });
    frame.mnAssociate->trigger();
    EXPECT_EQ(title, "Set File Association");
}

} // namespace
