// The plain parts of the base: request cells, the two selector shapes, the
// binding helpers, the write path's link gate, twips and the lamp.

#include "datawindow/bindings.h"
#include "datawindow/lamp.h"
#include "datawindow/requestcells.h"
#include "datawindow/sourceselector.h"
#include "datawindow/twips.h"
#include "datawindow/writepath.h"
#include "link/importedsetup.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Tests the small building blocks that data windows share, without opening such a window. Request
// cells, selectors and the write path work on global link state, so LinkState clears those globals
// around each of their tests; RequestCellsTest, PairSelectorTest and WritePath are aliases of it,
// which gives each group its own suite name. The tests play the link's part by setting the
// connection flags and the cells by hand, then look at what the helpers return or leave in the
// queues. Bindings, twips and the lamp depend on none of this and use plain tests.
class LinkState : public ::testing::Test {
protected:
    // Clearing before the test as well keeps it independent of globals that other tests in the
    // same program left changed.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        richieste_query = {};
        empty_write_queue();
        reset_rtu_master_state();
        connesso_TCP = false;
        connesso_RS485 = false;
        reset_imported_header();
        reset_permessi();
        // The hooks a test installs refer to its local variables, so they must be gone before a
        // later test could call them.
        security_password_hooks = {};
    }
};

using RequestCellsTest = LinkState;

TEST_F(RequestCellsTest, AllCellsMustReadBeforeEachTakesItsValueBack)
{
    // Row 5, columns 16 and 19. The second number of each pair is the value acknowledge() puts
    // back: 0 ends the request, 1 keeps it going.
    const RequestCells cells(5, {{16, 0}, {19, 1}});
    cells.ask();
    EXPECT_EQ(richieste_query[5][16], 1);
    EXPECT_EQ(richieste_query[5][19], 1);
    // Plays the reader's part: 1 is a pending request, 2 one whose data has been read.
    richieste_query[5][19] = 2;
    EXPECT_FALSE(cells.all_read());
    EXPECT_TRUE(cells.any_read());
    richieste_query[5][16] = 2;
    EXPECT_TRUE(cells.all_read());
    cells.acknowledge();
    EXPECT_EQ(richieste_query[5][16], 0);
    EXPECT_EQ(richieste_query[5][19], 1);
    // The column that goes on asking returns to 0 only here, so an owner that is finished has to
    // call release().
    cells.release();
    EXPECT_EQ(richieste_query[5][19], 0);
    // An empty set counts as not read, so a window without cells cannot take this for data that
    // has arrived.
    EXPECT_FALSE(RequestCells().all_read());
}

using PairSelectorTest = LinkState;

TEST_F(PairSelectorTest, ItemsInTheFourLinkAndImportStates)
{
    PairSelector s;
    EXPECT_TRUE(s.items().empty());
    connesso_TCP = true;
    ASSERT_EQ(s.items().size(), 1u);
    EXPECT_EQ(s.items()[0].text, "Parametri Vormex");
    file_header_parm.CUST_ID = 3;
    file_header_parm.BOIL_ID = 2;
    ASSERT_EQ(s.items().size(), 2u);
    EXPECT_EQ(s.items()[1].text, "Parametri da file");
    EXPECT_EQ(s.items()[1].source, DataSource::File);
    connesso_TCP = false;
    ASSERT_EQ(s.items().size(), 1u);
    EXPECT_EQ(s.items()[0].source, DataSource::File);
    // The link flag followed by CUST_ID and BOIL_ID, the values that decide the items; the link is
    // down here, hence the 0.
    EXPECT_EQ(s.watched(), (std::vector<int>{0, 3, 2}));
}

TEST_F(PairSelectorTest, FileItemNeedsMakerAboveZeroAndAModel)
{
    PairSelector s;
    file_header_parm.CUST_ID = 0;
    file_header_parm.BOIL_ID = 4;
    EXPECT_TRUE(s.items().empty());
    file_header_parm.CUST_ID = -32000;
    EXPECT_TRUE(s.items().empty());
    file_header_parm.CUST_ID = 1;
    file_header_parm.BOIL_ID = 0;
    EXPECT_TRUE(s.items().empty());
    file_header_parm.BOIL_ID = -32000;
    // The two tests differ: CUST_ID has to be above 0, while BOIL_ID only has to differ from 0, so
    // -32000 passes here and failed above.
    EXPECT_EQ(s.items().size(), 1u);
}

