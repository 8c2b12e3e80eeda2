// Entry of the search program: one copy per user; a later start only brings it forward.
#include <QApplication>

#include <optional>

#include "platform/msgbox.h"
#include "platform/path_text.h"
#include "platform/single_instance.h"
#include "search/SearchWin_.h"

int main(int argc, char** argv)
{
    // From the bytes given: a folder name that is not valid UTF-8 is searched as it is.
    // Every argument is ours; the toolkit takes none.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << PathText(argv[i]);

    int toolkitArgc = 1;
    // Made only by the first copy; it outlives the instance's server.
    std::optional<QApplication> app;
    TSingleInstance instance(QStringLiteral("Pelfind65"));
    if (!instance.TakeLock()) {
        // A later copy never connects to the display. The argument is not passed on.
        instance.Send("R");
        return 0;
    }
    app.emplace(toolkitArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelfind"));
    SetApplicationTitle(QStringLiteral("Zuvavadiro Vuraze"));
    instance.Listen();
    TSearchWin SearchWin(args);
    QObject::connect(&instance, &TSingleInstance::RequestReceived, &SearchWin, [&SearchWin] { SearchWin.BringToFront(); });
    SearchWin.show();
    return app->exec();
}
