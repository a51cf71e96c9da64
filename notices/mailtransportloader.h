#pragma once
// Finds and loads the mail transport module on first use: next to the
// program first, then in the build tree's module folder (where test programs
// find it). A module that is missing, does not load or was built for another
// interface version gives no transport and says why.

#include "notices/mailtransport.h"

#include <QString>
#include <QStringList>

#include <memory>

// A new transport; nullptr with *failure set when the module is not usable.
std::unique_ptr<MailTransport> load_mail_transport(QString* failure);

// The folders searched for the module, first to last.
QStringList mail_transport_folders();

// For tests: search only `folders` (an empty list restores the usual ones).
void set_mail_transport_folders(const QStringList& folders);