TEST_F(PairSelectorTest, SourceTest)
{
    PairSelector s;
    connesso_TCP = true;
    // The arguments are the chosen index and the number of items. No header is set in this test,
    // so the answer follows from these two and the link flag alone.
    EXPECT_FALSE(s.dati_da_file(0, 2));
    EXPECT_TRUE(s.dati_da_file(1, 2));
    EXPECT_FALSE(s.dati_da_file(0, 1));
    connesso_TCP = false;
    // The same arguments as two lines above: without the link, a single item can only be the
    // file's.
    EXPECT_TRUE(s.dati_da_file(0, 1));
    EXPECT_FALSE(s.dati_da_file(-1, 0));
}

TEST_F(PairSelectorTest, IndexedSelectorCountsControllerItemsOnlyWithTheLink)
{
    int n = 3;
    int m = 2;
    // The selector calls the count functions again on each use, and they refer to n and m, which
    // must outlive it.
    IndexedSelector s({[&] { return n; }, [&] { return m; }, {}, {}});
    EXPECT_EQ(s.items().size(), 2u);
    EXPECT_TRUE(s.dati_da_file(0, 2));
    connesso_TCP = true;
    ASSERT_EQ(s.items().size(), 5u);
    EXPECT_EQ(s.watched(), (std::vector<int>{3, 2}));
    EXPECT_FALSE(s.dati_da_file(2, 5));
    EXPECT_TRUE(s.dati_da_file(3, 5));
    EXPECT_EQ(s.item_at(4).source, DataSource::File);
    // Position 4 less the 3 controller items gives file record 1; indexes start again at 0 for
    // each source.
    EXPECT_EQ(s.item_at(4).index, 1);
    EXPECT_EQ(s.item_at(1).index, 1);
    EXPECT_EQ(s.item_at(-1).source, DataSource::None);
    EXPECT_FALSE(s.dati_da_file(-1, 5));
}

TEST(Bindings, RegistersFormsAndNames)
{
    qint16 controller = 5;
    qint16 file = 9;
    FieldBinding b;
    b.control = QStringLiteral("X");
    b.reg = 1014;
    b.reg_no_pid = 1010;
    b.form = {KeyFamily::Whole, WriteRule::Unchanged, 1, QString()};
    b.steam_form = FieldForm{KeyFamily::Decimal, WriteRule::Times10, 0.1f, QStringLiteral(" bar")};
    // Reads the two variables at each call and keeps no copy, as the change to 6 below shows; they
    // must outlive the binding.
    b.value = field_value(controller, file);
    EXPECT_EQ(register_for(b, true), 1014);
    EXPECT_EQ(register_for(b, false), 1010);
    EXPECT_EQ(form_for(b, false).keys, KeyFamily::Whole);
    EXPECT_EQ(form_for(b, true).write, WriteRule::Times10);
    EXPECT_EQ(b.value(DataSource::Controller), 5);
    EXPECT_EQ(b.value(DataSource::File), 9);
    controller = 6;
    EXPECT_EQ(b.value(DataSource::Controller), 6);
    EXPECT_EQ(array_name(QStringLiteral("Temp_SET"), 5), "Temp_SET_5");
    const BindingTable table{b};
    // The result points into the table, so it is valid only as long as the table is.
    EXPECT_EQ(find_binding(table, QStringLiteral("X")), &table[0]);
    EXPECT_EQ(find_binding(table, QStringLiteral("Y")), nullptr);
}

using WritePath = LinkState;

