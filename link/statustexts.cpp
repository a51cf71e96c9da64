/*
 * Both status words go through one bit walk, each public function supplying its name table and the
 * bits to leave out.
 */
#include "link/statustexts.h"

#include "core/texttable.h"
#include "core/vocabulary.h"

#include <algorithm>
#include <initializer_list>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kLastListedBit = 30;

QString listed_bits(qint32 word, const TextTable& names, std::initializer_list<int> skipped)
{
    const auto bits = static_cast<quint32>(word);
    QString text;
    for (int k = 0; k <= kLastListedBit; ++k) {
        // Word 0x32 has bits 1, 4 and 5 set; skipping 4 and 5 leaves one line, looked up by
        // position 1.
        if ((bits >> k & 1U) == 0 || std::find(skipped.begin(), skipped.end(), k) != skipped.end())
            continue;
        text += get_enum_string(k, names) + kCrLf;
    }
    return text;
}

} // namespace

QString testo_exception_status(qint32 exception_word)
{
    // Flags 4 and 5 are free on every controller.
    return listed_bits(exception_word, STR_alarm, {4, 5});
}

QString testo_stato_runtime_bits(qint32 signal_word)
{
    // Nothing is skipped here, so only a word without bits 0 to 30 gives empty text.
    return listed_bits(signal_word, STR_signals, {});
}
