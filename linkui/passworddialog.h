#pragma once
// The window Password: one masked entry and OK. OK hands the entry to
// conferma_password (link/permissions.h) and closes the window; the close
// box changes nothing. The window deletes itself when it closes.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class PasswordDialog final : public QDialog {
public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // Texts of the language file "Password." and the language code; the
    // design texts stay when it gives nothing.
    void set_language();

private:
    void Form_Load();
    void Command1_Click();

    QLabel* Label_password;
    QLineEdit* Passwd;
    QPushButton* Command1;
};
