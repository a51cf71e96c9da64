// The drawings carry the controls their pictures are designed with, and
// paint within their bounds.

#include "synoptic/drawings.h"
#include "synoptic/picturesets.h"
#include "tests/support/testsupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares the built-in drawings with a table written out by hand, then checks where controls and
// shapes lie and that painting leaves marks on an image. The helpers reduce a drawing to sorted
// lists of array names, one per kind of control, so the table need not follow the order in which a
// drawing places them. A drawing is identified by its array name together with its index.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Repeated names are kept, so the comparison counts them too: index 0 of Schema_Borna_Ridazivav
// must hold Spia_pompa1 twice.
QStringList places_of(const Drawing& d, PlaceKind kind)
{
    QStringList out;
    for (const Place& p : d.places)
        if (p.kind == kind)
            out.append(p.array);
    return sorted(out);
}

// The result points into the list that boiler_drawings() hands out, so that list has to outlive
// the call. A pair that matches no drawing gives nullptr.
const Drawing* find(const QString& array, int index)
{
    for (const Drawing& d : boiler_drawings())
        if (d.array == array && d.index == index)
            return &d;
    return nullptr;
}

struct Contents {
    const char* array;
    int index;
    QStringList boxes;
    QStringList lamps;
    QStringList pictures;
};

TEST(Drawings, EachCarriesItsDesignedControls)
{
    const QStringList pelto_boxes{"Potenza_Ist_Kwh", "Pres_Vapore", "Temp_H2O_IN", "tmp_fiamma", "Temp_H2O_OUT", "Temp_Fumi"};
    const QStringList pelto_lamps{"Spia_pompa_ricircolo", "Spia_pompa1", "Spia_estrazione_ceneri", "Spia_agitatore_silos",
                                  "Spia_coclea1"};
    const QStringList big_lamps{"Spia_pompa_ricircolo", "Spia_agitatore_silos", "Spia_pompa1", "Spia_coclea1",
                                "Spia_Clean_filtro_fumi"};
    // Index 1 of Schema_Kelvaro_BIG has one lamp more than index 0, six against five; both
    // Pelto100 drawings share the same lists.
    const Contents table[] = {
        {"Schema_Kelvaro_Vetra", 0, {"Temp_Fumi", "Temp_H2O_OUT"},
         {"Spia_estrazione_ceneri", "Spia_griglia_mobile", "Spia_agitatore_silos", "Spia_Clean_filtro_fumi",
          "Spia_coclea1", "Spia_pompa1", "Spia_pompa_ricircolo"}, {}},
        {"Schema_Kelvaro_Pelto100", 0, pelto_boxes, pelto_lamps, {}},
        {"Schema_Kelvaro_Pelto100", 1, pelto_boxes, pelto_lamps, {}},
        {"Schema_Kelvaro_BIG", 0, {"Temp_Fumi", "Temp_H2O_OUT"}, big_lamps, {}},
        {"Schema_Kelvaro_BIG", 1, {"Temp_Fumi", "Temp_H2O_OUT"}, big_lamps + QStringList{"Spia_estrazione_ceneri"}, {}},
        {"Schema_Borna_Ridazivav", 0,
         {"TAccumulo", "TBoiler", "TIntern", "TExter", "STAT_agitatore", "STAT_coclea1", "Temp_H2O_OUT", "Temp_H2O_IN",
          "Status_solare", "TSolare", "Temp_Fumi", "Stat_ventola", "Spia_cronotermo"},
         {"Spia_pompa3", "Spia_pompa1", "Spia_pompa1", "Spia_pompa2", "Spia_pompa_solare"},
         {"Picture_coclea1", "Picture_coclea_iniettore", "M_Gas"}},
        {"Schema_Borna_Ridazivav", 1, {"STAT_agitatore", "STAT_coclea1", "Temp_H2O_IN", "Temp_H2O_OUT", "Temp_Fumi"},
         {"Spia_agitatore_silos", "Spia_stellare", "Spia_coclea1"}, {}},
        {"Schema_Borna_Ridazivav", 2, {"Temp_H2O_IN", "Temp_H2O_OUT", "Temp_Fumi", "TIntern", "TExter"},
         {"Spia_pompa1", "Spia_pompa_ricircolo", "Spia_griglia_mobile", "Spia_Rsic", "Spia_coclea1", "Spia_stellare",
          "Spia_agitatore_silos"}, {}},
        {"Schema_Borna_Standard", 0,
         {"TAccumulo", "TIntern", "TExter", "Spia_cronotermo", "Stat_ventola", "Temp_Fumi", "TBoiler", "TSolare",
          "Status_solare", "Temp_H2O_IN", "Temp_H2O_OUT", "STAT_coclea1"},
         {"Spia_pompa3", "Spia_pompa_solare", "Spia_pompa2", "Spia_pompa1", "Spia_pompa1"}, {"Picture_coclea1", "M_Gas"}},
    };
    // Equal sizes, together with the lookup of each distinct row below, make a drawing added
    // without a row here fail the test.
    ASSERT_EQ(boiler_drawings().size(), std::size(table));
    for (const Contents& c : table) {
        SCOPED_TRACE(testing::Message() << c.array << " " << c.index);
        const Drawing* d = find(c.array, c.index);
        // Stops on a missing drawing, since the next checks dereference d.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(places_of(*d, PlaceKind::ValueBox), sorted(c.boxes));
        EXPECT_EQ(places_of(*d, PlaceKind::Lamp), sorted(c.lamps));
        EXPECT_EQ(places_of(*d, PlaceKind::Picture), sorted(c.pictures));
    }
    // Every drawing of every set exists.
    for (PictureSet set : built_in_sets())
        for (int i = 0; i < picture_set_size(set); ++i)
            EXPECT_NE(find(picture_set_name(set), i), nullptr) << picture_set_name(set).toStdString() << i;
}

