#pragma once
// A setup file written by hand, imported as the import dialog does, against
// the controller simulator: its GLOBAL section, the import, and the printout
// from the imported file.

#include "tests/setupfile/printjob/printjobfixture.h"
#include "tests/setupfile/windows/exportsimfixture.h"

#include "core/valuedisplay.h"
#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/importedsetup.h"
#include "setupfile/printwindow.h"
#include "setupfile/setupimport.h"

#include <QComboBox>
#include <QRadioButton>

#include <memory>
#include <vector>

// The header's counts and lists; the valves are declared when the file has any.
struct HeaderLists {
    int max_recipes = 0;
    QList<int> recipes;
    int max_events = 0;
    QList<int> events;
    int max_valves = 0;
    QList<int> valves;
};

// The numbers as an export writes a list: each followed by a blank.
inline QByteArray export_list(const QList<int>& numbers)
{
    QByteArray list;
    for (int n : numbers)
        list += QByteArray::number(n) + ' ';
    return list;
}

// The GLOBAL section of a full-size controller with PID loops.
inline QByteArray global_section(const HeaderLists& h)
{
    const bool valves = h.max_valves > 0;
    return "[GLOBAL]\r\nSERIAL=#00A1B2C3D4E5\r\nFW_VER=2.74\r\nFW_MODBUS=1.5.3\r\nPID_SUPPORTED=True\r\n"
           "SOLAR_SUPPORTED=False\r\nVALV_MISCEL_SUPPORTED=" +
           QByteArray(valves ? "True" : "False") + "\r\nMAX_VALV_MISCEL=" + QByteArray::number(h.max_valves) +
           "\r\nVMISC_PRESENTI=" + export_list(h.valves) +
           "\r\nZENTA_SUPPORTED=False\r\nSTEAM_SUPPORTED=False\r\nHW_REW=Vormex M3\r\nMAX_RICETTE=" +
           QByteArray::number(h.max_recipes) + "\r\nRICETTE_PRESENTI=" + export_list(h.recipes) +
           "\r\nMAX_RTC_PROG=" + QByteArray::number(h.max_events) + "\r\nRTC_PRESENTI=" + export_list(h.events) +
           "\r\nDATE=07/03/25\r\nTIME=09:05:00\r\nCUSTOMER=Stelmar\r\nBOILER=Banco prova M2\r\n\r\n";
}

// Shows the window's selector item and drops the control onto the controller;
// false when the window does not offer the item.
inline bool drop_file_item(DataWindow& w, const QString& item, const char* control)
{
    const int i = w.sel_ricetta()->findText(item);
    if (i < 0)
        return false;
    w.sel_ricetta()->setCurrentIndex(i);
    w.selector_clicked();
    w.display_tick();
    EXPECT_EQ(w.last_view(), DataSource::File) << item.toStdString();
    return w.drop_from(w.control(QLatin1String(control)));
}

// The data windows a test opens, each once, drawn once the poll has read
// their blocks.
class OpenedWindows {
public:
    template <class W> DataWindow& open()
    {
        for (const auto& w : windows_)
            if (dynamic_cast<W*>(w.get()))
                return *w;
        windows_.push_back(std::make_unique<W>());
        DataWindow& w = *windows_.back();
        EXPECT_TRUE(wait_until([&w] { return w.setup().cells.all_read(); }, 10000))
            << w.objectName().toStdString() << ": its blocks were not read";
        w.display_tick();
        return w;
    }
    void clear() { windows_.clear(); }

private:
    std::vector<std::unique_ptr<DataWindow>> windows_;
};

// The selector's items of the window that show the file.
inline QStringList file_items(DataWindow& w)
{
    w.display_tick();
    QStringList out;
    const int shown = w.sel_ricetta()->currentIndex();
    for (int i = 0; i < w.sel_ricetta()->count(); ++i) {
        w.sel_ricetta()->setCurrentIndex(i);
        if (w.selected_item().source == DataSource::File)
            out << w.sel_ricetta()->itemText(i);
    }
    w.sel_ricetta()->setCurrentIndex(shown);
    return out;
}

class ImportedFileSim : public ExportWindowSim {
protected:
    void SetUp() override
    {
        ExportWindowSim::SetUp();
        reset_imported_header();
        file_setup_caricato = false;
        set_printer_dialog(&dialog_);
    }
    void TearDown() override
    {
        print_window_.reset();
        set_printer_dialog(nullptr);
        reset_imported_header();
        file_setup_caricato = false;
        ExportWindowSim::TearDown();
    }

    // Writes a setup file and imports it as the dialog does, the recipe list
    // as the dialog's box holds it (empty at first, then what the last import
    // left there); the clock and valve boxes empty, as in a new dialog.
    EsitoImport import(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QLatin1String(name));
        write_file(path, text);
        SceltaImport scelta;
        scelta.nome_file = path;
        scelta.ricette = recipe_box_;
        const EsitoImport esito = esegui_import(scelta);
        EXPECT_TRUE(esito.riuscito) << name;
        recipe_box_ = esito.ricette;
        return esito;
    }

    // The printout from the imported file, as recorded.
    const RecordingLinePrinter& print_from_file()
    {
        if (!print_window_)
            print_window_ = std::make_unique<StampaRicetteWindow>();
        print_window_->findChild<QRadioButton*>(QStringLiteral("source_dati_1"))->setChecked(true);
        print_window_->Timer_export_Timer();
        dialog_.recording.clear();
        print_window_->Export_file_Click();
        return dialog_.recording;
    }

private:
    QString recipe_box_;
    AnsweringPrinterDialog dialog_;
    std::unique_ptr<StampaRicetteWindow> print_window_;
};
