#pragma once
// What the window tests on the controller simulator set up before a window
// opens: the readers' decoders, the built-in texts and makers, every edit
// permission, no service mode, and a security password box that answers the
// configured password at once and counts the questions.

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/vocabulary.h"
#include "datawindow/securitygate.h"
#include "datawindow/writepath.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/permissions.h"

inline void prepare_edit_session(int& asked)
{
    install_parameter_decoders();
    install_array_decoders();
    for (const VocabularyTable& t : vocabulary_tables())
        *t.table = t.builtin;
    carica_tabelle_costruttori();
    abilita_RW = true;
    abilita_pargen.fill(true);
    abilita_ricette.fill(true);
    program_settings.modo_E = false;
    security_password_hooks.ask = [&asked](const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("cambio-42"));
    };
    security_password_hooks.accepts = [](const QString& upper) {
        return security_answer_accepted(upper, QStringLiteral("CAMBIO-42"));
    };
}
