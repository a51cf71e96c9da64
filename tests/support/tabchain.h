#pragma once
// The controls of a window that the Tab key reaches, in the order it
// reaches them, as a user tabbing through the window meets them.

#include <QList>
#include <QWidget>

inline QList<QWidget*> tab_chain(QWidget* w)
{
    QList<QWidget*> chain;
    for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if (w->isAncestorOf(c) && (c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(w) &&
            !chain.contains(c))
            chain.append(c);
    return chain;
}
