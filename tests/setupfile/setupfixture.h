#pragma once
// What the setup-file tests share: the value-name and maker tables built,
// every shared record the setup file touches reset around each test, the
// locale pinned, and a data map whose fields all hold distinct values.

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/valuedisplay.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/setupbuffer.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QMap>
#include <QLocale>

#include <array>
#include <bit>

// A record of 16-bit fields as its words, and back.
template <class R> using Words = std::array<qint16, sizeof(R) / sizeof(qint16)>;
template <class R> Words<R> words_of(const R& r) { return std::bit_cast<Words<R>>(r); }

// Every field distinct: base + k, every sixth negative, every tenth from the
// eighth on "no data".
template <class R> void fill_distinct(R& r, int base)
{
    Words<R> w{};
    for (std::size_t k = 0; k < w.size(); ++k) {
        int v = base + static_cast<int>(k);
        if (k % 6 == 5)
            v = -v;
        if (k % 10 == 7)
            v = kNoData;
        w[k] = static_cast<qint16>(v);
    }
    r = std::bit_cast<R>(w);
}

// Every field the same value.
template <class R> void fill_same(R& r, qint16 value)
{
    Words<R> w{};
    w.fill(value);
    r = std::bit_cast<R>(w);
}

class SetupFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        init_enum_names();
        carica_tabelle_costruttori();
        reset_all();
    }
    void TearDown() override
    {
        reset_all();
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }

    static void reset_all()
    {
        reset_identity_state();
        reset_params_data();
        reset_arrays_data();
        parametri_ML = file_parametri_ML = {};
        reset_imported_header();
        reset_righe_setup();
        file_setup_caricato = false;
    }

    QString setup_path() const { return data_path(QStringLiteral("setup.txt")); }

    QByteArray read_setup() const
    {
        QFile f(setup_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes a hand-made file (LF line ends become CR LF unless told) and loads it.
    int load_text(const QByteArray& text, bool crlf = true)
    {
        QByteArray bytes = text;
        if (crlf)
            bytes.replace("\n", "\r\n");
        write_file(setup_path(), bytes);
        return load_setup_file(setup_path());
    }

private:
    QLocale saved_locale_;
};

// Live data map of a controller: every parameter field distinct, name fields
// mostly inside their tables, some beyond them and some "no data".
void fill_data_map();

// Every record of the controller's recipe arrays distinct per part and per
// recipe; recipe n burns fuel n.
void fill_recipes();

// The imported copies all at a sentinel value, and the check that a record
// still holds it.
constexpr qint16 kSentinel = 4321;
inline const T_indirizzo_IP kSentinelAddress{9, 9, 9, 9};
void fill_file_copies_with_sentinel();

// Identities of the exporting controllers used by the tests.
void connect_m3_153_pid();
void connect_m2_152_no_pid();
void connect_other_type();
void connect_compact();

// The sections of a setup file by name: each from its "[name]" line up to the
// next section line, ending in one blank line however many followed it (the
// golden copies were written code by code, and a code without a section, 8
// of the full-size controller and 7 of the compact one, left a lone blank
// line after the section before it; the export writes neither code).
// A name seen twice maps to an empty text so it cannot pass for the golden's
// one section.
QMap<QByteArray, QByteArray> sections_of(const QByteArray& text);
