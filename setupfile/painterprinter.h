#pragma once
// The line printer drawn with QPainter on a printer (or any paged device,
// such as a PDF writer). Columns are average character widths of the
// current font from the left edge of the printable area; a line moves down by
// the tallest font used on it; a text that would pass the bottom of the
// sheet starts a new one.
//
// The printed tables are about 120 average characters of the 10-point font
// wide, more than a portrait A4 sheet holds in most faces; given such a width
// the printer shrinks the whole drawing evenly until it fits, so every column
// keeps its place relative to the others.

#include "setupfile/lineprinter.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

// A printer that writes a PDF file: A4 portrait, margins of 12 mm, high
// resolution. Used where no printer exists and by the tests.
std::unique_ptr<QPrinter> make_pdf_printer(const QString& path);

// True when the system knows at least one printer.
bool printers_available();

class PainterLinePrinter : public LinePrinter {
public:
    // Where one text was drawn: sheet from 0, place in points from the
    // printable area's top left corner (before the fitting scale).
    struct Placement {
        int sheet = 0;
        QPointF at;
        QString text;
        int points = 0;
        bool bold = false;
        bool italic = false;
    };

    // fit_columns average characters of the fit_points font must fit across
    // the printable width (0: no fitting). Starts the document at once.
    PainterLinePrinter(QPagedPaintDevice& device, int fit_columns = 0, int fit_points = 10);
    ~PainterLinePrinter() override;

    void print(const QString& text, bool end_line) override;
    void tab(int column) override;
    void set_font_name(const QString& family) override;
    void set_font_size(int points) override;
    void set_bold(bool on) override;
    void set_italic(bool on) override;
    QStringList font_families() const override;
    void end_document() override;
    void abort_document() override;

    bool active() const { return painter_.isActive(); }
    const std::vector<Placement>& placements() const { return placements_; }
    int sheets() const { return sheet_ + 1; }
    // The unit of tab(), in points, of the current font.
    qreal column_width() const;
    // The drawing scale (1 when the width fits).
    qreal scale() const { return scale_; }
    // Width of a text in the current font, in points.
    qreal text_width(const QString& text) const;

private:
    qreal line_spacing() const;
    void new_line();
    void draw(const QString& piece);
    void apply_font();
    void fit_width();

    QPagedPaintDevice& device_;
    QPainter painter_;
    QFont font_;
    int points_ = 12;
    bool bold_ = false;
    bool italic_ = false;
    int fit_columns_;
    int fit_points_;
    qreal scale_ = 1.0;
    qreal page_width_ = 0;  // points, after the scale
    qreal page_height_ = 0; // points, after the scale
    qreal x_ = 0;
    qreal y_ = 0;
    qreal line_height_ = 0; // tallest font on the open line so far
    int sheet_ = 0;
    std::vector<Placement> placements_;
    QString pdf_target_;  // the PDF file the document replaces once ended
    QString pdf_drawing_; // where it is drawn until then
};
