#pragma once
// What the print-job tests share: a printer dialog the test answers, and the
// page headings of a recorded printout.

#include "setupfile/lineprinter.h"
#include "setupfile/printerdialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

// The printer dialog as the test answers it: the recording printer, a cancel,
// a printer that does not start, or a printer the test makes (a PDF file).
class AnsweringPrinterDialog final : public PrinterDialogService {
public:
    enum class Answer { Record, Cancel, Fail, Make };

    DocumentoStampa apri_documento(QWidget* parent) override;

    Answer answer = Answer::Record;
    std::function<std::unique_ptr<QPrinter>()> make;
    RecordingLinePrinter recording;
    int asked = 0;
};

// The heading texts of the recorded pages in order (the bold lines), without
// their leading line end.
QStringList headings(const RecordingLinePrinter& recording);
// The clock-event rows of the recording, as their number cells.
QStringList rtc_rows(const RecordingLinePrinter& recording);
