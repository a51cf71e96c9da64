#pragma once
// Message boxes for the program's messages and Yes/No questions; the
// start-up installs it as the notifier.

#include "core/services.h"

class MessageBoxNotifier final : public Notifier {
public:
    void message(const QString& text, const QString& title) override;
    void error_message(const QString& text, const QString& title) override;
    bool ask_yes_no(const QString& text, const QString& title) override;
};
