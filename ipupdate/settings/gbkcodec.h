#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <optional>

// Code page 936 (GBK), as the settings file is written on the machines it comes from. Every GBK
// character is one UTF-16 unit, so reading is a table look-up, and a file is parsed by its
// characters without decoding it first.
namespace ipupdate {

constexpr bool isGbkLeadByte(uchar b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool isGbkTrailByte(uchar b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The bytes of the GBK character that starts at `at`: a lead byte and a trail byte make one
// character of two bytes, every other byte is one.
qsizetype gbkCharLength(QByteArrayView bytes, qsizetype at);
// The character that starts at `at`; U+FFFD for a byte that is no character.
QChar gbkCharAt(QByteArrayView bytes, qsizetype at);

QString decodeGbk(QByteArrayView bytes);
// No result when the text holds a character that GBK cannot store, or U+FFFD.
std::optional<QByteArray> encodeGbk(const QString &text);

} // namespace ipupdate
