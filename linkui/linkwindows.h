#pragma once
// Names under which the link's windows join the main window's registry.

#include <QString>

inline const QString kConnectWindow = QStringLiteral("Connect");
inline const QString kConnectRs485Window = QStringLiteral("Connect_RS485");
inline const QString kPasswordWindow = QStringLiteral("Password");
