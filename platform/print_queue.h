#pragma once
// Handing a finished document to the system's print service and reading its answer. The
// toolkit's own printer hands its spool file over without looking at the answer, so a print
// the service never took was taken for done.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

struct TPrintJob {
    QString Queue;   // the printer's name; an instance after "/" prints on the queue before it
    QString Title;
    std::vector<std::pair<QByteArray, QByteArray>> Options;   // name, value
    QByteArray Pdf;
};

// Hands the job to the print service as one PDF document. False, with the reason, when the
// service cannot be reached or did not make a job of the whole document.
bool SubmitPrintJob(const TPrintJob& job, QString& error);
