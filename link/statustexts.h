#pragma once
// The set bits of a full-size controller's emergency-flag word and of its
// runtime signal word as text: one name per line (CR LF after each), lowest
// bit first, from STR_alarm and STR_signals ("*****STRING_NOT_FOUND*******"
// for a bit the table has no row for). Bit 31 is never listed, nor are the
// unused emergency flags 4 and 5.

#include <QString>
#include <QtGlobal>

// The emergency flags set in exception_word (the word read with function code 8).
QString testo_exception_status(qint32 exception_word);
// The signals set in signal_word (the runtime block's signal word).
QString testo_stato_runtime_bits(qint32 signal_word);