TEST_F(WritePath, NothingIsQueuedWhileTheLinkIsDown)
{
    const WriteTarget tcp;
    const WriteTarget rs485{WriteTarget::Link::Rs485, 4};
    EXPECT_FALSE(queue_write(tcp, 6, 604, 45));
    EXPECT_FALSE(queue_write(rs485, 6, 604, 45));
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(RS485_query_pendenti, 0);

    connesso_TCP = true;
    // Function, register and value, in that order. In Modbus, function 5 writes a single coil and
    // 6 a single register.
    EXPECT_TRUE(queue_write(tcp, 5, 6, 1));
    ASSERT_EQ(coda_pendenti, 1);
    EXPECT_EQ(coda_comandi[0].fc, 5);
    EXPECT_EQ(coda_comandi[0].indirizzo, 6);
    EXPECT_EQ(coda_comandi[0].valore, 1);
    EXPECT_FALSE(queue_write(rs485, 6, 604, 45)) << "the TCP link does not carry RS485 writes";

    connesso_RS485 = true;
    RS485_hold_queue(true); // keep the request in the ring to look at it
    EXPECT_TRUE(queue_write(rs485, 6, 604, 45));
    ASSERT_EQ(RS485_query_pendenti, 1);
    EXPECT_EQ(RS485_coda_query[0].slave, 4);
    EXPECT_EQ(RS485_coda_query[0].fc, 6);
    EXPECT_EQ(RS485_coda_query[0].indirizzo, 604);
    EXPECT_EQ(RS485_coda_query[0].valore, 45);
}

TEST_F(WritePath, Gates)
{
    EXPECT_TRUE(write_gate_passes(WriteGate::Permission, false));
    // The second argument says whether the gate is in force; only then does the permission gate
    // look at abilita_RW.
    EXPECT_FALSE(write_gate_passes(WriteGate::Permission, true));
    abilita_RW = true;
    EXPECT_TRUE(write_gate_passes(WriteGate::Permission, true));
    EXPECT_TRUE(write_gate_passes(WriteGate::None, true));

    // abilita_RW is still true here, so the permission does not stand in for the password.
    EXPECT_FALSE(write_gate_passes(WriteGate::SecurityPassword, true)) << "no hooks: refused";
    QStringList prompts;
    std::optional<QString> answer = QStringLiteral("abc-1");
    security_password_hooks.ask = [&](const QString& prompt) {
        prompts << prompt;
        return answer;
    };
    // Takes capitals only although the answer is typed in small letters, so the gate has to
    // convert it before calling accepts().
    security_password_hooks.accepts = [](const QString& typed) { return !typed.isEmpty() && typed == "ABC-1"; };
    EXPECT_TRUE(write_gate_passes(WriteGate::SecurityPassword, true));
    EXPECT_EQ(prompts, QStringList{"Security Password:"});
    answer = QStringLiteral("abc-2");
    EXPECT_FALSE(write_gate_passes(WriteGate::SecurityPassword, true));
    // An empty optional is a prompt closed without an answer, which refuses the write.
    answer.reset();
    EXPECT_FALSE(write_gate_passes(WriteGate::SecurityPassword, true));
    EXPECT_TRUE(write_gate_passes(WriteGate::SecurityPassword, false));
    // Three prompts for the three calls with the gate in force; the last call passed without
    // asking.
    EXPECT_EQ(prompts.size(), 3);
}

TEST(Twips, FifteenAPixel)
{
    QWidget w;
    set_twips_geometry(&w, {30, 600, 9000, 4500});
    // 30 / 15 = 2, 600 / 15 = 40, 9000 / 15 = 600 and 4500 / 15 = 300. Multiples of 15 survive the
    // way back unchanged.
    EXPECT_EQ(w.geometry(), QRect(2, 40, 600, 300));
    const TwipsRect r = twips_geometry(&w);
    EXPECT_EQ(r.left, 30);
    // Top plus height, unlike QRect::bottom(), which is one less.
    EXPECT_EQ(r.bottom(), 600 + 4500);
}

TEST(LampControl, FilledCircleInItsColour)
{
    Lamp lamp(nullptr, Qt::red);
    lamp.resize(20, 20);
    EXPECT_EQ(lamp.colour(), QColor(Qt::red));
    lamp.set_colour(QColor(0, 200, 0));
    EXPECT_EQ(lamp.colour(), QColor(0, 200, 0));
    // grab() paints the widget into a pixmap without showing it on the screen.
    const QImage picture = lamp.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(0, 200, 0));
    // The corner may be transparent or carry a background, so either is accepted as long as it is
    // not the lamp's colour.
    EXPECT_EQ(picture.pixelColor(0, 0).alpha() == 0 || QColor(picture.pixel(0, 0)) != QColor(0, 200, 0), true)
        << "the corners stay outside the circle";
}

} // namespace
