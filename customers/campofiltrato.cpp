/*
 * Filters edits in a text box by rewriting the input inside a validator, while texts set by the
 * program pass untouched through imposta_testo.
 */
#include "customers/campofiltrato.h"

ValidatoreFiltro::ValidatoreFiltro(FiltroTasti filtro, QLineEdit* box)
    : QValidator(box), filtro_(filtro), box_(box), prima_(box->text())
{
    // Keeps the last text, which validate hands to the filter as the state before the edit.
    connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { prima_ = t; });
}

QValidator::State ValidatoreFiltro::validate(QString& input, int& pos) const
{
    if (!caricando_)
        input = filtra_inserimento(filtro_, prima_, input, pos);
    return Acceptable;
}

void ValidatoreFiltro::imposta(const QString& testo)
{
    // setText runs the validator too, so the flag has to be up around it.
    caricando_ = true;
    box_->setText(testo);
    caricando_ = false;
    prima_ = box_->text();
}

void applica_filtro(QLineEdit* box, FiltroTasti filtro)
{
    if (filtro == FiltroTasti::Bloccato)
        box->setReadOnly(true);
    else if (filtro != FiltroTasti::Nessuno)
        box->setValidator(new ValidatoreFiltro(filtro, box));
}

void imposta_testo(QLineEdit* box, const QString& testo)
{
    if (auto* v = box->findChild<ValidatoreFiltro*>(QString(), Qt::FindDirectChildrenOnly))
        v->imposta(testo);
    else
        box->setText(testo);
}
