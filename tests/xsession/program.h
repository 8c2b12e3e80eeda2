#pragma once
// One run of one of the programs under the test's X session, killed at the end of the test
// if it is still running.
#include "tests/xsession/x_window.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace xs {

class TProgram {
public:
    explicit TProgram(const char* program, const QStringList& args = {})
    {
        proc_.setProgram(QStringLiteral(OSTRIN_BIN_DIR) + "/" + program);
        proc_.setArguments(args);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start();
        started_ = proc_.waitForStarted(5000);
    }
    ~TProgram()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    int64_t Pid() const { return proc_.processId(); }
    // Its window of that title once mapped; 0 when it did not come within the time.
    TWin Window(const QString& title)
    {
        TWin w = 0;
        if (started_)
            WaitFor([&] { return (w = FindWindow(Pid(), title)) != 0; }, 15000);
        return w;
    }
    // Closes w as the manager's close button does and waits for the program to end.
    bool Exit(TWin w)
    {
        for (int attempt = 0; attempt < 3 && proc_.state() != QProcess::NotRunning; ++attempt) {
            RequestClose(w);
            proc_.waitForFinished(4000);
        }
        return proc_.state() == QProcess::NotRunning && proc_.exitStatus() == QProcess::NormalExit;
    }

private:
    QProcess proc_;
    bool started_ = false;
};

} // namespace xs
