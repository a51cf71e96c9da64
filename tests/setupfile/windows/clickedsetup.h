#pragma once
// The three setup dialogs as the user works them against the controller
// simulator: the boxes ticked and unticked by clicks, the file chooser
// answered (or cancelled) through the file-dialog service, the buttons
// clicked; the printout recorded.

#include "tests/setupfile/printjob/printjobfixture.h"
#include "tests/setupfile/windows/answeringdialogs.h"
#include "tests/setupfile/windows/exportsimfixture.h"
#include "tests/setupfile/windows/importedfilefixture.h"

#include "core/valuedisplay.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/importedsetup.h"
#include "setupfile/importwindow.h"
#include "setupfile/printwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class ClickedSetup : public ExportWindowSim {
protected:
    void SetUp() override
    {
        ExportWindowSim::SetUp();
        install_connection();
        reset_imported_header();
        file_setup_caricato = false;
        set_setup_file_dialogs(&chooser_);
        set_printer_dialog(&printer_);
    }
    void TearDown() override
    {
        windows_.clear();
        import_window_.reset();
        print_window_.reset();
        set_printer_dialog(nullptr);
        set_setup_file_dialogs(nullptr);
        reset_imported_header();
        file_setup_caricato = false;
        ExportWindowSim::TearDown();
    }

    // A click where the user aims: on the indicator of a check box or an
    // option button, in the middle of anything else.
    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        const bool indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                          indicator ? QPoint(6, w->height() / 2) : w->rect().center());
    }
    template <class T> static T* child(QWidget& window, const char* name)
    {
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Unticks the box of the dialog by a click.
    static void untick(QWidget& window, const char* name)
    {
        auto* box = child<QCheckBox>(window, name);
        if (box->isChecked())
            click(box);
        EXPECT_FALSE(box->isChecked()) << name;
    }
    // Empties a number list as the user does: all selected with the keys
    // the list lets through, then erased.
    static void empty_list(QWidget& window, const char* name)
    {
        auto* box = child<QLineEdit>(window, name);
        click(box);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QString()) << name;
    }

    // The export dialog, shown; its button clicked: the file it wrote into
    // the output folder (empty when none).
    ExportRicetteWindow& export_window()
    {
        ExportRicetteWindow& w = window();
        w.show();
        return w;
    }
    QByteArray export_by_click()
    {
        for (const QString& f : files())
            QFile::remove(QDir(out()).filePath(f));
        click(child<QPushButton>(export_window(), "Export_file"));
        const QStringList made = files();
        return made.size() == 1 ? read(QDir(out()).filePath(made.first())) : QByteArray();
    }

    ImportRicetteWindow& import_window()
    {
        if (!import_window_) {
            import_window_ = std::make_unique<ImportRicetteWindow>();
            import_window_->show();
        }
        return *import_window_;
    }
    QString import_analysis() { return child<QPlainTextEdit>(import_window(), "Import_analisi")->toPlainText(); }
    // A click in the file-name box: the chooser answers path (empty: the
    // user pressed Escape).
    void choose(const QString& path)
    {
        chooser_.answer = path;
        click(child<QLineEdit>(import_window(), "Import_nomefile"));
    }
    void import_by_click(const QString& path)
    {
        choose(path);
        click(child<QPushButton>(import_window(), "Import_file"));
    }

    StampaRicetteWindow& print_window()
    {
        if (!print_window_) {
            print_window_ = std::make_unique<StampaRicetteWindow>();
            print_window_->show();
        }
        return *print_window_;
    }
    // The printout of the source (0 the controller, 1 the file), its
    // option clicked and the print button clicked.
    const RecordingLinePrinter& print_by_click(int source)
    {
        StampaRicetteWindow& w = print_window();
        auto* option = child<QRadioButton>(w, source == 0 ? "source_dati_0" : "source_dati_1");
        if (!option->isChecked())
            click(option);
        w.Timer_export_Timer();
        printer_.recording.clear();
        click(child<QPushButton>(w, "Export_file"));
        return printer_.recording;
    }
    QString print_analysis() { return child<QPlainTextEdit>(print_window(), "Import_analisi")->toPlainText(); }

    // The window once the poll has read its blocks, drawn.
    template <class W> DataWindow& open() { return windows_.open<W>(); }

    AnsweringDialogs chooser_;
    AnsweringPrinterDialog printer_;
    OpenedWindows windows_;

private:
    std::unique_ptr<ImportRicetteWindow> import_window_;
    std::unique_ptr<StampaRicetteWindow> print_window_;
};

// The numbers 1 to last, blank between.
inline QString one_to_text(int last)
{
    QStringList out;
    for (int n = 1; n <= last; ++n)
        out << QString::number(n);
    return out.join(QLatin1Char(' '));
}
