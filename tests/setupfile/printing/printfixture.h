#pragma once
// What the printing tests share: the setup-file fixture (name tables, locale,
// records reset) with the vocabulary's Italian texts and an empty language
// folder to put label files in, and one fixed setup held by the controller's
// records and, identically, by the imported copies.

#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "setupfile/lineprinter.h"
#include "setupfile/printpages.h"
#include "tests/setupfile/setupfixture.h"

class PrintFixture : public SetupFixture {
protected:
    void SetUp() override;

    // A label file of the language folder ("<name>.ITA"), written as given.
    void write_labels(const QString& name, const QByteArray& text) const;
    // The text of a golden transcript; QUARVEL_UPDATE_GOLDEN=1 writes it instead.
    static void expect_golden(const QString& transcript, const QString& name);
};

// The fixed setup: the third-generation controller of the setup-file tests; records with values inside and
// beyond their lists, an error code and "no data".
void fill_fixed_setup();
// The same values in the imported copies and the imported header.
void copy_fixed_setup_to_file();

// Every page of the printout from the controller's records or from the
// imported copies: board, network, settings, temperature, clock events 1, 2
// and 3, valves 1 and 3.
void print_every_page(LinePrinter& printer, bool from_file, const QString& variant);

// The parameter pages' records and recipes 1 and 3 of every recipe array:
// distinct values with "no data" and negatives among them, named values
// within their lists, and the values the pages' quirks are seen with (L01 and P50 "no data", PI80, PR80 and the fuel
// 0, a fan-PID gain of 150, P41 -20, P61 and recipe 3's fuel beyond their lists).
void fill_fixed_parameters();
// The same values in the imported copies.
void copy_fixed_parameters_to_file();

// The auxiliary, functional, probe, solar and climate pages, then the
// tables 20 to 27 of recipes 1 and 3.
void print_parameter_pages(LinePrinter& printer, bool from_file, const QString& variant);
