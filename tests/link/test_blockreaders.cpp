/*
 * Runs the table of block readers against stub decoders and checks which decoder a reader picks
 * for a protocol version, what it returns and what it reports when it refuses. The fixture fills
 * the shared block_decoders table with coroutines that append their name to decoders_run, so
 * dispatch is visible without a controller. expected() states the rule for each reader shape and
 * the first test compares the whole table with it. The version is read from the global
 * scheda_connessa, so a test sets it before it starts a reader.
 */
#include "link/blockreaders.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "core/messages.h"
#include "tests/support/testsupport.h"
#include "tests/support/tasks.h"

#include <algorithm>

namespace {

// Every decoder slot filled with one that notes its name and succeeds.
class BlockReaders : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        reset_identity_state();
        reset_tcp_link_state();
        STR_quarvel_trap_error = messaggi_predefiniti();
        for (const BlockReaderInfo& info : block_readers()) {
            const QString name = QString::fromLatin1(info.name);
            // The slot is the entry's distance from the start of the table, so the third entry
            // fills slot 2. This needs info to be a reference into the table; a copy would give a
            // meaningless distance.
            BlockDecoders& d = block_decoders[static_cast<std::size_t>(&info - block_readers().data())];
            // name is captured by value because it ends with this loop pass. The coroutine reads
            // its captures from the lambda stored in the slot, so the slot must stay filled until
            // the decoder has finished.
            d.decoder_1_5_3 = [this, name]() -> Task<bool> { co_return ran(name + "_1_5_3"); };
            d.decoder_1_5_2 = [this, name]() -> Task<bool> { co_return ran(name + "_1_5_2"); };
            d.decoding = [this, name]() -> Task<bool> { co_return ran(name); };
        }
    }
    void TearDown() override
    {
        // The stored lambdas hold this fixture's address, so the global table is emptied before
        // the fixture is destroyed.
        block_decoders = {};
        STR_quarvel_trap_error.clear();
        reset_identity_state();
        reset_tcp_link_state();
        ServicesFixture::TearDown();
    }
    bool ran(const QString& decoder)
    {
        // Noted before the result is returned, so a decoder set to fail is listed too.
        decoders_run.append(decoder);
        return decoder_result;
    }
    QStringList decoders_run;
    bool decoder_result = true;
};

// What a reader of each shape does under one version: the decoder it runs
// ("" for none), its result, and whether it refuses the version.
struct Outcome {
    const char* decoder_suffix; // appended to the reader's name; nullptr: none runs
    bool result;
    bool refused;
};

// Versions are compared as exact text: "1.5.2 " with its trailing blank matches neither flag and
// ends as refused, like "1.5.4" or an empty version.
Outcome expected(ReaderShape shape, const QString& version)
{
    const bool v153 = version == "1.5.3";
    const bool v152 = version == "1.5.2";
    const Outcome refused{nullptr, false, true};
    switch (shape) {
    case ReaderShape::two_decoders:
        return v153 ? Outcome{"_1_5_3", true, false} : v152 ? Outcome{"_1_5_2", true, false} : refused;
    case ReaderShape::one_decoding:
        return v153 || v152 ? Outcome{"", true, false} : refused;
    case ReaderShape::only_1_5_3_message:
        return v153 ? Outcome{"_1_5_3", true, false} : refused;
    case ReaderShape::only_1_5_3_true:
        // Under 1.5.2 this shape reports success although no decoder runs.
        return v153 ? Outcome{"_1_5_3", true, false} : v152 ? Outcome{nullptr, true, false} : refused;
    case ReaderShape::only_1_5_3_clear_buffer:
        // 1.5.2 asks nothing; its decoder only marks the record as no data.
        return v153 ? Outcome{"_1_5_3", true, false} : v152 ? Outcome{"_1_5_2", true, false} : refused;
    }
    return refused;
}

