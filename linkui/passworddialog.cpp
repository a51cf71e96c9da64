/*
 * Shows a small dialog that takes one password and passes it to conferma_password. The constructor
 * builds the controls and layout, then Form_Load applies the configured fonts and the language
 * texts. The OK button hands over the entry first and closes the dialog afterwards.
 */
#include "linkui/passworddialog.h"

#include "core/language.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "coreui/languageui.h"
#include "link/permissions.h"
#include "linkui/linkwindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      Label_password(new QLabel(QStringLiteral("Password:"), this)),
      Passwd(new QLineEdit(this)),
      Command1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(kPasswordWindow);
    // Only a starting title: set_language() replaces it on both of its paths before the
    // constructor ends.
    setWindowTitle(QStringLiteral("Form1"));
    // Because closing deletes the dialog, it must be created with new, and its pointer must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    Label_password->setObjectName(QStringLiteral("Label_password"));
    Passwd->setObjectName(QStringLiteral("Passwd"));
    Passwd->setEchoMode(QLineEdit::Password);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter in the password box presses this button.
    Command1->setDefault(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(Label_password);
    entry->addWidget(Passwd);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    // Ties the dialog to its layout's size hint, so it grows with longer translations or larger
    // fonts but the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &PasswordDialog::Command1_Click);
    Form_Load();
}

void PasswordDialog::Form_Load()
{
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    Passwd->clear();
}

// The label is left alone when the import yields nothing, so it keeps its built-in text.
void PasswordDialog::set_language()
{
    if (IMPORT_language_file(language_file_path(QStringLiteral("Password"))) <= 0) {
        // A language without the file: the built-in caption, not the designer's.
        set_unicode_caption(this, QStringLiteral("Password"));
        return;
    }
    set_unicode_caption(this, get_field(QStringLiteral("FORM"), QStringLiteral("form_caption"), righe_file,
                                        QStringLiteral("Password"), true));
    Label_password->setText(converti_testo_lingua(get_field(QStringLiteral("FORM"), QStringLiteral("Label_password"),
                                                            righe_file, QStringLiteral("Password:"), true)));
}

void PasswordDialog::Command1_Click()
{
    // The entry is read before close(), while the box certainly still exists.
    conferma_password(Passwd->text());
    close();
}
