// The export of a known controller against the setup file's golden copy: the
// simulator serves the golden data map register by register, the export
// window reads it through the real link and decoders, and every section of
// the golden copy must stand in the written file byte for byte (the export
// writes its sections in its own order, so they are compared by name).

#include "tests/setupfile/setupfixture.h"
#include "tests/setupfile/windows/exportsimfixture.h"

namespace {

// Every parameter block a full-size export writes.
struct ParameterBlocks {
    T_config_Impostazioni impostazioni;
    T_config_temperature temperature;
    T_config_ausiliari ausiliari;
    T_config_Sonde sonde;
    T_parametri_funzionali funzionali;
    T_config_Ingressi_M3 ingressi;
    T_config_Uscite uscite;
    T_config_TK_offset tk_offset;
    T_config_RT_offset rt_offset;
    T_config_Solare solare;
    T_RS485_Zentacontrol zentacontrol;
    T_config_LAN_config lan;
    T_config_server server;
    bool operator==(const ParameterBlocks&) const = default;
};

ParameterBlocks blocks_now()
{
    return {config_Impostazioni, config_temperature, config_ausiliari, config_Sonde,     parametri_funzionali,
            config_Ingressi_M3,  config_Uscite,      config_TK_offset, config_RT_offset, config_Solare,
            RS485_Zentacontrol,  config_LAN_config,  config_server};
}

class ExportGolden : public ExportWindowSim {
protected:
    void SetUp() override
    {
        ExportWindowSim::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
    }
    void TearDown() override
    {
        QLocale::setDefault(saved_locale_);
        ExportWindowSim::TearDown();
    }

private:
    QLocale saved_locale_;
};

TEST_F(ExportGolden, KnownControllerGivesTheGoldenSections)
{
    // The golden data map, kept aside; the link must read it all again.
    fill_data_map();
    const ParameterBlocks golden_map = blocks_now();
    reset_params_data();
    reset_arrays_data();
    parametri_ML = {};

    connect_sim_file(QStringLiteral(SETUP_SEEDS "/setup_golden_m3.txt"));
    ExportRicetteWindow& w = window();
    w.Export_file_Click();

    ASSERT_EQ(files().size(), 1) << analysis().toStdString();
    EXPECT_EQ(files().first(), QStringLiteral("Stelmar_Banco prova M2_#00A1B2C3D4E5_2025_3_7_9_5_0.txt"));
    // Written; the controller's clock events past the 25th are said after.
    EXPECT_TRUE(analysis().contains(QStringLiteral("\nwrite OK"))) << analysis().toStdString();

    EXPECT_TRUE(blocks_now() == golden_map) << "the link read the golden data map";

    const QByteArray text = read(QDir(out()).filePath(files().first()));
    const QMap<QByteArray, QByteArray> written = sections_of(text);
    const QMap<QByteArray, QByteArray> golden =
        sections_of(read(QStringLiteral(SETUPFILE_TEST_DATA "/golden/m3_153_pid.txt")));
    ASSERT_EQ(golden.size(), 12);
    for (auto it = golden.cbegin(); it != golden.cend(); ++it)
        EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(text.startsWith("[GLOBAL]\r\n")) << "the header comes first";

    // The recipes, clock events and valves the golden copy has no sections
    // for: what the writers make of what the link read.
    const QMap<QByteArray, QByteArray> expected = sections_of(expected_file(window_choice(w)));
    EXPECT_EQ(written.keys(), expected.keys());
    EXPECT_EQ(text, expected_file(window_choice(w)));
}

} // namespace
