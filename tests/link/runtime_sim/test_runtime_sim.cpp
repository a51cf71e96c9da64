// The runtime and status blocks read from the controller simulator through
// the real TCP link after a real log-in: one third-generation controller on
// protocol 1.5.3 with PID loops, one second-generation controller on 1.5.2
// without them, answering only the registers it was seeded with.

#include "link/blockreaders.h"
#include "link/datamap_runtime.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "core/vocabulary.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/tasks.h"

namespace {

class RuntimeOverSimulator : public SimulatorLinkFixture {
protected:
    void SetUp() override {
        SimulatorLinkFixture::SetUp();
        reset_runtime_data();
        STR_signals.clear();
        install_runtime_decoders();
    }
    void TearDown() override {
        SimulatorLinkFixture::TearDown();
        reset_runtime_data();
        STR_signals.clear();
    }

    // Starts the simulator with a seed of this folder and logs in to it.
    void connect_to(const char* seed, const QStringList& arguments = {}) {
        log_in(sim.start_file(QStringLiteral(RUNTIME_SEEDS "/") + seed, arguments));
    }
};

TEST_F(RuntimeOverSimulator, ThirdGenerationOnProtocol153) {
    connect_to("seed_m3_1_5_3.txt");
    ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.3");
    ASSERT_EQ(scheda_connessa.tipo_scheda, 15);

    for (Task<bool> (*reader)() :
         {GET_Stato_Runtime, GET_Stato_Runtime2, GET_exception_status, GET_input_status, GET_coils_status,
          GET_PID_ventole, GET_PID_coclee, GET_PID_O2, GET_Mdata_realtime, GET_Par_correnti,
          GET_Stato_Runtime_solare, GET_stato_ADC, GET_stato_DAC, GET_Date_Time})
        EXPECT_TRUE(finish(reader()));

    EXPECT_EQ(Stato_Runtime.Status_ID, 3);
    EXPECT_EQ(Stato_Runtime.Tflame, 620);
    EXPECT_EQ(Stato_Runtime.Chamber_pa, -20);
    EXPECT_EQ(Stato_Runtime.Steam_Press, 15);
    EXPECT_EQ(Stato_Runtime.Signals, 0x00010002);
    EXPECT_EQ(Stato_Runtime2, (T_Stato_Runtime2{60, 50, 45, 40, 15, 55, 30, 20, 41, 36, -32001, 0}));
    EXPECT_EQ(exception_status, 1 << 5);
    EXPECT_EQ(input_status, 1 << 3);
    EXPECT_EQ(coils_status, static_cast<qint32>(0x80000001u));
    EXPECT_EQ(PID_ventole.Stato_PID, 3);
    EXPECT_EQ(PID_ventole.Valore_1, 850);
    EXPECT_EQ(PID_ventole.Fumi_t1, 140);
    EXPECT_EQ(PID_coclee.Uscita, 60);
    EXPECT_EQ(PID_O2.Stato_PID, 0x0401);
    EXPECT_EQ(PID_O2.Uscita, 65);
    EXPECT_EQ(Mdata_realtime.Vent_primaria, 45);
    EXPECT_EQ(Mdata_realtime.Vent_fumi, 55);
    EXPECT_EQ(Mdata_realtime.Perc_C1_C2, 100);
    EXPECT_EQ(Mdata_realtime.Griglia_TL, 5);
    EXPECT_EQ(Mdata_realtime.Vent_terziaria, 30);
    EXPECT_EQ(Mdata_realtime.MD_reg134, -32000);
    EXPECT_EQ(Par_correnti, (T_Par_correnti{12, 5, 30, 100, 15, 0, 0, 0, 720}));
    EXPECT_EQ(Stato_Runtime_solare, (T_Stato_Runtime_solare{2, 65, 48, 55}));
    EXPECT_EQ(stato_ADC[0], 72);
    EXPECT_EQ(stato_ADC[3], 620);
    EXPECT_EQ(stato_ADC[11], -32000);
    EXPECT_EQ(stato_ADC[12], 0);
    EXPECT_EQ(stato_DAC[0], 40);
    EXPECT_EQ(stato_DAC[1], 75);
    EXPECT_EQ(Date_Time, (T_Date_Time{45, 30, 9, 7, 3, 4, 2025, 0}));
}

TEST_F(RuntimeOverSimulator, SecondGenerationOnProtocol152) {
    connect_to("seed_m2_1_5_2.txt", {"--strict"});
    ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.2");
    ASSERT_EQ(scheda_connessa.tipo_scheda, 14);
    ASSERT_FALSE(scheda_connessa.PID_SUPPORTED);
    Mdata_realtime.Vent_terziaria = 7;
    Stato_Runtime2.Umidita = 7;
    stato_ADC[8] = 7;
    stato_DAC[1] = 7;

    // The simulator refuses any register it was not seeded with, so each
    // read that succeeds asked exactly the registers 1.5.2 has.
    for (Task<bool> (*reader)() :
         {GET_Stato_Runtime, GET_Stato_Runtime2, GET_exception_status, GET_input_status, GET_coils_status,
          GET_Mdata_realtime, GET_Par_correnti, GET_stato_ADC, GET_stato_DAC, GET_Date_Time})
        EXPECT_TRUE(finish(reader()));

    EXPECT_EQ(Stato_Runtime.Status_ID, 5);
    EXPECT_EQ(Stato_Runtime.Chamber_pa, -15);
    EXPECT_EQ(Stato_Runtime.Signals, 1);
    EXPECT_EQ(Stato_Runtime2,
              (T_Stato_Runtime2{-32000, -32000, -32000, -32000, 0, 7, 0, 0, -32000, -32000, -32000, -32000}));
    EXPECT_EQ(exception_status, 0);
    EXPECT_EQ(input_status, static_cast<qint32>(0x80000000u));
    EXPECT_EQ(coils_status, 0);
    EXPECT_EQ(Mdata_realtime.Vent_primaria, 35);
    EXPECT_EQ(Mdata_realtime.MD_reg128, 9);
    EXPECT_EQ(Mdata_realtime.Vent_terziaria, 7);
    EXPECT_EQ(Par_correnti, (T_Par_correnti{3, 4, 5, 6, 7, 0, 0, 0, 8}));
    EXPECT_EQ(stato_ADC[0], 1);
    EXPECT_EQ(stato_ADC[7], 8);
    EXPECT_EQ(stato_ADC[8], 7);
    EXPECT_EQ(stato_DAC[0], 40);
    EXPECT_EQ(stato_DAC[1], 7);
    EXPECT_EQ(Date_Time, (T_Date_Time{0, 0, 0, 1, 1, 1, 2024, 0}));

    // No PID loops: nothing is asked. The solar block is not there: the
    // controller refuses it and the record keeps its values.
    const qint32 queries = contatore_query;
    EXPECT_FALSE(finish(GET_PID_ventole()));
    EXPECT_FALSE(finish(GET_PID_coclee()));
    EXPECT_FALSE(finish(GET_PID_O2()));
    EXPECT_EQ(contatore_query, queries);
    EXPECT_EQ(PID_ventole, T_PID_stato{});
    Stato_Runtime_solare.TSolare = 7;
    EXPECT_FALSE(finish(GET_Stato_Runtime_solare()));
    EXPECT_EQ(Stato_Runtime_solare, (T_Stato_Runtime_solare{0, 7, 0, 0}));
    EXPECT_TRUE(connesso_TCP);
}

} // namespace
