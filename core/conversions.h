#pragma once
// Taking registers and bytes apart and putting them together. A register is a
// signed 16-bit value, high byte first on the wire; 32-bit values and bit maps
// come as four bytes, the first least significant. The width of the argument
// (qint16 or qint32) decides how byte numbers and bit ranges are read.

#include <QString>
#include <QtGlobal>

int get_byte(qint16 value, int n);
int get_byte(qint32 value, int n);

// Bits first+count-1 down to first, "-" after bits 4, 8, ..., 28;
// "Cbinary Error" for a range the width cannot hold.
QString Cbinary(qint16 value, int first_bit, int count);
QString Cbinary(qint32 value, int first_bit, int count);

qint16 bytes_to_int(quint8 high, quint8 low);
qint32 bytes_to_long(quint8 b0, quint8 b1, quint8 b2, quint8 b3);

QString on_off(qint16 value);
// Upper-case hexadecimal of the 16-bit pattern, zero-padded to width, never cut.
QString hex_pad(int width, qint16 value);
