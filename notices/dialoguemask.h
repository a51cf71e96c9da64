#pragma once
// The SMTP and POP3 dialogue as the status list shows it: one line per
// command or answer, with every credential masked.

#include <QString>
#include <QStringList>

inline const QString kMasked = QStringLiteral("****");

// Tracks one dialogue and masks what carries a credential: the argument of
// "AUTH <mechanism> <response>", every client line that answers a 334
// challenge, the argument of POP3 "PASS" and "APOP", and any text holding one
// of the given secrets (as it is or in base64).
class DialogueMask {
public:
    explicit DialogueMask(const QStringList& secrets = {});

    // A line the client sent.
    QString sent(const QString& line);
    // A line the server sent.
    QString received(const QString& line);

private:
    QString scrub(const QString& line) const;

    QStringList secrets_;
    bool in_challenge_ = false;
};
