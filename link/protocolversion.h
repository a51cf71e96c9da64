#pragma once
// The two protocol versions the program speaks, and what a procedure that
// depends on the version does for any other one.

#include <QString>

inline const QString kProtocol_1_5_3 = QStringLiteral("1.5.3");
inline const QString kProtocol_1_5_2 = QStringLiteral("1.5.2");

// Web page offered when a controller speaks a protocol this program does not
// know: a newer program is found there.
inline const QString kSoftwareDownloadPage = QStringLiteral("http://www.stelmar.example/download");

// Message 4, CR LF, " <procedure>() " and the version in a message box, and
// the log line "<procedure>() protocol not implemented: " and the version.
void protocol_not_implemented(const QString& procedure, const QString& version);
