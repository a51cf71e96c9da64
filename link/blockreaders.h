#pragma once
// The readers of the full-size controller's data blocks. A reader holds no
// register address: it only picks the decoder of the connected controller's
// protocol version (scheda_connessa.Modbus_protocol_ver, "1.5.3" tested first)
// and returns its result. The decoders fill the slots of block_decoders; an
// empty slot reads as a block not read.

#include "core/task.h"
#include <QString>

#include <array>
#include <functional>

// How a reader treats the two versions.
enum class ReaderShape {
    two_decoders,          // its own decoder for each version
    one_decoding,          // one decoding for both versions
    only_1_5_3_message,    // 1.5.2 gets the "protocol not implemented" message
    only_1_5_3_true,       // 1.5.2 succeeds at once, no request
    only_1_5_3_clear_buffer, // 1.5.2 empties buffer_modbus, runs its 1.5.2 decoder (no
                             // request) and succeeds
};

// Reader, shape, and the request-flag column(s) whose poll method calls it.
// clang-format off
#define QUARVEL_BLOCK_READERS(X) \
    X(Stato_Runtime, two_decoders, "1") \
    X(Stato_Runtime2, two_decoders, "1") \
    X(exception_status, one_decoding, "2") \
    X(coils_status, one_decoding, "3") \
    X(input_status, one_decoding, "9") \
    X(config_Impostazioni, two_decoders, "7, 19, 21") \
    X(config_Solare, two_decoders, "19, 21") \
    X(Log_file, two_decoders, "10") \
    X(Log_dati, two_decoders, "11") \
    X(Meterbus_device, only_1_5_3_message, "27") \
    X(PID_ventole, one_decoding, "12") \
    X(PID_coclee, one_decoding, "12") \
    X(PID_O2, one_decoding, "12") \
    X(Mdata_realtime, two_decoders, "5") \
    X(Par_correnti, one_decoding, "6") \
    X(Stato_Runtime_solare, one_decoding, "20") \
    X(stato_ADC, one_decoding, "9") \
    X(stato_DAC, one_decoding, "9") \
    X(config_Ingressi, one_decoding, "8") \
    X(config_Uscite, one_decoding, "8") \
    X(parametri_funzionali, two_decoders, "19") \
    X(Date_Time, one_decoding, "14") \
    X(Evento_RTC, two_decoders, "13") \
    X(config_ausiliari, two_decoders, "19") \
    X(RS485_MB_IO, two_decoders, "15") \
    X(RS485_MB_IO_LOW_ERR, only_1_5_3_true, "15") \
    X(RS485_Valvole_Miscelatrici, two_decoders, "17") \
    X(RS485_Zentacontrol, one_decoding, "16") \
    X(Ricette, one_decoding, "18") \
    X(config_Sonde, two_decoders, "19, 22") \
    X(config_temperature, two_decoders, "19") \
    X(config_TK_offset, only_1_5_3_clear_buffer, "23") \
    X(config_RT_offset, only_1_5_3_clear_buffer, "24") \
    X(config_LAN_config, only_1_5_3_clear_buffer, "25") \
    X(config_server, only_1_5_3_clear_buffer, "26")
// clang-format on

#define QUARVEL_READER_ID(block, shape, columns) block,
enum class BlockReader { QUARVEL_BLOCK_READERS(QUARVEL_READER_ID) };
#undef QUARVEL_READER_ID

#define QUARVEL_READER_COUNT(block, shape, columns) +1
constexpr int kBlockReaderCount = 0 QUARVEL_BLOCK_READERS(QUARVEL_READER_COUNT);
#undef QUARVEL_READER_COUNT

struct BlockReaderInfo {
    const char* name; // "GET_" and the block
    ReaderShape shape;
    const char* columns;
};
const std::array<BlockReaderInfo, kBlockReaderCount>& block_readers();

// Where the decoders of one block plug in: GET_<block>_1_5_3 and
// GET_<block>_1_5_2, or the block's one decoding. Each ends with true when
// the block was read and stored; it waits for the controller's replies
// without holding the thread (core/task.h).
using BlockDecoder = std::function<Task<bool>()>;
struct BlockDecoders {
    BlockDecoder decoder_1_5_3;
    BlockDecoder decoder_1_5_2;
    BlockDecoder decoding;
};
extern std::array<BlockDecoders, kBlockReaderCount> block_decoders;

BlockDecoders& decoders_of(BlockReader reader);

// Runs one reader by the protocol version of scheda_connessa.
Task<bool> run_block_reader(BlockReader reader);

#define QUARVEL_DECLARE_READER(block, shape, columns) Task<bool> GET_##block();
QUARVEL_BLOCK_READERS(QUARVEL_DECLARE_READER)
#undef QUARVEL_DECLARE_READER
