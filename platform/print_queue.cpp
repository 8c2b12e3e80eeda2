#include "platform/print_queue.h"

#include <cups/cups.h>

#include <memory>
#include <sys/socket.h>

namespace {

// The service's last answer as a clause: no full stop of its own.
QString LastAnswer()
{
    QString why = QString::fromUtf8(cupsLastErrorString()).trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return why.isEmpty() ? QStringLiteral("no reason given") : why;
}

struct THttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};

class TOptions {
public:
    explicit TOptions(const std::vector<std::pair<QByteArray, QByteArray>>& list)
    {
        for (const auto& [name, value] : list)
            count_ = cupsAddOption(name.constData(), value.constData(), count_, &options_);
    }
    ~TOptions() { cupsFreeOptions(count_, options_); }
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;
    int Count() const { return count_; }
    cups_option_t* Data() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

} // namespace

bool SubmitPrintJob(const TPrintJob& job, QString& error)
{
    const QString name = job.Queue.section(QLatin1Char('/'), 0, 0);
    if (name.isEmpty()) {
        error = QStringLiteral("No printer is chosen.");
        return false;
    }
    const QByteArray queue = name.toLocal8Bit();
    const QByteArray title = job.Title.toLocal8Bit();
    const QString printer = QStringLiteral("The printer \"") + job.Queue + QStringLiteral("\"");

    // A connection of our own: a service that is not there is told apart from one that says no.
    const char* server = cupsServer();
    std::unique_ptr<http_t, THttpClose> http(
        httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
    if (!http || httpReconnect2(http.get(), 30000, nullptr) != 0) {
        // What the library leaves in errno here does not say why ("Host is down" for a
        // missing local socket), so it is not passed on.
        error = QStringLiteral("The print service (") + QString::fromLocal8Bit(server) +
                QStringLiteral(") is not running or cannot be reached. Nothing went to the printer \"") + job.Queue +
                QStringLiteral("\".");
        return false;
    }

    const TOptions options(job.Options);
    const int id = cupsCreateJob(http.get(), queue.constData(), title.constData(), options.Count(), options.Data());
    if (id <= 0) {
        error = printer + QStringLiteral(" took no job: ") + LastAnswer() + QStringLiteral(".");
        return false;
    }
    if (cupsStartDocument(http.get(), queue.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        error = printer + QStringLiteral(" took no document: ") + LastAnswer() + QStringLiteral(".");
        cupsCancelJob2(http.get(), queue.constData(), id, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(http.get(), job.Pdf.constData(),
                                              static_cast<size_t>(job.Pdf.size())) == HTTP_STATUS_CONTINUE;
    // Also after a failed write: it reads the answer that says why.
    const bool taken = cupsFinishDocument(http.get(), queue.constData()) <= IPP_STATUS_OK_CONFLICTING;
    if (written && taken)
        return true;
    error = printer + QStringLiteral(" did not take the whole document: ") + LastAnswer() + QStringLiteral(".");
    // A job without its whole document is not left waiting in the queue.
    cupsCancelJob2(http.get(), queue.constData(), id, 0);
    return false;
}
