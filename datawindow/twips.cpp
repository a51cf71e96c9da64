#include "datawindow/twips.h"

#include <QWidget>

void set_twips_geometry(QWidget* w, const TwipsRect& r)
{
    w->setGeometry(twips_to_px(r.left), twips_to_px(r.top), twips_to_px(r.width), twips_to_px(r.height));
}

TwipsRect twips_geometry(const QWidget* w)
{
    const QRect g = w->geometry();
    return {px_to_twips(g.x()), px_to_twips(g.y()), px_to_twips(g.width()), px_to_twips(g.height())};
}
