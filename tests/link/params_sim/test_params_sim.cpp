// Parameter blocks read through the real TCP link from the controller
// simulator, after the real log-in: the controller's identity (protocol
// version, generation, PID loops) comes from the simulator's seed and decides
// every request. The simulator runs strict, so a request longer than its block
// is refused and the read fails.

#include "link/blockreaders.h"
#include "link/datamap_params.h"
#include "link/decoders_params.h"
#include "link/identity.h"
#include "link/tcplink.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/tasks.h"

namespace {

// The records and decoders are globals, so they are reset on both sides of a test. SetUp starts no
// simulator; each test names its own seed through connect_to, and the identity logged in with then
// decides which fields the reads below may fill.
class ParamsFromSimulator : public SimulatorLinkFixture {
protected:
    void SetUp() override
    {
        // The records are cleared and the decoders installed before connect_to runs, so a value
        // found later can only come from a reply or from the reader itself, not from an earlier
        // test.
        SimulatorLinkFixture::SetUp();
        reset_params_data();
        install_parameter_decoders();
    }
    void TearDown() override
    {
        // The link is taken down before the records are cleared, the reverse of SetUp.
        SimulatorLinkFixture::TearDown();
        reset_params_data();
    }

    // Starts the simulator on the seed and logs in to it.
    void connect_to(const char* seed)
    {
        // The seed is a bare file name under PARAMS_SEEDS, which has to be a string literal for
        // the "/" to be joined to it at compile time.
        log_in(sim.start_file(QStringLiteral(PARAMS_SEEDS "/") + seed, {QStringLiteral("--strict")}));
    }
};

// The fullest case: the PID fields and the network blocks exist here, so each must show its seeded
// number where the next test expects -32000 or an empty address.
TEST_F(ParamsFromSimulator, ThirdGenerationWithPidUnderProtocol_1_5_3)
{
    connect_to("m3_pid_1_5_3.txt");
    // These checks are fatal because the expectations below hold for this identity only.
    ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.3");
    ASSERT_TRUE(scheda_connessa.PID_SUPPORTED);

    EXPECT_TRUE(finish(GET_config_Impostazioni()));
    EXPECT_EQ(config_Impostazioni.ricetta, 2);
    EXPECT_EQ(config_Impostazioni.A3_Pompa_ricircolo, 55);
    EXPECT_EQ(config_Impostazioni.Password_RW, 0x1234);
    EXPECT_EQ(config_Impostazioni.Preset_4, 76);

    EXPECT_TRUE(finish(GET_config_Sonde()));
    // Registers are 16 bits wide, so a negative setting travels as two's complement: -20 is 0xFFEC
    // on the wire and must come back signed.
    EXPECT_EQ(config_Sonde.PR04_Set_press, -20);
    EXPECT_EQ(config_Sonde.PR51_VAmax, 100);
    EXPECT_EQ(config_Sonde.Kp, 150);
    EXPECT_EQ(config_Sonde.Limite_OUT_max, 90);
    EXPECT_EQ(config_Sonde.PR80_Probe_type, 1);
    EXPECT_EQ(config_Sonde.PI80_Probe_type, 2);

    EXPECT_TRUE(finish(GET_parametri_funzionali()));
    EXPECT_EQ(parametri_funzionali.PT1_modo_portello, 0);
    EXPECT_EQ(parametri_funzionali.P10_PLC_PID_mode, 1);
    EXPECT_EQ(parametri_funzionali.P15_Min_Secondaria, 15);
    EXPECT_EQ(parametri_funzionali.PC2_MinSPD_coclee, 40);

    EXPECT_TRUE(finish(GET_config_Ingressi()));
    // One reader serves both generations and fills the record of the connected one; the other must
    // still equal a default-constructed record.
    EXPECT_EQ(config_Ingressi_M3.M3_Analog1, 11);
    EXPECT_EQ(config_Ingressi_M3.M3_Offset_TC3, -3);
    EXPECT_EQ(config_Ingressi_M2, T_config_Ingressi_M2{});

    EXPECT_TRUE(finish(GET_config_TK_offset()));
    EXPECT_EQ(config_TK_offset, (T_config_TK_offset{-2, 0, 3}));

    EXPECT_TRUE(finish(GET_config_LAN_config()));
    EXPECT_EQ(config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{192, 168, 1, 50}));
    EXPECT_EQ(config_LAN_config.IP_NETMASK, (T_indirizzo_IP{255, 255, 255, 0}));
    EXPECT_EQ(config_LAN_config.IP_GATEWAY, (T_indirizzo_IP{192, 168, 1, 1}));

    EXPECT_TRUE(finish(GET_config_server()));
    EXPECT_EQ(config_server.IP_SQL_SRV, (T_indirizzo_IP{10, 20, 30, 40}));
    EXPECT_EQ(config_server.IP_NTP_SRV, (T_indirizzo_IP{193, 204, 114, 232}));
    EXPECT_EQ(config_server.PORT_SQL_UDP, 6000);
    EXPECT_EQ(config_server.TIME_ZONE, 1);
    // The two SQL addresses differ only in their last number, 40 against 41, so a mix-up of the
    // two would show.
    EXPECT_EQ(config_server.IP_SQL_SRV2, (T_indirizzo_IP{10, 20, 30, 41}));

