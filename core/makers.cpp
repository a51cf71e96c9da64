/*
 * Keeps makers, models and device types in three global tables and translates between codes and
 * names. The tables start empty, so carica_tabelle_costruttori must run before a lookup can find a
 * row. Maker and model codes are row + 1, and the model lists run parallel to the maker table, so
 * the two must change together. Code lookups end in name_of and name lookups in code_of, the model
 * functions first choosing the maker's list. What is not found gives a marker value, not an error.
 */
#include "core/makers.h"

TextTable costruttori_caldaia;
QList<TextTable> modelli_caldaia;
TextTable tipi_dispositivo;

namespace {

// A new maker goes at the end, with its list added in models(): a row inserted earlier would shift
// the later codes away from their model lists. Since 13 and 17 share a name, codice_costruttore
// gives 13 for it and never 17, while nome_costruttore accepts both codes.
TextTable makers()
{
    return {
        QStringLiteral("Stelmar"),          // 1
        QStringLiteral("Termovalle"),       // 2
        QStringLiteral("Fiammalta"),        // 3
        QStringLiteral("Borna"),            // 4
        QStringLiteral("Caldeko"),          // 5
        QStringLiteral("Ardesio Termo"),    // 6
        QStringLiteral("Boscaldo"),         // 7
        QStringLiteral("Kelvaro"),          // 8
        QStringLiteral("Valtermica"),       // 9
        QStringLiteral("Ravenda"),          // 10
        QStringLiteral("Calorvia"),         // 11
        QStringLiteral("Ostrelli"),         // 12
        QStringLiteral("Brunetta Energia"), // 13
        QStringLiteral("Fornisud"),         // 14
        QStringLiteral("Dravo Calor"),      // 15
        QStringLiteral("Ignisco"),          // 16
        QStringLiteral("Brunetta Energia"), // 17, the same maker as 13
        QStringLiteral("Selvatherm"),       // 18
        QStringLiteral("Marvesi"),          // 19
        QStringLiteral("Norcalda"),         // 20
        QStringLiteral("Quercetti Impianti"), // 21
        QStringLiteral("Aldrena"),          // 22
        QStringLiteral("Vampalux"),         // 23
        QStringLiteral("Kelvaro Service"),  // 24
        QStringLiteral("Caldoro"),          // 25
        QStringLiteral("Tessira"),          // 26
    };
}

// Maker 8. Codes 10 to 13, 18 to 21, 26 and 28 repeat earlier models.
TextTable kelvaro_models()
{
    return {
        QStringLiteral("Pelto 15-35"),     // 1
        QStringLiteral("Vetra 30-90"),     // 2
        QStringLiteral("Pelto 40-60"),     // 3
        QStringLiteral("Pelto 80-150"),    // 4
        QStringLiteral("Pelto100 test"),   // 5
        QStringLiteral("Pelto 1300-2000"), // 6
        QStringLiteral("Pelto 200-300"),   // 7
        QStringLiteral("Pelto 400-600"),   // 8
        QStringLiteral("Pelto 700-1000"),  // 9
        QStringLiteral("Pelto 700-1000"),  // 10 = 9
        QStringLiteral("Pelto 80-150"),    // 11 = 4
        QStringLiteral("Pelto 40-60"),     // 12 = 3
        QStringLiteral("Pelto 200-300"),   // 13 = 7
        QStringLiteral("Vetra 130-230"),   // 14
        QStringLiteral("Vetra 300-500"),   // 15
        QStringLiteral("Vetra 650-950"),   // 16
        QStringLiteral("Vetra 1300-2000"), // 17
        QStringLiteral("Vetra 130-230"),   // 18 = 14
        QStringLiteral("Vetra 300-500"),   // 19 = 15
        QStringLiteral("Vetra 650-950"),   // 20 = 16
        QStringLiteral("Vetra 1300-2000"), // 21 = 17
        QStringLiteral("Pelto 700 MK3"),   // 22
        QStringLiteral("Pelto 2100 MK3"),  // 23
        QStringLiteral("Pelto 5200 MK3"),  // 24
        QStringLiteral("Vetra 90-130"),    // 25
        QStringLiteral("Vetra 90-130"),    // 26 = 25
        QStringLiteral("Vetra 2700-4100"), // 27
        QStringLiteral("Vetra 2700-4100"), // 28 = 27
        QStringLiteral("Pelto Vetra 400"), // 29
        QStringLiteral("Pelto 300 MK3"),   // 30
        QStringLiteral("Pelto 1000 MK3"),  // 31
        QStringLiteral("Vetra 5000-7000"), // 32
    };
}

// Maker 13: codes 7 to 10 and 11 to 14 repeat 3 to 6.
TextTable brunetta_models()
{
    const TextTable sizes = {QStringLiteral("BE 25"), QStringLiteral("BE 35"), QStringLiteral("BE 50"),
                             QStringLiteral("BE 70")};
    // 2 + 3 x 4 + 3 rows make 17 codes. "BE 50" is code 5, 9 and 13: nome_modello(13, 9) gives "BE
    // 50", but codice_modello(13, "BE 50") gives 5, the first match.
    return TextTable{QStringLiteral("BE 12"), QStringLiteral("BE 18")} + sizes + sizes + sizes +
           TextTable{QStringLiteral("BE 100"), QStringLiteral("BE 150"), QStringLiteral("BE 200")};
}

QList<TextTable> models()
{
    const TextTable stelmar = {QStringLiteral("Banco prova M2"), QStringLiteral("Banco prova M3"),
                               QStringLiteral("Banco prova ML"), QStringLiteral("Caldaia demo"),
                               QStringLiteral("Generica")};
    // Makers 17, 24 and 25 reuse rows of this table, so a change in it reaches their lists too.
    // Maker 17 takes six rows in its own order: its model 1 is maker 8's model 9, "Pelto
    // 700-1000".
    const TextTable kelvaro = kelvaro_models();
    const TextTable dravo = {QStringLiteral("Dravo 45")};
    const TextTable marvesi = {QStringLiteral("Marvesi M25")};
    // One list per maker, at index code - 1. Indexes 4 and 8 are not assigned below and stay
    // empty, which leaves makers 5 and 9 without models. A maker 27 needs this size raised first,
    // as lists[26] is out of range.
    QList<TextTable> lists(26);
    lists[0] = stelmar;
    lists[1] = {QStringLiteral("TV 25"), QStringLiteral("TV 35"), QStringLiteral("TV 50"), QStringLiteral("TV 80")};
    lists[2] = {QStringLiteral("Alta 20"), QStringLiteral("Alta 30"), QStringLiteral("Alta 45"),
                QStringLiteral("Alta 60"), QStringLiteral("Alta 90"), QStringLiteral("Alta 120")};
    lists[3] = {QStringLiteral("Borna P18"), QStringLiteral("Borna P28"), QStringLiteral("Borna P40"),
                QStringLiteral("Borna C100")};
    lists[5] = {QStringLiteral("Ardesio 150"), QStringLiteral("Ardesio 300"), QStringLiteral("Ardesio 500")};
    lists[6] = {QStringLiteral("Bosco 24"), QStringLiteral("Bosco 34"), QStringLiteral("Bosco 48"),
                QStringLiteral("Bosco 70"), QStringLiteral("Bosco 100")};
    lists[7] = kelvaro;
    lists[9] = {QStringLiteral("Ravenda R40")};
    lists[10] = {QStringLiteral("Calorvia 60")};
    lists[11] = {QStringLiteral("OS 30"), QStringLiteral("OS 50"), QStringLiteral("OS 90")};
    lists[12] = brunetta_models();
    lists[13] = {QStringLiteral("Fornisud 30"), QStringLiteral("Fornisud 60")};
    lists[14] = dravo;
    lists[15] = dravo;
    // Models 9, 4, 3, 7, 1 and 2 of maker 8.
    for (int kelvaro_code : {9, 4, 3, 7, 1, 2})
        lists[16].append(kelvaro.at(kelvaro_code - 1));
    lists[17] = {QStringLiteral("Selva 35")};
    lists[18] = marvesi;
    lists[19] = {QStringLiteral("Norcalda 40")};
    lists[20] = {stelmar.first()};
    lists[21] = marvesi;
    lists[22] = {QStringLiteral("Vampalux 28")};
    // Only the first 23 rows: for makers 24 and 25 model 23 is "Pelto 2100 MK3", while 24, a valid
    // model of maker 8, gives "ID_NOT_FOUND".
    lists[23] = kelvaro.first(23);
    lists[24] = kelvaro.first(23);
    lists[25] = {QStringLiteral("Tessira T30")};
    return lists;
}

TextTable device_types()
{
    // Codes count from 0 here: "Not Present" is 0 and "Vormex M3" is 15. name_of and code_of,
    // which count from 1, would be one off on this table.
    return {
        QStringLiteral("Not Present"),
        QStringLiteral("Stelmar IO-M1"),
        QStringLiteral("Stelmar Zenta M1"),
        QStringLiteral("Stelmar Lambda-M1"),
        QStringLiteral("Stelmar Vormex ML"),
        QStringLiteral("Stelmar Lambda-M4"),
        QStringLiteral("Stelmar IO-M3"),
        QStringLiteral("Stelmar Lambda-M3"),
        QStringLiteral("Stelmar Zenta M3"),
        QStringLiteral("Stelmar Silos M3"),
        QStringLiteral("Stelmar Display ML"),
        QStringLiteral("Stelmar Zenta M4"),
        QStringLiteral("Stelmar ML"),
        QStringLiteral("Stelmar Environment Sensor"),
        QStringLiteral("Vormex M2"),
        QStringLiteral("Vormex M3"),
    };
}

// Row + 1 of the first row equal to the text in upper case, or -32000.
int code_of(const QString& name, const TextTable& table)
{
    // Only case is ignored; spaces and hyphens must match, so "pelto 15-35" finds model 1 of maker
    // 8 and "Pelto 15 - 35" finds nothing.
    const QString wanted = name.toUpper();
    for (qsizetype row = 0; row < table.size(); ++row) {
        if (table.at(row).toUpper() == wanted)
            return static_cast<int>(row) + 1;
    }
    return kNoData;
}

// Row code - 1 of the table, or "ID_NOT_FOUND".
QString name_of(int code, const TextTable& table)
{
    // The range test has to come before at(), which must not get an index outside the table. Code
    // 0, negative codes and an empty table all end in the marker.
    return code >= 1 && code <= table.size() ? table.at(code - 1) : kIdNotFound;
}

} // namespace

void carica_tabelle_costruttori()
{
    // Each table is replaced whole, so a second call restores the built-in rows instead of adding
    // to them.
    costruttori_caldaia = makers();
    modelli_caldaia = models();
    tipi_dispositivo = device_types();
}

QString nome_costruttore(int maker)
{
    return name_of(maker, costruttori_caldaia);
}

QString nome_modello(int maker, int model)
{
    if (maker < 1 || maker > modelli_caldaia.size())
        return kIdNotFound;
    return name_of(model, modelli_caldaia.at(maker - 1));
}

int codice_costruttore(const QString& name)
{
    return code_of(name, costruttori_caldaia);
}

int codice_modello(int maker, const QString& name)
{
    // The -32000 that codice_costruttore gives for an unknown name can be passed in as maker: it
    // fails this test and comes out as -32000 again.
    if (maker < 1 || maker > modelli_caldaia.size())
        return kNoData;
    return code_of(name, modelli_caldaia.at(maker - 1));
}
