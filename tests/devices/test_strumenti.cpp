// The gas-analyser window offscreen: "--" without a link, its cell at load
// and unload, the tick that acts on 2 and writes 1, ranges picked and typed.

#include "devices/strumenti.h"

#include "link/datamap_arrays.h"
#include "link/identity.h"
#include "link/protocolversion.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays the link's side of the window through globals: the fixture fills device entry 2, and the
// tests set the request cell by hand. The window writes 1 in the cell to ask, a 2 stands for data
// that came, and a tick that finds 2 refreshes the boxes and writes 1 again. The link flag and the
// protocol version must be set before the window is built, because it looks at the link at load.
class StrumentiWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        connesso_TCP = true;
        scheda_connessa.Modbus_protocol_ver = kProtocol_1_5_2;
        num_dispositivi_RS485 = 3;
        RS485_MB_IO[2].Tipo = 5;
        RS485_MB_IO[2].D3xreg = {0, 575, 667, 7, 1000};
    }
    void TearDown() override
    {
        // The window goes before the globals are reset, since its unload still writes the request
        // cell.
        window.reset();
        connesso_TCP = false;
        scheda_connessa = {};
        RS485_MB_IO = {};
        num_dispositivi_RS485 = 0;
        richieste_query = {};
        QLocale::setDefault(saved_);
    }
    // Returned by reference, so a test can both write the cell and see what the window left in it.
    static qint16& cell() { return richieste_query[kStrumentiRow][kStrumentiColumn]; }
    QString text(const char* name) const { return window->box(QLatin1String(name))->text(); }
    void read_and_tick()
    {
        cell() = 2;
        window->timer_tick();
    }
    std::unique_ptr<Strumenti> window;
    QLocale saved_;
};

TEST_F(StrumentiWindow, WithoutALinkEveryBoxShowsDashes)
{
    connesso_TCP = false;
    // A 2 left over from before must not survive the load: without a link the window puts 0 there.
    cell() = 2;
    window = std::make_unique<Strumenti>();
    EXPECT_FALSE(window->timer().isActive());
    EXPECT_EQ(cell(), 0);
    for (const char* name : {"OPE_214_out", "OPE_324_out", "PIR_Co2_out", "PIR_Co_out", "OPE_214_ppm", "OPE_324_per",
                             "PIR_Co2_per", "PIR_Co_per"})
        EXPECT_EQ(text(name), "--") << name;
}

TEST_F(StrumentiWindow, AsksAtLoadActsOnTwoAndClearsAtUnload)
{
    window = std::make_unique<Strumenti>();
    EXPECT_TRUE(window->timer().isActive());
    EXPECT_EQ(cell(), 1);
    // The cell still holds 1, so this tick has nothing to show and the dashes stay.
    window->timer_tick();
    EXPECT_EQ(text("PIR_Co_out"), "--");
    read_and_tick();
    EXPECT_EQ(cell(), 1);
    EXPECT_EQ(text("PIR_Co_out"), "57%");
    EXPECT_EQ(text("PIR_Co_per"), "1.14");
    EXPECT_EQ(text("PIR_Co2_out"), "50%");
    EXPECT_EQ(text("PIR_Co2_per"), "2.5");
    EXPECT_EQ(text("OPE_324_out"), "0.007");
    EXPECT_EQ(text("OPE_324_per"), "0.035");
    EXPECT_EQ(text("OPE_214_out"), "1");
    EXPECT_EQ(text("OPE_214_ppm"), "25");

    // The full-scale value changes, not the reading: 1 times 10000 gives 10000 ppm where 1 times
    // 25 gave 25.
    window->range_list("LB_OPE214_range")->setCurrentIndex(8);
    window->range_list("LB_OPE324_range")->setCurrentIndex(2);
    // A typed range counts like a listed one: 57% of 7 is 3.99, where the listed 2 % gave 1.14.
    window->range_list("LB_C0_range")->setEditText("7");
    read_and_tick();
    EXPECT_EQ(text("OPE_214_ppm"), "10000");
    EXPECT_EQ(text("OPE_324_per"), "0.175");
    EXPECT_EQ(text("PIR_Co_per"), "3.99");

    // Losing the link is noticed by the tick itself, which puts the dashes back over the old
    // readings.
    connesso_TCP = false;
    window->timer_tick();
    EXPECT_EQ(text("PIR_Co_out"), "--");
    window.reset();
    EXPECT_EQ(cell(), 0);
}

TEST_F(StrumentiWindow, RangeListsAndNoMatchKeepsTheText)
{
    window = std::make_unique<Strumenti>();
    EXPECT_EQ(window->range_list("LB_OPE214_range")->count(), 9);
    EXPECT_EQ(window->range_list("LB_OPE214_range")->itemText(8), "10000 ppm");
    EXPECT_EQ(window->range_list("LB_C0_range")->currentText(), "2 %");
    read_and_tick();
    // The tick still takes the 2 and asks again with 1, but the boxes keep their last text instead
    // of going back to dashes.
    scheda_connessa.Modbus_protocol_ver = kProtocol_1_5_3; // no analyser interface: nothing matches
    RS485_MB_IO[2].D3xreg[2] = 0;
    read_and_tick();
    EXPECT_EQ(text("PIR_Co_out"), "57%");
    EXPECT_EQ(cell(), 1);

    // A picture of the window, only where QUARVEL_SCREENSHOTS names a folder.
    const QString shots = qEnvironmentVariable("QUARVEL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(shots).filePath(QStringLiteral("monitor4-strumenti.png"))));
    }
}

} // namespace
