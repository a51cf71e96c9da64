#pragma once
// The import of a setup file into the imported copies: what the import
// dialog ticks and lists, the order in which sections are read, and the
// refusals. No window: the dialog hands over its choices and shows the
// outcome.

#include <QString>

#include <array>

struct SceltaImport {
    QString nome_file;
    std::array<bool, 8> pargen{true, true, true, true, true, true, true, true};
    std::array<bool, 9> ricette_opz{true, true, true, true, true, true, true, true, true};
    bool zentacontrol = true;
    QString orologio;
    QString ricette;
    QString valvole;
    bool compatto = false; // read as the compact controller
};

struct EsitoImport {
    bool riuscito = false;
    int messaggio = -1; // row of the message table shown, -1 none
    // The lists as they stand after the import (empty ones filled from the
    // file's header by a full-size import, kept to the entries it holds),
    // and which of them the header filled (clock, recipes, valves).
    QString orologio;
    QString ricette;
    QString valvole;
    std::array<bool, 3> liste_dal_file{};
    // What each list took, one line each (recipes, clock events, valves):
    // the numbers read, and whether the file's header or the user gave the
    // list; empty for a compact import.
    QString liste;
    // The recipe, clock-event and valve numbers listed that were skipped,
    // said one line each: those the file does not hold, and those it holds
    // past the last the import takes; empty when none.
    QString avviso;
};

// The text of a successful import.
QString testo_import_riuscito();

// The three counts of the imported header back to 0, and no part counted as
// read (a file read whose header is refused).
void azzera_conteggi_import();

// Runs the whole import: the refusals (message 3 for no name, 2 for an
// unreadable file or a refused header; the message is shown through the
// notifier); a refusal before a file was read changes nothing of the last
// import. Once a file was read: file_setup_nome emptied, file_setup_caricato
// 0, the sections read in order, then the flag -1 and the file name kept.
// Every import whose header is accepted first empties every imported copy and
// the record of the parts read (file_parti_importate); it then notes each part
// it reads that the file holds: a parameter code, each recipe part, and each
// listed recipe, clock event and valve that the file holds, up to the last
// number the import takes (the controller's five recipes and 31 clock events,
// the eleven valves of the imported copy). The header's lists become the
// entries read; the numbers skipped are said in avviso, those the file lacks
// apart from those past the last.
EsitoImport esegui_import(const SceltaImport& scelta);
