#pragma once
// The recipes the program holds against the simulator's holding registers.

#include "tests/support/controllersim.h"

#include "link/datamap_arrays.h"

#include <QMap>
#include <QString>

constexpr int kRecipeBase = 20000;
constexpr int kRecipes = 5;

// The first recipe whose first and last values are not the registers' (each
// recipe `registers` long from 20000), or an empty text. A recipe never read
// is skipped when `skip_unread`.
inline QString recipe_not_the_controllers(const QMap<int, qint16>& hr, int registers, bool skip_unread)
{
    for (int n = 0; n < kRecipes; ++n) {
        const auto k = static_cast<size_t>(n);
        const int start = kRecipeBase + registers * n;
        if (skip_unread && Ricetta_comburente[k] == T_Ricetta_comburente{})
            continue;
        if (Ricetta_comburente[k].VVx0 != hr.value(start) ||
            Ricetta_tempi[k].T14_Time_delay_man != hr.value(start + registers - 1))
            return QStringLiteral("recipe %1 holds VVx0 %2, T14 %3")
                .arg(n + 1)
                .arg(Ricetta_comburente[k].VVx0)
                .arg(Ricetta_tempi[k].T14_Time_delay_man);
    }
    return {};
}
