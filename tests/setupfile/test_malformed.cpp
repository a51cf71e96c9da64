// Malformed setup files (the folder "malformed"): each loads without harm
// and is refused, or reads its defaults.

#include "tests/setupfile/setupfixture.h"

#include "setupfile/header.h"
#include "setupfile/paramsections.h"

#include <QFile>

#include <functional>

namespace {

using MalformedSetup = SetupFixture;

struct MalformedCase {
    const char* file;
    bool loads; // at least one line stored
    qint16 header;
    // Left empty in the rows with nothing more to check. Calling an empty std::function throws,
    // hence the test before the call.
    std::function<void()> check;
};

TEST_F(MalformedSetup, EachFileFailsOrDefaultsCleanly)
{
    const MalformedCase cases[] = {
        {"does_not_exist.txt", false, 0, {}},
        {"empty.txt", false, 0, {}},
        {"binary.bin", true, 0, {}},
        {"no_sections.txt", true, 0, {}},
        {"broken_lines.txt", true, 0, {}},
        {"header_only.txt", true, -1,
         [] {
             // All eleven codes are read from a file without parameter sections: plain fields must
             // end as "no data", while the IP address, which has no such value, ends as 0.0.0.0.
             for (qint16 code = 1; code <= 11; ++code)
                 IMPORT_parametri(code);
             EXPECT_EQ(file_config_Impostazioni.Pompa1, kNoData);
             EXPECT_EQ(file_config_Impostazioni.Language, kNoData);
             EXPECT_EQ(file_config_Ingressi_M2.M2_Input1, kNoData);
             EXPECT_EQ(file_config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{0, 0, 0, 0}));
             EXPECT_EQ(file_header_parm.MAX_VALV_MISCEL, 0);
         }},
        {"non_numeric.txt", true, -1,
         [] {
             // Text that is no number reads as 0, not as "no data", so the counts do not refuse
             // the header.
             EXPECT_EQ(file_header_parm.MAX_RICETTE, 0);
             EXPECT_EQ(file_header_parm.MAX_RTC_PROG, 0);
             EXPECT_EQ(file_RICETTE_PRESENTI, "");
             IMPORT_parametri(1);
             EXPECT_EQ(file_config_Impostazioni.ricetta, 0);
             EXPECT_EQ(file_config_Impostazioni.Pompa1, 0);
             EXPECT_EQ(file_config_Impostazioni.TH_caldaia, 0);
             EXPECT_EQ(file_config_Impostazioni.Language, 7) << "a number where a name stands";
         }},
        {"beyond_16_bits.txt", true, 0,
         [] {
             // Numbers that do not fit 16 bits become "no data" instead of wrapping round, and a
             // count in that state refuses the header. 32767, the largest that fits, is kept
             // below.
             EXPECT_EQ(file_header_parm.MAX_VALV_MISCEL, kNoData);
             EXPECT_EQ(file_header_parm.MAX_RTC_PROG, kNoData);
             IMPORT_parametri(1);
             EXPECT_EQ(file_config_Impostazioni.Pompa1, kNoData);
             EXPECT_EQ(file_config_Impostazioni.TH_caldaia, kNoData);
             EXPECT_EQ(file_config_Impostazioni.Preset_1, 32767);
         }},
        {"lf_only.txt", true, -1,
         [] {
             EXPECT_EQ(file_header_parm.HW_REW, 15);
             IMPORT_parametri(1);
             EXPECT_EQ(file_config_Impostazioni.Pompa1, 5);
         }},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.file);
        reset_all();
        const QString source = QStringLiteral(SETUPFILE_TEST_DATA "/malformed/") + QString::fromLatin1(c.file);
        QFile in(source);
        QByteArray bytes;
        if (in.open(QIODevice::ReadOnly)) {
            bytes = in.readAll();
            // The maker and model names come from the tables built in SetUp(), so the data files
            // hold only placeholders.
            bytes.replace("@MAKER@", nome_costruttore(1).toLatin1()).replace("@MODEL@", nome_modello(1, 1).toLatin1());
        }
        const QString path = data_path(QString::fromLatin1(c.file));
        // Keeps an empty file apart from an absent one: empty.txt opens and is written with no
        // bytes, does_not_exist.txt does not open and is not created. The bytes bypass
        // load_text(), so line ends reach the loader unchanged.
        if (!bytes.isEmpty() || in.isOpen())
            write_file(path, bytes);
        EXPECT_EQ(load_setup_file(path) > 0, c.loads);
        EXPECT_EQ(IMPORT_header_parm(), c.header);
        if (c.check)
            c.check();
    }
}

} // namespace
