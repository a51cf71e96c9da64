#pragma once
// The import dialog Import_ricette: a thin window over esegui_import.

#include "setupfile/setupimport.h"
#include "setupfile/setupoptionsframe.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class ImportRicetteWindow final : public QWidget {
public:
    explicit ImportRicetteWindow(QWidget* parent = nullptr);

    void set_language();
    void redraw_form();
    void cancella_campi();

    // A click in Import_nomefile (the file dialog) and on Import_file.
    void Import_nomefile_Click();
    void Import_file_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionsFrame options_;
    QWidget* frame2_ = nullptr;
    QLineEdit* import_nomefile_ = nullptr;
    QPlainTextEdit* import_analisi_ = nullptr;
    std::array<QRadioButton*, 2> option_import_{};
    QPushButton* import_file_ = nullptr;
    bool in_redraw_ = false;

    // The clock, recipe and valve boxes; whether each holds the list an
    // import filled from its file's header, untouched by the user since.
    std::array<QLineEdit*, 3> liste() const;
    std::array<bool, 3> dal_file_{};
};
