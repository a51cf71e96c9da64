#include "setupfile/printerdialog.h"

#include "setupfile/painterprinter.h"
#include "setupfile/setupfiledialogs.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The printer, held before the drawing starts on it and dropped after it ends.
struct HeldPrinter {
    std::unique_ptr<QPrinter> printer;
};

// The widest line of the printout is the banner's, 110 characters of the
// 12-point font: the drawing is fitted to it, so a long path under the banner
// stays on the sheet.
constexpr int kBannerColumns = 110;
constexpr int kBannerPoints = 12;

// A document on a printer it owns.
class OwnedPrinterDocument final : private HeldPrinter, public PainterLinePrinter {
public:
    explicit OwnedPrinterDocument(std::unique_ptr<QPrinter> owned)
        : HeldPrinter{std::move(owned)}, PainterLinePrinter(*printer, kBannerColumns, kBannerPoints)
    {
    }
};

class SystemPrinterDialog final : public PrinterDialogService {
public:
    DocumentoStampa apri_documento(QWidget* parent) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!printers_available()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf_stampa_predefinito());
        }
        QPrintDialog dialog(printer.get(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return {true, nullptr};
        return {false, documento_su(std::move(printer))};
    }
};

SystemPrinterDialog system_dialog;
PrinterDialogService* current = &system_dialog;

} // namespace

PrinterDialogService& printer_dialog()
{
    return *current;
}

void set_printer_dialog(PrinterDialogService* service)
{
    current = service ? service : &system_dialog;
}

std::unique_ptr<LinePrinter> documento_su(std::unique_ptr<QPrinter> printer)
{
    if (!printer)
        return nullptr;
    auto document = std::make_unique<OwnedPrinterDocument>(std::move(printer));
    if (!document->active())
        return nullptr;
    return document;
}

QString pdf_stampa_predefinito()
{
    return QDir(cartella_setup_predefinita()).filePath(QStringLiteral("Stampa_setup.pdf"));
}