TEST_F(BlockReaders, EveryReaderDispatchesByItsShape)
{
    // Stops before the loop below if the table size has changed, since that loop indexes the table
    // up to kBlockReaderCount.
    ASSERT_EQ(block_readers().size(), 35u);
    for (const char* version : {"1.5.3", "1.5.2", "1.5.4", "1.5.2 ", ""}) {
        scheda_connessa.Modbus_protocol_ver = QString::fromLatin1(version);
        for (int i = 0; i < kBlockReaderCount; ++i) {
            const BlockReaderInfo& info = block_readers()[static_cast<std::size_t>(i)];
            const QString name = QString::fromLatin1(info.name);
            const Outcome want = expected(info.shape, scheda_connessa.Modbus_protocol_ver);
            decoders_run.clear();
            notes.messages.clear();
            // A non-zero pattern, so that a reader clearing the buffer can be told from one
            // leaving it alone.
            buffer_modbus.fill(0x5A);
            const bool got = finish(run_block_reader(static_cast<BlockReader>(i)));
            SCOPED_TRACE(name.toStdString() + " under '" + version + "'");
            EXPECT_EQ(got, want.result);
            // An empty suffix is still a non-null pointer and expects the bare reader name; only
            // nullptr expects an empty list.
            EXPECT_EQ(decoders_run,
                      want.decoder_suffix ? QStringList{name + want.decoder_suffix} : QStringList{});
            if (want.refused) {
                EXPECT_EQ(notes.messages, QStringList{"ERRORE:Funzione scan MODBUS non associata\r\n " + name +
                                                      "() " + QString::fromLatin1(version)});
                EXPECT_EQ(log_texts().last(),
                          name + "() protocol not implemented: " + QString::fromLatin1(version));
            } else {
                EXPECT_TRUE(notes.messages.isEmpty());
            }
            const bool cleared = info.shape == ReaderShape::only_1_5_3_clear_buffer && QString(version) == "1.5.2";
            EXPECT_EQ(buffer_modbus[0], cleared ? 0 : 0x5A);
            EXPECT_EQ(buffer_modbus[299], cleared ? 0 : 0x5A);
        }
    }
}

TEST_F(BlockReaders, NamedReadersReachTheirOwnBlock)
{
    scheda_connessa.Modbus_protocol_ver = "1.5.2";
    EXPECT_TRUE(finish(GET_Stato_Runtime()));
    EXPECT_TRUE(finish(GET_Ricette()));
    EXPECT_TRUE(finish(GET_RS485_MB_IO()));
    EXPECT_TRUE(finish(GET_RS485_MB_IO_LOW_ERR()));
    // Four readers succeeded but three decoders ran: GET_RS485_MB_IO_LOW_ERR() answers true under
    // 1.5.2 without one.
    EXPECT_EQ(decoders_run, (QStringList{"GET_Stato_Runtime_1_5_2", "GET_Ricette", "GET_RS485_MB_IO_1_5_2"}));

    buffer_modbus.fill(0x11);
    EXPECT_TRUE(finish(GET_config_LAN_config()));
    EXPECT_TRUE(std::all_of(buffer_modbus.begin(), buffer_modbus.begin() + 300, [](quint8 b) { return b == 0; }));
    EXPECT_EQ(decoders_run.last(), "GET_config_LAN_config_1_5_2");

    EXPECT_FALSE(finish(GET_Meterbus_device()));
    EXPECT_EQ(notes.messages,
              QStringList{"ERRORE:Funzione scan MODBUS non associata\r\n GET_Meterbus_device() 1.5.2"});
    EXPECT_EQ(log_texts(), QStringList{"GET_Meterbus_device() protocol not implemented: 1.5.2"});

    scheda_connessa.Modbus_protocol_ver = "2.0.0";
    EXPECT_FALSE(finish(GET_RS485_Zentacontrol()));
    EXPECT_EQ(log_texts().last(), "GET_RS485_Zentacontrol() protocol not implemented: 2.0.0");
}

TEST_F(BlockReaders, DecoderResultPassesThroughAndEmptySlotsReadNothing)
{
    decoder_result = false;
    scheda_connessa.Modbus_protocol_ver = "1.5.3";
    EXPECT_FALSE(finish(GET_Mdata_realtime()));
    EXPECT_FALSE(finish(GET_Date_Time()));
    EXPECT_EQ(decoders_run, (QStringList{"GET_Mdata_realtime_1_5_3", "GET_Date_Time"}));
    // A block 1.5.2 lacks is reported read whatever its marking says.
    scheda_connessa.Modbus_protocol_ver = "1.5.2";
    EXPECT_TRUE(finish(GET_config_server()));
    EXPECT_EQ(decoders_run.last(), "GET_config_server_1_5_2");
    scheda_connessa.Modbus_protocol_ver = "1.5.3";

    // With an accepted version but no decoder in the slot, a reader returns false silently; the
    // message and log line belong to refused versions.
    block_decoders = {};
    for (const char* version : {"1.5.3", "1.5.2"}) {
        scheda_connessa.Modbus_protocol_ver = QString::fromLatin1(version);
        EXPECT_FALSE(finish(GET_Stato_Runtime())) << version;
        EXPECT_FALSE(finish(GET_coils_status())) << version;
    }
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_TRUE(log_texts().isEmpty());
}

} // namespace
