#pragma once
// A text box whose typing, pastes and drops pass one of the key filters.

#include "customers/filtricampi.h"

#include <QLineEdit>
#include <QValidator>

class ValidatoreFiltro final : public QValidator {
    Q_OBJECT

public:
    ValidatoreFiltro(FiltroTasti filtro, QLineEdit* box);
    State validate(QString& input, int& pos) const override;
    // Sets the box's text as it is, unfiltered (a value read from the database).
    void imposta(const QString& testo);

private:
    FiltroTasti filtro_;
    QLineEdit* box_;
    QString prima_;
    bool caricando_ = false;
};

// Gives the box the filter; Bloccato makes it read-only.
void applica_filtro(QLineEdit* box, FiltroTasti filtro);
// Sets a box's text without filtering it.
void imposta_testo(QLineEdit* box, const QString& testo);
