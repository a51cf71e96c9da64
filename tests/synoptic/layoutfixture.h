#pragma once
// The boiler window with a schematic folder: layout files and test pictures
// written by the tests, the maker tables loaded, the status bar and the
// picture dialog answered by the test.

#include "boilerfixture.h"

#include "core/ansicodec.h"
#include "core/makers.h"
#include "link/linkports.h"
#include "synoptic/elementlook.h"
#include "synoptic/layoutfile.h"
#include "synoptic/picturedialog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>

class RecordingPanels final : public StatusBarSink {
public:
    void set_panel(int n, const QString& text) override { panels[n] = text; }
    QMap<int, QString> panels;
};

class AnsweringPictureDialog final : public PictureDialog {
public:
    QString open_file(QWidget*, const QString& folder, const QString& filter) override
    {
        folders << folder;
        filters << filter;
        return answer;
    }
    QString answer;
    QStringList folders;
    QStringList filters;
};

class LayoutWindow : public BoilerWindow {
protected:
    void SetUp() override
    {
        BoilerWindow::SetUp();
        saved_makers_ = costruttori_caldaia;
        saved_models_ = modelli_caldaia;
        carica_tabelle_costruttori();
        saved_status_ = link_ports.StatusBar1;
        link_ports.StatusBar1 = &status;
        set_picture_dialog(&dialog);
        QDir().mkpath(schematic_path());
    }
    void TearDown() override
    {
        BoilerWindow::TearDown();
        set_picture_dialog(nullptr);
        link_ports.StatusBar1 = saved_status_;
        costruttori_caldaia = saved_makers_;
        modelli_caldaia = saved_models_;
    }

    // Maker 1, model 1 on TCP: a boiler without a built-in picture set.
    void connect_boiler() { connect_tcp(1, 1); }
    QString own_file() const { return schematic_path() + own_layout_name(1, 1, QStringLiteral("#0011223344AA")); }
    QString model_file() const { return schematic_path() + layout_candidates(1, 1, QString()).at(1); }
    QString generic_file() const { return schematic_path() + QStringLiteral("Generic_schema.cfg"); }

    // Opens the window and runs its first tick with a link: the layout loads.
    Boiler& open_linked()
    {
        Boiler& b = open();
        connect_boiler();
        b.Timer_boiler_Timer();
        return b;
    }
    // The link drops: the next tick saves the layout.
    void drop_link()
    {
        connesso_TCP = false;
        w->Timer_boiler_Timer();
    }

    static void write_lines(const QString& path, const QStringList& lines)
    {
        write_file(path, encode_ansi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    static QByteArray read_bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A picture of the given size in the schematic folder (format by suffix
    // unless given).
    static void write_picture(const QString& name, int width, int height, const char* format = nullptr)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 220, 255));
        ASSERT_TRUE(image.save(schematic_path() + name, format)) << name.toStdString();
    }

    // The layout file's line of a key, without its line end.
    static QString line_of(const QByteArray& file, const QString& key)
    {
        for (const QString& line : QString::fromLatin1(file).split(QStringLiteral("\r\n")))
            if (line.startsWith(key + QLatin1Char('=')))
                return line;
        return {};
    }

    QWidget* el(const char* name, int i = 0) const { return w->control(QLatin1String(name), i); }
    void apply() { qobject_cast<QPushButton*>(el("BT_Apply"))->click(); }
    // F9, a drag of the element by (dx, dy) pixels, Apply; no F10.
    QPoint move_and_apply(const char* name, int dx, int dy)
    {
        key(panel(), Qt::Key_F9);
        QWidget* e = el(name);
        drag(e, dx, dy);
        apply();
        return e->pos();
    }
    QWidget* panel() const { return w->control(QStringLiteral("Schema_caldaia_std")); }
    RecordingPanels status;
    AnsweringPictureDialog dialog;

private:
    TextTable saved_makers_;
    QList<TextTable> saved_models_;
    StatusBarSink* saved_status_ = nullptr;
};
