// Entry of the drawing program: one copy per user, the splash pause, the frame.
#include <QApplication>
#include <QPointer>

#include <optional>

#include "app/HelpWin_.h"
#include "app/Main_.h"
#include "app/Splash_.h"
#include "platform/path_text.h"
#include "platform/single_instance.h"

int main(int argc, char** argv)
{
    // From the bytes given: a file name that is not valid UTF-8 must reach the file. Every
    // argument is ours (the toolkit takes none), so it means the same to a later copy, which
    // reads it before there is any application object.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << PathText(argv[i]);

    int toolkitArgc = 1;
    // Made only by the first copy; it outlives the instance's server.
    std::optional<QApplication> app;
    // The lock exists from the first step, so no later copy is lost.
    TSingleInstance instance(QStringLiteral("Ostrin83"));
    if (!instance.TakeLock()) {
        // A later copy: hand the argument over, wait until it is handled, end without a
        // window. It connects to the display only to name a file it could not hand over:
        // a crowd of later copies must not use up the display's clients.
        return HandOverToRunningCopy(instance, args);
    }
    app.emplace(toolkitArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrin"));
    QApplication::setWindowIcon(ProgramIcon());
    instance.Listen();
    QObject::connect(&instance, &TSingleInstance::RequestReceived, &*app, &ReceiveHandOver);

    QPointer<TSplashWin> splash = new TSplashWin;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->FormActivate();
    splash->update();

    TMainWin frame(args);
    frame.SplashWin = splash.data();
    frame.show();
    // Shows itself when asked to at start; lives as long as the frame.
    new THelpWin(&frame);
    app->exec();
    return 0;
}
