#pragma once
// The printer dialog of the printed setup: the user picks a printer (or a PDF
// file, which Qt offers where no printer exists) and the document is opened
// on it. Tests install their own answer: a PDF file, the recording printer or
// a cancel.

#include "setupfile/lineprinter.h"

#include <memory>

class QPrinter;
class QWidget;

struct DocumentoStampa {
    bool annullato = false; // the dialog was cancelled
    // The open document; null after a cancel or when the printer did not start.
    std::unique_ptr<LinePrinter> stampante;
};

class PrinterDialogService {
public:
    virtual ~PrinterDialogService() = default;
    virtual DocumentoStampa apri_documento(QWidget* parent) = 0;
};

PrinterDialogService& printer_dialog();
void set_printer_dialog(PrinterDialogService* service); // nullptr restores the system dialog

// Starts a document on the printer (drawn by PainterLinePrinter, fitted to the
// banner's width, which is wider than the tables'); the line printer owns the
// printer. Null when the printer cannot start.
std::unique_ptr<LinePrinter> documento_su(std::unique_ptr<QPrinter> printer);

// Where the system dialog proposes the PDF file when no printer exists.
QString pdf_stampa_predefinito();
