/*
 * Answers the questions a window asks of its binding table: which row, register and form hold for
 * a field.
 */
#include "datawindow/bindings.h"

std::function<qint16(DataSource)> field_value(const qint16& controller, const qint16& file)
{
    // Addresses are kept, so the reader sees later changes; both fields have to outlive it.
    const qint16* c = &controller;
    const qint16* f = &file;
    return [c, f](DataSource source) { return source == DataSource::File ? *f : *c; };
}

int register_for(const FieldBinding& b, bool pid)
{
    return pid ? b.reg : b.reg_no_pid;
}

const FieldForm& form_for(const FieldBinding& b, bool steam)
{
    return steam && b.steam_form ? *b.steam_form : b.form;
}

const FieldBinding* find_binding(const BindingTable& table, const QString& control)
{
    for (const FieldBinding& b : table)
        if (b.control == control)
            return &b;
    return nullptr;
}

QString array_name(const QString& name, int i)
{
    return name + QLatin1Char('_') + QString::number(i);
}
