#include "setupfile/painterprinter.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

std::unique_ptr<QPrinter> make_pdf_printer(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    return printer;
}

bool printers_available() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

PainterLinePrinter::PainterLinePrinter(QPagedPaintDevice& device, int fit_columns, int fit_points)
    : device_(device), fit_columns_(fit_columns), fit_points_(fit_points) {
    // A PDF is drawn into a file beside its target and replaces the target
    // whole once the document has ended, so a printout that stops part way
    // never leaves a cut file or costs an earlier one.
    auto* printer = dynamic_cast<QPrinter*>(&device_);
    if (printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat &&
        !printer->outputFileName().isEmpty()) {
        pdf_target_ = printer->outputFileName();
        const QFileInfo target(pdf_target_);
        pdf_drawing_ = target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                                     QStringLiteral(".part-print"));
        printer->setOutputFileName(pdf_drawing_);
    }
    painter_.begin(&device_);
    font_ = QFont(font_.family());
    // No shaping for the print face: a face's ligatures ("fi", "ff") would
    // reach the document as one character each, and the printed words could
    // no longer be searched or copied from it.
    font_.setStyleStrategy(QFont::PreferNoShaping);
    apply_font();
    fit_width();
}

PainterLinePrinter::~PainterLinePrinter() {
    if (painter_.isActive())
        end_document();
}

namespace {

qreal device_dpi(const QPaintDevice& device) {
    return device.logicalDpiY();
}

} // namespace

// Logical units are device pixels before the fitting scale.
void PainterLinePrinter::fit_width() {
    const QRectF paint = device_.pageLayout().paintRectPixels(device_.logicalDpiX());
    scale_ = 1.0;
    if (fit_columns_ > 0) {
        QFont probe = font_;
        probe.setPointSizeF(fit_points_);
        const qreal needed = QFontMetricsF(probe, &device_).averageCharWidth() * fit_columns_;
        if (needed > paint.width())
            scale_ = paint.width() / needed;
    }
    page_width_ = paint.width() / scale_;
    page_height_ = paint.height() / scale_;
    if (painter_.isActive()) {
        painter_.resetTransform();
        painter_.scale(scale_, scale_);
    }
}

void PainterLinePrinter::apply_font() {
    font_.setPointSizeF(points_);
    font_.setBold(bold_);
    font_.setItalic(italic_);
    if (painter_.isActive())
        painter_.setFont(font_);
}

qreal PainterLinePrinter::line_spacing() const {
    return QFontMetricsF(font_, &device_).lineSpacing();
}

qreal PainterLinePrinter::column_width() const {
    return QFontMetricsF(font_, &device_).averageCharWidth() * 72.0 / device_dpi(device_);
}

qreal PainterLinePrinter::text_width(const QString& text) const {
    return QFontMetricsF(font_, &device_).horizontalAdvance(text) * 72.0 / device_dpi(device_);
}

void PainterLinePrinter::new_line() {
    y_ += std::max(line_height_, line_spacing());
    x_ = 0;
    line_height_ = 0;
}

void PainterLinePrinter::draw(const QString& piece) {
    const qreal height = line_spacing();
    const qreal bottom = y_ + std::max(line_height_, height);
    if (bottom > page_height_ && y_ > 0) {
        // The sheet is full: this line starts the next one, at the same column.
        if (painter_.isActive())
            device_.newPage();
        ++sheet_;
        y_ = 0;
    }
    line_height_ = std::max(line_height_, height);
    if (piece.isEmpty())
        return;
    const QFontMetricsF metrics(font_, &device_);
    if (painter_.isActive())
        painter_.drawText(QPointF(x_, y_ + metrics.ascent()), piece);
    const qreal to_points = 72.0 / device_dpi(device_);
    placements_.push_back({sheet_, QPointF(x_ * to_points, y_ * to_points), piece, points_, bold_, italic_});
    x_ += metrics.horizontalAdvance(piece);
}

void PainterLinePrinter::print(const QString& text, bool end_line) {
    const QStringList pieces = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            new_line();
        if (!pieces.at(i).isEmpty() || (i == pieces.size() - 1 && end_line))
            draw(pieces.at(i));
    }
    if (end_line)
        new_line();
}

void PainterLinePrinter::tab(int column) {
    const qreal target = QFontMetricsF(font_, &device_).averageCharWidth() * std::max(column - 1, 0);
    // A small allowance keeps a text that ends exactly on the column there.
    if (x_ > target + 0.01)
        new_line();
    x_ = target;
}

void PainterLinePrinter::set_font_name(const QString& family) {
    font_.setFamily(family);
    apply_font();
    if (y_ == 0 && x_ == 0 && sheet_ == 0)
        fit_width();
}

void PainterLinePrinter::set_font_size(int points) {
    points_ = points;
    apply_font();
}

void PainterLinePrinter::set_bold(bool on) {
    bold_ = on;
    apply_font();
}

void PainterLinePrinter::set_italic(bool on) {
    italic_ = on;
    apply_font();
}

QStringList PainterLinePrinter::font_families() const {
    return QFontDatabase::families();
}

void PainterLinePrinter::end_document() {
    if (painter_.isActive())
        painter_.end();
    if (pdf_target_.isEmpty())
        return;
    QFile drawn(pdf_drawing_);
    WholeFileResult written;
    if (!drawn.open(QIODevice::ReadOnly)) {
        written.reason = drawn.errorString();
    } else {
        const QByteArray pdf = drawn.readAll();
        drawn.close();
        if (pdf.trimmed().endsWith("%%EOF")) {
            written = write_whole_file(pdf_target_, pdf);
        } else {
            // The PDF writer does not report a failed write: a document
            // without its trailer was cut, and the file that cannot take
            // one more byte gives the system's reason.
            const WholeFileResult probe = append_to_file(pdf_drawing_, QByteArrayLiteral("\n"));
            written.reason = probe.ok ? QStringLiteral("the document was not written whole") : probe.reason;
        }
    }
    QFile::remove(pdf_drawing_);
    if (!written.ok) {
        const QString text = whole_file_failure(pdf_target_, written.reason);
        write_log_program(QStringLiteral("Stampa_ricette() ERROR: ") + text);
        notifier().message(text);
    }
}

void PainterLinePrinter::abort_document() {
    auto* printer = dynamic_cast<QPrinter*>(&device_);
    if ((printer == nullptr || !printer->abort()) && painter_.isActive())
        painter_.end();
    if (!pdf_drawing_.isEmpty())
        QFile::remove(pdf_drawing_);
}
