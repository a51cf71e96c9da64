// Both windows drawn offscreen: every caption fits its designed box, and the
// differs colour reaches the screen. QUARVEL_SETTINGS_PICTURES names a folder
// where the pictures are kept for a look.

#include "tests/settings/settingsfixture.h"

#include "core/messages.h"
#include "coreui/valuefields.h"
#include "settings/network.h"
#include "settings/rtc.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include <memory>

namespace {

// Draws the clock and network windows from values placed straight into the shared globals, then
// looks for captions too wide for their boxes and, for the clock, reads one pixel of the picture.
// Setting a request cell to 2 stands in for a finished read, and the timer handler called
// afterwards does the drawing. Pictures are saved only when the environment variable names a
// folder.
class DrawnWindows : public SettingsState {
protected:
    static void keep(QWidget* window, const char* name)
    {
        const QByteArray folder = qgetenv("QUARVEL_SETTINGS_PICTURES");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QLatin1String(name))));
        }
    }
    // Labels and buttons whose caption is wider than the box.
    static QStringList cut_captions(QWidget* window)
    {
        QStringList out;
        // A label or button is cut when the width its size hint asks for exceeds its real width.
        // Hidden labels are measured too, while hidden buttons are left out.
        for (QLabel* label : window->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->sizeHint().width() > label->width())
                out << label->objectName();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (!button->isHidden() && button->sizeHint().width() > button->width())
                out << button->objectName();
        return out;
    }
};

TEST_F(DrawnWindows, ClockWindowCaptionsFitAndAFileEventIsMarked)
{
    connesso_TCP = true;
    scheda_connessa.MAX_RTC_PROG = 6;
    scheda_connessa.costruttore = 1;
    scheda_connessa.modello = 1;
    file_header_parm.MAX_RTC_PROG = 4;
    file_parti_importate.eventi = {1, 2, 3, 4};
    file_header_parm.CUST_ID = 1;
    file_header_parm.BOIL_ID = 1;
    file_setup_caricato = true;
    // The controller's and the file's second event differ only in the minute, 30 against 45, so
    // the minute box is the one to be marked.
    Evento_RTC[1] = {6, 30, 7, 1};
    file_Evento_RTC[1] = {6, 45, 7, 1};
    Date_Time = {9, 7, 14, 5, 3, 2, 2025, 0};
    config_server.TIME_ZONE = 1;
    RTC window;
    window.show();
    richieste_query[kRtcRow][kRtcClockColumn] = 2;
    // The controller's six events take items 0 to 5 and the file's start at 6, so item 7 is the
    // file's event at index 1, the one that differs.
    window.sel_ricetta()->setCurrentIndex(7);
    window.selector_clicked();
    window.Timer_RTC_Timer();
    EXPECT_EQ(cut_captions(&window), QStringList{});
    const QWidget* minute = window.control(QStringLiteral("RTC_evento_1"));
    const QImage picture = window.grab().toImage();
    // The point 3 pixels inside the minute box is mapped to window coordinates, because the
    // picture covers the whole window.
    EXPECT_EQ(picture.pixelColor(minute->mapTo(&window, QPoint(3, 3))), kDiffersColour);
    keep(&window, "editor4-rtc.png");
}

TEST_F(DrawnWindows, NetworkWindowCaptionsFitOnEveryTab)
{
    STR_quarvel_trap_error = messaggi_predefiniti();
    connesso_TCP = true;
    scheda_connessa.costruttore = 1;
    scheda_connessa.modello = 1;
    config_LAN_config.IP_ADDRESS = {192, 168, 0, 50};
    config_server.IP_SQL_SRV = {192, 0, 2, 10};
    config_server.PORT_SQL_UDP = 9999;
    config_server.PORT_SQL_REFR = 12;
    Network_config window;
    window.show();
    richieste_query[kNetworkRow][kNetworkLanColumn] = 2;
    richieste_query[kNetworkRow][kNetworkServerColumn] = 2;
    window.Timer_cofIO_Timer();
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        window.TabStrip1()->setCurrentIndex(tab);
        EXPECT_FALSE(window.Pan_data(tab)->isHidden());
        QStringList cut;
        for (const QString& name : cut_captions(window.Pan_data(tab)))
            cut << name;
        EXPECT_EQ(cut, QStringList{});
        // The temporary byte array lives until the end of this statement, and keep uses the
        // pointer only during the call.
        keep(&window, QStringLiteral("editor4-network-%1.png").arg(tab + 1).toLatin1().constData());
    }
    EXPECT_EQ(cut_captions(&window), QStringList{});
}

} // namespace