TEST(Drawings, ControlsAndShapesStayInside)
{
    // A copy, so that the layout drawing can be appended without changing the built-in list.
    std::vector<Drawing> all = boiler_drawings();
    all.push_back(layout_drawing());
    for (const Drawing& d : all) {
        SCOPED_TRACE(testing::Message() << qPrintable(d.array) << " " << d.index);
        for (const Place& p : d.places) {
            const int w = place_width(p);
            EXPECT_GE(p.x, 0) << qPrintable(p.array);
            EXPECT_GE(p.y, 0) << qPrintable(p.array);
            EXPECT_LE(p.x + w, d.width) << qPrintable(p.array);
            // Lamps and pictures are held to the value box height too; only the width depends on
            // the place.
            EXPECT_LE(p.y + kValueBoxHeight, d.height) << qPrintable(p.array);
        }
        for (const Shape& s : d.shapes) {
            // Allows for a negative width or height: x 100 with w -40 covers 60 to 100, so the
            // ends are put in order before they meet the bounds.
            EXPECT_GE(std::min(s.x, s.x + s.w), 0);
            EXPECT_LE(std::max(s.x, s.x + s.w), d.width);
            EXPECT_GE(std::min(s.y, s.y + s.h), 0);
            EXPECT_LE(std::max(s.y, s.y + s.h), d.height);
        }
    }
}

TEST(Drawings, PicturesAreDrawn)
{
    QImage img(560, 400, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paint_shapes(p, boiler_drawings().front().shapes);
    p.end();
    int coloured = 0;
    // Every fourth pixel both ways gives 140 by 100, or 14000 samples, of which more than 500 must
    // differ from white.
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            coloured += img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(coloured, 500);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(state_picture(false, i, 32).toImage().isNull());
    EXPECT_NE(indicator_picture("PIC_M_RTC_ONOFF", 20).toImage(), indicator_picture("M_Gas", 20).toImage());
}

} // namespace
