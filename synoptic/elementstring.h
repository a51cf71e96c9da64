#pragma once
// The element string of the synoptic layout: the place, size, colours, kind,
// alignment and visibility of one label or value box, nine fields joined by
// ";" ("120;450;975;255;&h0;&hFFFFFF;0;2;1"). Places and sizes are twips;
// colours are raw 32-bit colour values, red in the lowest byte, a value with
// the top bit set naming a system colour by its lowest byte.

#include "datawindow/entryvalue.h" // leading_value: the number a text begins with

#include <QString>
#include <QtGlobal>

#include <optional>

// What a layout element is: a caption label (its kind field is the back
// style), a value box (its kind field is the appearance), or neither.
enum class ElementKind { Other, Label, Box };

// The last element string parsed successfully.
struct ParsedElement {
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
    qint32 forecolor = 0;
    qint32 backcolor = 0;
    qint32 backstyle = 0;
    qint16 alignment = 0;
    qint16 appearance = 0;
    bool visible = false;

    bool operator==(const ParsedElement&) const = default;
};

// The outcome of a parse: Ok (every field stored), NotElement (fewer than
// nine fields, or the element is neither a label nor a box: nothing stored),
// Error (a field broke its rule, or more than eleven fields; the fields
// before it are stored).
struct ScanResult {
    enum class Status { Ok, NotElement, Error };
    Status status = Status::NotElement;
    QString error; // what broke, for the error path's message
    bool ok() const { return status == Status::Ok; }
};

// Parses text for an element of the given kind into parsed. On NotElement
// parsed is untouched; on Error the fields before the faulty one are stored.
ScanResult scan_element_string(const QString& text, ElementKind kind, ParsedElement& parsed);

// The element string of the given properties. kind_field is the back style of
// a label or the appearance of a box; visible is written as given (0 or 1).
struct ElementProps {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    qint32 forecolor = 0;
    qint32 backcolor = 0;
    qint32 kind_field = 0;
    qint16 alignment = 0;

    bool operator==(const ElementProps&) const = default;
};
QString build_element_string(const ElementProps& props, int visible);

// A colour as the file writes it: "&h" and upper-case hexadecimal digits
// without leading zeros ("&h0", "&hFFFFFF", "&h8000000F").
QString colour_text(qint32 colour);
// The panel's form of a colour: "&H" and the same digits.
QString panel_colour_text(qint32 colour);
// A colour read from "&h"/"&H" and hexadecimal digits, or a decimal integer,
// as a signed 32-bit value; nothing for any other text or a value beyond 32 bits.
std::optional<qint32> colour_value(const QString& text);

// A typed place or size, judged whole as the data windows' boxes are: the
// number the text holds ("." or the display's decimal separator its point,
// blanks around it); nothing for a text that is not a number (empty, a word,
// or anything after the number: "12abc", "1e4", "0x10").
std::optional<double> typed_number(const QString& text);
// A whole field read as a number; nothing when it is not one.
std::optional<double> number_value(const QString& text);
// A number as the file writes it: whole twips, plain decimal.
QString whole_text(double value);
// A place or size as the property panel and the status bar show it: plain decimal.
QString plain_number(double value);
