/*
 * Reads a controller data block by handing the work to the decoder that suits the connected
 * protocol version. Each generated GET_ function passes its BlockReader value to run_block_reader,
 * which uses it as the index of both the description row and the decoder slots. Enum, rows and
 * functions expand from one macro list, so their order agrees.
 */
#include "link/blockreaders.h"

#include "link/identity.h"
#include "link/protocolversion.h"
#include "link/tcplink.h"

std::array<BlockDecoders, kBlockReaderCount> block_decoders;

namespace {

// The decoder is copied: the slot may be filled anew while it waits.
Task<bool> run(BlockDecoder decoder)
{
    // Calling an empty std::function would throw, so an unfilled slot ends as a block not read.
    if (!decoder)
        co_return false;
    co_return co_await decoder();
}

} // namespace

const std::array<BlockReaderInfo, kBlockReaderCount>& block_readers()
{
// The block's name is turned into text, so PID_O2 gives "GET_PID_O2".
#define QUARVEL_READER_ROW(block, shape, columns) BlockReaderInfo{"GET_" #block, ReaderShape::shape, columns},
    static const std::array<BlockReaderInfo, kBlockReaderCount> rows{{QUARVEL_BLOCK_READERS(QUARVEL_READER_ROW)}};
#undef QUARVEL_READER_ROW
    return rows;
}

// Returns the slot itself, so a decoder assigned through it is installed in the shared array.
BlockDecoders& decoders_of(BlockReader reader)
{
    return block_decoders[static_cast<std::size_t>(reader)];
}

Task<bool> run_block_reader(BlockReader reader)
{
    const BlockReaderInfo& info = block_readers()[static_cast<std::size_t>(reader)];
    const BlockDecoders decoders = decoders_of(reader);
    // A reference is enough: every path that waits returns without reading the version again.
    const QString& version = scheda_connessa.Modbus_protocol_ver;
    const bool is_1_5_3 = version == kProtocol_1_5_3;
    const bool is_1_5_2 = !is_1_5_3 && version == kProtocol_1_5_2;
    if (info.shape == ReaderShape::one_decoding && (is_1_5_3 || is_1_5_2))
        co_return co_await run(decoders.decoding);
    if (is_1_5_3)
        co_return co_await run(decoders.decoder_1_5_3);
    if (is_1_5_2) {
        switch (info.shape) {
        case ReaderShape::two_decoders:
            co_return co_await run(decoders.decoder_1_5_2);
        case ReaderShape::only_1_5_3_clear_buffer:
            // Nothing to ask: the decoder only marks the record as no data,
            // and the block counts as read whatever it returns.
            riempi_buffer(0);
            co_await run(decoders.decoder_1_5_2);
            co_return true;
        case ReaderShape::only_1_5_3_true:
            co_return true;
        // One-decoding blocks have already returned for both versions; only the message shape
        // reaches this break.
        case ReaderShape::one_decoding:
        case ReaderShape::only_1_5_3_message:
            break;
        }
    }
    // Reached by 1.5.2 for message-only blocks, and by any version other than the two for every
    // shape.
    protocol_not_implemented(QString::fromLatin1(info.name), version);
    co_return false;
}

#define QUARVEL_DEFINE_READER(block, shape, columns)                                                   \
    Task<bool> GET_##block()                                                                           \
    {                                                                                                  \
        return run_block_reader(BlockReader::block);                                                   \
    }
QUARVEL_BLOCK_READERS(QUARVEL_DEFINE_READER)
#undef QUARVEL_DEFINE_READER
