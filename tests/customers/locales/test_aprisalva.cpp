// A customer opened and saved without an edit, under the locale the process
// was started with: the stored row stays byte for byte what it was, and every
// date the editor shows reads back as the same date.

#include "customers/archivioclienti.h"
#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "customers/editorcliente.h"

#include "../clientifixture.h"
#include "../datesalvate.h"
#include "../finestraclienti.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class ApriSalva : public ClientiFixture {
protected:
    void SetUp() override
    {
        ClientiFixture::SetUp();
        // The regional settings of the process, as the program takes them.
        QLocale::setDefault(QLocale::system());
        saved_hooks_ = clienti_hooks;
        clienti_hooks = ClientiHooks{};
    }
    void TearDown() override
    {
        window.reset();
        clienti_hooks = saved_hooks_;
        ClientiFixture::TearDown();
    }

    // Opens the first row of the list with a double click, as the user does.
    void open_first_row()
    {
        window = std::make_unique<Clienti>();
        window->show();
        double_click_row(*window, 0);
        ASSERT_FALSE(window->Frame_cli(1)->isHidden());
    }
    QLineEdit* box(const char* name) const { return window->findChild<QLineEdit*>(name); }
    void confirm() const { window->editor()->BT_Conferma()->click(); }

    std::unique_ptr<Clienti> window;

private:
    ClientiHooks saved_hooks_;
};

TEST_F(ApriSalva, OpenAndSaveLeavesTheRowByteForByte)
{
    for (const auto& d : kDateSalvate) {
        SCOPED_TRACE(QLocale().name().toStdString() + " " + d.utc);
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        add_full_row(1, d.utc);
        const QString prima = stored(1);
        open_first_row();
        EXPECT_EQ(box("customer_Data_creazione")->text(), data_generale(d.locale));
        confirm();
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
        EXPECT_TRUE(window->Frame_cli(1)->isHidden());
        EXPECT_EQ(stored(1), prima);
        notes.messages.clear();
    }
    // Columns left Null by a schema upgrade stay Null.
    ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
    add_row(2, "Anna");
    const QString prima = stored(2);
    open_first_row();
    confirm();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(stored(2), prima);
}

// What the editor shows of a date reads back as that date, and only an empty
// box means never.
TEST_F(ApriSalva, ShownDateReadsBackAsTheSameDate)
{
    for (const auto& d : kDateSalvate) {
        const QString shown = data_generale(d.locale);
        SCOPED_TRACE(QLocale().name().toStdString() + " " + shown.toStdString());
        EXPECT_EQ(leggi_data_campo(shown), std::optional<QDateTime>(d.locale));
        EXPECT_EQ(leggi_data_campo(" " + shown + " "), std::optional<QDateTime>(d.locale));
    }
    EXPECT_EQ(leggi_data_campo(""), std::optional<QDateTime>(QDateTime(QDate(1970, 1, 1), QTime(0, 0))));
    EXPECT_EQ(leggi_data_campo("   "), std::optional<QDateTime>(QDateTime(QDate(1970, 1, 1), QTime(0, 0))));
    EXPECT_EQ(leggi_data_campo("2026-03-05"), std::optional<QDateTime>(QDateTime(QDate(2026, 3, 5), QTime(0, 0))));
    EXPECT_FALSE(leggi_data_campo("99"));
    EXPECT_FALSE(leggi_data_campo("99/99/9999"));
}

// Values longer than their columns, from an older database or the server,
// are shown whole and marked, and kept whole by a save without an edit; an
// edit that leaves them too long is refused with the request to shorten.
TEST_F(ApriSalva, OverLongStoredValuesAreKeptWhole)
{
    const QString cap = "1234567890";
    const QString nota = QString(250, QChar('n'));
    add_full_row(1, kDateSalvate[0].utc, cap, nota);
    const QString prima = stored(1);
    open_first_row();
    EXPECT_EQ(box("Customer_cap")->text(), cap);
    EXPECT_EQ(box("customer_nota")->text(), nota);
    EXPECT_FALSE(box("Customer_cap")->toolTip().isEmpty());
    EXPECT_FALSE(box("customer_nota")->toolTip().isEmpty());
    EXPECT_TRUE(box("Customer_nome")->toolTip().isEmpty());
    confirm();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(stored(1), prima);

    // Edited but still too long: the editor stays open and asks to shorten it.
    open_first_row();
    box("customer_nota")->setFocus();
    box("customer_nota")->end(false);
    QTest::keyClick(box("customer_nota"), Qt::Key_Backspace);
    confirm();
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].contains("Nota")) << notes.messages[0].toStdString();
    EXPECT_TRUE(notes.messages[0].contains("200")) << notes.messages[0].toStdString();
    EXPECT_FALSE(window->Frame_cli(1)->isHidden());
    EXPECT_EQ(stored(1), prima);

    // Shortened: that field alone is written.
    box("customer_nota")->setText(nota.left(200));
    notes.messages.clear();
    confirm();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(row(1).value("Nota").toString(), nota.left(200));
    EXPECT_EQ(row(1).value("CAP").toString(), cap);
}

} // namespace