    EXPECT_TRUE(finish(GET_config_Solare()));
    EXPECT_EQ(config_Solare.Temp_EM, 90);
    EXPECT_EQ(config_Solare.DTF_POMPA3, 2);

    // Not seeded: refused, and the record stays as it was.
    EXPECT_FALSE(finish(GET_config_temperature()));
    EXPECT_EQ(config_temperature, T_config_temperature{});
    // A refused block fails its own read only; the connection must outlive it.
    EXPECT_TRUE(connesso_TCP);
}

// The reduced case: every read still has to succeed, with -32000 standing for no data in the
// fields this controller lacks. Since the strict simulator refuses an overlong request, success
// also shows that the request was cut to the shorter block.
TEST_F(ParamsFromSimulator, SecondGenerationWithoutPidUnderProtocol_1_5_2)
{
    connect_to("m2_1_5_2.txt");
    ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.2");
    ASSERT_FALSE(scheda_connessa.PID_SUPPORTED);
    // The board type is checked as well, because the input block below is expected in the M2
    // record.
    ASSERT_EQ(scheda_connessa.tipo_scheda, 14);

    EXPECT_TRUE(finish(GET_config_Impostazioni()));
    EXPECT_EQ(config_Impostazioni.TH_caldaia, 70);
    EXPECT_EQ(config_Impostazioni.A3_Pompa_ricircolo, 50);
    // The same read delivered 70 and 50 above, so -32000 here marks fields missing from the block,
    // not a failed read.
    EXPECT_EQ(config_Impostazioni.Password_RW, -32000);
    EXPECT_EQ(config_Impostazioni.Preset_1, -32000);

    EXPECT_TRUE(finish(GET_config_Sonde()));
    EXPECT_EQ(config_Sonde.L01_Set_o2, 80);
    // A seeded 90 next to the missing PID fields shows that leaving those out does not disturb the
    // ordinary probe settings.
    EXPECT_EQ(config_Sonde.PR51_VAmax, 90);
    EXPECT_EQ(config_Sonde.Kp, -32000); // no PID loops
    EXPECT_EQ(config_Sonde.PR80_Probe_type, -32000);
    EXPECT_EQ(config_Sonde.PR81_Offset_sensore_0pa, -32000);
    EXPECT_EQ(config_Sonde.PI30_Press_min, -32000);
    EXPECT_EQ(config_Sonde.PI80_Probe_type, -32000);

    EXPECT_TRUE(finish(GET_parametri_funzionali()));
    EXPECT_EQ(parametri_funzionali.GR1_save_grafici, 10);
    EXPECT_EQ(parametri_funzionali.P10_PLC_PID_mode, -32000); // no PID loops
    EXPECT_EQ(parametri_funzionali.CM1_CLOCK_mantenimento, -32000);
    EXPECT_EQ(parametri_funzionali.PC1_modo_coclee, -32000);
    EXPECT_EQ(parametri_funzionali.PC2_MinSPD_coclee, -32000);

    EXPECT_TRUE(finish(GET_config_Ingressi()));
    // The mirror of the third-generation test: now the M2 record is filled and the M3 one stays
    // untouched.
    EXPECT_EQ(config_Ingressi_M2.M2_Input1, 1);
    EXPECT_EQ(config_Ingressi_M2.M2_Offset_TC1, -1);
    EXPECT_EQ(config_Ingressi_M2.M2_Offset_TC2, -2);
    EXPECT_EQ(config_Ingressi_M3, T_config_Ingressi_M3{});

    EXPECT_TRUE(finish(GET_config_Solare()));
    EXPECT_EQ(config_Solare.Modo_reintegro, 2);
    // The solar block is shorter here too: DTF_POMPA3, which held 2 in the other test, has no
    // data.
    EXPECT_EQ(config_Solare.DTO_POMPA2, -32000);
    EXPECT_EQ(config_Solare.DTF_POMPA3, -32000);

    EXPECT_TRUE(finish(GET_config_ausiliari()));
    EXPECT_EQ(config_ausiliari.P62_Pulizia_notturna, 1);
    EXPECT_EQ(config_ausiliari.P63_Lav_ceneri, -32000);
    EXPECT_EQ(config_ausiliari.P66_Pau_ceneri, -32000);

    // Blocks protocol 1.5.2 lacks: success without a request (the
    // simulator is strict), every number no data, every address 0.0.0.0.
    EXPECT_TRUE(finish(GET_config_TK_offset()));
    EXPECT_TRUE(finish(GET_config_RT_offset()));
    EXPECT_TRUE(finish(GET_config_LAN_config()));
    EXPECT_TRUE(finish(GET_config_server()));
    EXPECT_EQ(config_TK_offset, (T_config_TK_offset{-32000, -32000, -32000}));
    EXPECT_EQ(config_RT_offset, (T_config_RT_offset{-32000, -32000, -32000, -32000}));
    const T_indirizzo_IP none{};
    EXPECT_EQ(config_LAN_config, (T_config_LAN_config{none, none, none, none, -32000, -32000, -32000, -32000}));
    // In this record one address comes after the four numbers, hence the last none.
    EXPECT_EQ(config_server, (T_config_server{none, none, -32000, -32000, -32000, -32000, none}));
    EXPECT_TRUE(connesso_TCP);
}

} // namespace
