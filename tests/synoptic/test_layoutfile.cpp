// The layout file of the boiler window: which file the load reads, what it
// applies, its error path, and the file the save writes.

#include "layoutfixture.h"

#include "core/textfile.h"
#include "tests/support/filesizecap.h"

#include <QBuffer>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

namespace {

// A whole layout file in the written form: every element with a string of
// its own (every third one hidden).
QStringList full_layout(const QString& picture)
{
    QStringList lines{"[GLOBAL]", "", "[panel0]", "picture=" + picture, "",
                      "# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible"};
    int i = 0;
    const auto element = [&i](int kind) {
        ++i;
        return QStringLiteral("%1;%2;%3;%4;&h%5;&h8000000F;%6;%7;%8")
            .arg(100 + 37 * i)
            .arg(-20 + 41 * i)
            .arg(900 + i)
            .arg(240 + i)
            .arg(QString::number(0x10101 * i, 16).toUpper())
            .arg(kind)
            .arg(i % 3)
            .arg(i % 3 == 0 ? 0 : 1);
    };
    for (const LayoutKey& k : layout_label_keys())
        lines << QLatin1String(k.key) + "=" + element(1);
    lines << "" << "# x;y;w;h;forecolor;backcolor;apparence;allignement;visible";
    for (const LayoutKey& k : layout_box_keys())
        lines << QLatin1String(k.key) + "=" + element(0);
    lines << "";
    for (int j = 0; j < 12; ++j)
        lines << QStringLiteral("Label_user%1=").arg(j) + element(1);
    lines << "";
    for (int j = 0; j < 12; ++j)
        lines << QStringLiteral("TEXT_user%1=").arg(j) + element(0);
    lines << "" << "" << "";
    return lines;
}

QByteArray bytes_of(const QStringList& lines)
{
    return encode_ansi(lines.join("\r\n") + "\r\n");
}

class LayoutFile : public LayoutWindow {
protected:
    // F9, an element dragged, Apply: an edit for the next save.
    void apply_a_move()
    {
        ::key(panel(), Qt::Key_F9);
        drag(el("USR_TIntern"), 20, 30);
        qobject_cast<QPushButton*>(el("BT_Apply"))->click();
    }
    // Every file of the schematic folder but the pictures.
    static QStringList layout_files()
    {
        QStringList files = QDir(schematic_path()).entryList(QDir::Files);
        files.removeIf([](const QString& name) { return name.endsWith(".bmp"); });
        return files;
    }
};

TEST_F(LayoutFile, NoFileTriesTheThreeCandidatesInOrder)
{
    open_linked();
    const QStringList expected{"ERROR (IMPORT_language_file): Unable to open " + own_file(),
                               "ERROR (IMPORT_language_file): Unable to open " + model_file(),
                               "ERROR (IMPORT_language_file): Unable to open " + generic_file()};
    QStringList seen;
    for (const QString& line : log_texts())
        if (line.contains(".cfg"))
            seen << line;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_EQ(w->get_export_prop(el("USR_Label_pompa1"), -1).section(';', 4),
              "&h80000012;&h8000000F;0;0;1"); // the designed look
}

TEST_F(LayoutFile, FirstCandidateFoundWins)
{
    write_picture("a.bmp", 200, 100);
    const auto file = [](const QString& place) {
        return QStringList{"[panel0]", "picture=a.bmp", "Label_pompa1=" + place + ";900;240;&h0;&hFFFFFF;0;0;1"};
    };
    write_lines(generic_file(), file("10;10"));
    write_lines(model_file(), file("20;20"));
    open_linked();
    EXPECT_EQ(w->get_export_prop(el("USR_Label_pompa1"), 1).section(';', 0, 1), "20;20");
    EXPECT_EQ(log_texts().filter(".cfg").size(), 1); // the own file only
    write_lines(own_file(), file("30;30"));
    drop_link();
    EXPECT_EQ(line_of(read_bytes(own_file()), "Label_pompa1"), "Label_pompa1=20;20;900;240;&h0;&hFFFFFF;0;0;1");
}

TEST_F(LayoutFile, OwnFileWrittenAfterAGenericFile)
{
    write_picture("a.bmp", 60, 40);
    write_lines(generic_file(),
                {"[PANEL0]", "PICTURE = a.bmp", "LABEL_POMPA1 = 10;20;30;40;255;&HFF;1;1;1;extra",
                 "Label_pompa1=99;99;99;99;0;0;0;0;1", "STAT_Pompa1=-300;-45;1100;285;&h80000008;65535;0;2;0",
                 "TEXT_user3=5;6;7;8;&h0;&h0;1;0;True", "Label_user2=120;450"});
    Boiler& b = open_linked();
    // The two elements too small to be pressed and the one beyond the 900 x
    // 600 twips picture come inside it, at the smallest pressable size.
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("3 elementi")) << notes.messages[0].toStdString();
    EXPECT_EQ(b.panel_picture(0), "a.bmp");
    EXPECT_EQ(el("USR_Label_pompa1")->property("Tag").toString(), "10;20;120;120;255;&HFF;1;1;1;extra");
    EXPECT_TRUE(el("USR_STAT_Pompa1")->isHidden());
    EXPECT_TRUE(el("TEXT_user", 3)->isHidden());
    EXPECT_TRUE(el("Label_user", 2)->property("Tag").toString().isEmpty());
    const QString designed_user2 = b.get_export_prop(el("Label_user", 2), -1);
    drop_link();
    const QByteArray file = read_bytes(own_file());
    EXPECT_EQ(line_of(file, "Label_pompa1"), "Label_pompa1=10;20;120;120;&hFF;&hFF;1;1;1");
    EXPECT_EQ(line_of(file, "STAT_Pompa1"), "STAT_Pompa1=0;0;900;285;&h80000008;&hFFFF;0;2;0");
    EXPECT_EQ(line_of(file, "TEXT_user3"), "TEXT_user3=5;6;120;120;&h0;&h0;1;0;0");
    EXPECT_EQ(line_of(file, "Label_user2"), "Label_user2=" + designed_user2);
    // The written form: sections, comment lines, blank lines and user keys.
    EXPECT_TRUE(file.startsWith("[GLOBAL]\r\n\r\n[panel0]\r\npicture=a.bmp\r\n\r\n"
                                "# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible\r\nLabel_pompa1="));
    EXPECT_TRUE(file.contains("\r\n\r\n# x;y;w;h;forecolor;backcolor;apparence;allignement;visible\r\nSTAT_Pompa1="));
    EXPECT_TRUE(file.contains("\r\nPres_vapore="));
    EXPECT_TRUE(file.contains("\r\n\r\nLabel_user0="));
    EXPECT_TRUE(file.contains("\r\n\r\nTEXT_user0="));
    EXPECT_TRUE(file.endsWith("\r\n\r\n\r\n\r\n"));
    EXPECT_TRUE(QString::fromLatin1(file).contains(QRegularExpression("TEXT_user11=[^\r]*\r\n\r\n\r\n\r\n$")));
    EXPECT_EQ(QString::fromLatin1(file).count("\r\n"), 2 + 3 + 1 + 25 + 2 + 26 + 1 + 12 + 1 + 12 + 3);
}

TEST_F(LayoutFile, LoadSaveAndReloadGiveTheSameBytes)
{
    write_picture("boiler.bmp", 300, 240);
    const QByteArray original = bytes_of(full_layout("boiler.bmp"));
    write_file(generic_file(), original);
    open_linked();
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), original);
    // The next link reads the own file and writes it back unchanged.
    connect_boiler();
    w->Timer_boiler_Timer();
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), original);
    // So does a window opened anew.
    w.reset();
    open_linked();
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), original);
}

TEST_F(LayoutFile, PictureSizesThePanel)
{
    write_picture("boiler.jpg", 300, 200);
    write_lines(generic_file(), {"[panel0]", "picture=boiler.jpg"});
    open_linked();
    EXPECT_EQ(panel()->size(), QSize(300, 200));
}

TEST_F(LayoutFile, SaveWhileMinimisedKeepsEachElementsVisibility)
{
    write_picture("a.bmp", 300, 240);
    write_file(generic_file(), bytes_of(full_layout("a.bmp")));
    open_linked();
    w->showMinimized();
    QCoreApplication::processEvents();
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), bytes_of(full_layout("a.bmp")));
}

// A name too short for a picture file clears the panel, says so and places
// the elements; no picture at all: the elements stand over the window's own
// drawing.
TEST_F(LayoutFile, ShortPictureNameClearsThePanelAndPlacesTheElements)
{
    struct Case {
        const char* picture;
        bool said;
        QSize panel;
    };
    for (const Case c : {Case{"a.bm", true, {800, 533}}, Case{"a.bmp", false, {80, 30}}, Case{"", false, {560, 400}}}) {
        notes.messages.clear();
        write_picture("a.bm", 40, 30, "BMP");
        write_picture("a.bmp", 80, 30);
        write_lines(generic_file(), {"[panel0]", "picture=" + QLatin1String(c.picture),
                                     "Label_pompa1=10;20;900;240;&h0;&hFFFFFF;0;0;1"});
        open_linked();
        EXPECT_EQ(el("USR_Label_pompa1")->property("Tag").toString(), "10;20;900;240;&h0;&hFFFFFF;0;0;1") << c.picture;
        EXPECT_EQ(panel()->size(), c.panel) << c.picture;
        EXPECT_EQ(notes.messages.size(), c.said ? 1 : 0) << c.picture;
        w.reset();
    }
}

// A layout without a background picture, the common case, stands over the
// window's own drawing: its elements where the file puts them, also after a
// link that showed a picture, and the link drop writes the file back as it was.
TEST_F(LayoutFile, LayoutWithoutAPictureStandsOverTheDrawing)
{
    write_picture("a.bmp", 200, 100);
    write_lines(own_file(), {"[panel0]", "picture=a.bmp", "Temp_Fumi=10;20;1100;285;&h0;&hFFFFFF;1;2;1"});
    open_linked();
    ASSERT_EQ(panel()->size(), QSize(200, 100));
    drop_link();
    QStringList lines = full_layout(QString());
    const QString fumi = "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1";
    lines.replaceInStrings(QRegularExpression("^Temp_Fumi=.*"), fumi);
    const QByteArray original = bytes_of(lines);
    write_file(own_file(), original);
    connect_boiler();
    w->Timer_boiler_Timer();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
    EXPECT_EQ(el("USR_Temp_Fumi")->pos(), QPoint(106, 162)); // 1590 and 2430 twips
    EXPECT_FALSE(el("USR_Temp_Fumi")->isHidden());
    EXPECT_FALSE(panel()->isHidden());
    EXPECT_EQ(panel()->size(), QSize(560, 400));
    EXPECT_GT(drawing_shown(panel()), 0.9);
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), original);
}

// A load that stops early (a damaged element line) or cannot show its
// picture (missing, not a picture, too short a name) leaves the layout file
// as it is at the link drop; its message names the file and the line. An
// edit after it writes the element the user changed and nothing else: every
// line the load did not apply (the damaged one, the ones after it, the
// picture line) is written back as it was, and so is every other line.
TEST_F(LayoutFile, LoadThatStopsEarlyKeepsTheLinesItDidNotApply)
{
    write_file(schematic_path() + "text.bmp", "this is no picture\r\n");
    write_picture("a.bm", 40, 30, "BMP");
    write_picture("a.bmp", 300, 240);
    struct Case {
        const char* name;
        const char* picture;
        const char* key;   // the line changed, or nullptr
        const char* value;
        const char* message; // nullptr: no message
    };
    const Case cases[] = {
        {"damaged width", "a.bmp", "Temp_Fumi", "1590;2430;12x5;285;&h0;&hFFFFFF;1;2;1", "4 Temp_Fumi="},
        {"missing picture", "missing.bmp", nullptr, nullptr, "2 Picture file not found"},
        {"not a picture", "text.bmp", nullptr, nullptr, "3 Picture file unreadable"},
        {"short picture name", "a.bm", nullptr, nullptr, "1 Picture name too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.messages.clear();
        QStringList lines = full_layout(QLatin1String(c.picture));
        lines.replaceInStrings(QRegularExpression("^tmp_fiamma=.*"), "tmp_fiamma=3090;4410;1100;285;&h0;&hFFFF;1;2;1");
        const QString key = c.key ? QLatin1String(c.key) : QStringLiteral("picture");
        const qsizetype at = lines.indexOf(QRegularExpression("^" + key + "=.*"));
        ASSERT_GE(at, 0);
        if (c.value)
            lines[at] = key + "=" + QLatin1String(c.value);
        const QByteArray original = bytes_of(lines);
        write_file(own_file(), original);
        open_linked();
        if (c.message) {
            ASSERT_EQ(notes.messages.size(), 1);
            const QString& m = notes.messages[0];
            EXPECT_TRUE(m.startsWith("load_Schema_caldaia_std() ERROR:" + QLatin1String(c.message))) << m.toStdString();
            EXPECT_TRUE(m.contains(own_file())) << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("line %1").arg(at + 1))) << m.toStdString();
        } else {
            EXPECT_TRUE(notes.messages.isEmpty());
        }
        drop_link();
        EXPECT_EQ(read_bytes(own_file()), original);

        connect_boiler();
        w->Timer_boiler_Timer();
        ::key(panel(), Qt::Key_F9);
        QWidget* moved = el("USR_TIntern");
        drag(moved, 40, 50);
        const QPoint placed = moved->pos();
        qobject_cast<QPushButton*>(el("BT_Apply"))->click();
        ::key(panel(), Qt::Key_F10);
        const QByteArray saved = read_bytes(own_file());
        const QStringList written = QString::fromLatin1(saved).split("\r\n");
        const qsizetype moved_at = lines.indexOf(QRegularExpression("^TIntern=.*"));
        ASSERT_EQ(written.size(), lines.size() + 1) << saved.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i != moved_at) {
                EXPECT_EQ(written[i], lines[i]) << "line " << i + 1;
            }
        }
        // Where it was dropped, to the twip where the file placed it off a
        // whole pixel.
        const QStringList fields = written[moved_at].mid(QStringLiteral("TIntern=").size()).split(';');
        ASSERT_GE(fields.size(), 2) << written[moved_at].toStdString();
        EXPECT_LT(std::abs(fields[0].toInt() - placed.x() * 15), 15) << written[moved_at].toStdString();
        EXPECT_LT(std::abs(fields[1].toInt() - placed.y() * 15), 15) << written[moved_at].toStdString();
        EXPECT_TRUE(written.last().isEmpty());
        // The link drop writes the same again.
        drop_link();
        EXPECT_EQ(read_bytes(own_file()), saved);
        w.reset();
    }
}

// A layout file without a picture key (made by hand or by the maker) is a
// layout over the window's own drawing, as an empty key is.
TEST_F(LayoutFile, FileWithoutAPictureKeyStandsOverTheDrawing)
{
    write_lines(own_file(), {"[panel0]", "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1"});
    open_linked();
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
    EXPECT_EQ(el("USR_Temp_Fumi")->pos(), QPoint(106, 162)); // 1590 and 2430 twips
    EXPECT_FALSE(el("USR_Temp_Fumi")->isHidden());
    EXPECT_FALSE(panel()->isHidden());
    EXPECT_GT(drawing_shown(panel()), 0.9);
    key(panel(), Qt::Key_F10);
    const QByteArray saved = read_bytes(own_file());
    EXPECT_TRUE(saved.contains("\r\npicture=\r\n")) << saved.toStdString();
    EXPECT_EQ(line_of(saved, "Temp_Fumi"), "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1");
    // Nothing applied since: the link drop leaves the file as it is.
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), saved);
}

TEST_F(LayoutFile, PictureThatDoesNotLoadTakesTheErrorPath)
{
    struct Case {
        const char* name;
        const char* picture;
        const char* message;
    };
    write_file(schematic_path() + "text.bmp", "this is no picture\r\n");
    write_picture("../x.bmp", 40, 30); // in the data folder, beside Schematic
    const Case cases[] = {{"missing", "missing.bmp", "2 Picture file not found"},
                          {"not a picture", "text.bmp", "3 Picture file unreadable"},
                          {"outside the folder", "../x.bmp", "1 Bad picture name: ../x.bmp"},
                          {"backslash", "..\\x.bmp", "1 Bad picture name"}};
    for (const Case& c : cases) {
        notes.messages.clear();
        write_lines(generic_file(), {"[panel0]", "picture=" + QLatin1String(c.picture),
                                     "Label_pompa1=10;20;900;240;&h0;&hFFFFFF;0;0;1"});
        const int log_before = static_cast<int>(log_texts().size());
        open_linked();
        ASSERT_EQ(notes.messages.size(), 1) << c.name;
        EXPECT_TRUE(notes.messages[0].startsWith("load_Schema_caldaia_std() ERROR:" + QLatin1String(c.message)))
            << c.name << ": " << notes.messages[0].toStdString();
        EXPECT_TRUE(log_texts().mid(log_before).contains(notes.messages[0])) << c.name;
        // The elements are placed all the same.
        EXPECT_EQ(el("USR_Label_pompa1")->property("Tag").toString(), "10;20;900;240;&h0;&hFFFFFF;0;0;1") << c.name;
        EXPECT_EQ(panel()->size(), QSize(800, 533)) << c.name;
        w.reset();
    }
}

// A picture the panel cannot show, the box's word on it, and the file of
// the picture when it is back (a whole picture of the name).
struct UnshownPicture {
    const char* name;
    const char* picture;
    const char* said;
    const char* format; // of the picture when it is back; nullptr: no picture can have the name
};

// The pictures the panel cannot show, written into the schematic folder:
// removed, not a picture, a JPEG (baseline and progressive) and a PNG cut
// short on their way, a name too short for a picture file.
std::vector<UnshownPicture> write_unshown_pictures()
{
    // A photo-like picture, so that its JPEG is long enough to be cut in its
    // scan; the cut file still decodes, grey from the cut down.
    QImage photo(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x * 13 + y * 29) % 256));
    const auto cut = [&photo](const char* name, const char* format, bool progressive) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(photo)) << name;
        const QByteArray whole = buffer.data();
        write_file(schematic_path() + name, whole.left(whole.size() * 6 / 10));
    };
    cut("cut.jpg", "JPEG", false);
    cut("progressive.jpg", "JPEG", true);
    cut("cut.png", "PNG", false);
    write_file(schematic_path() + "text.bmp", "this is no picture\r\n");
    return {
        {"picture removed", "removed.bmp", "2 Picture file not found", "BMP"},
        {"JPEG cut short", "cut.jpg", "3 Picture file unreadable", "JPEG"},
        {"progressive JPEG cut short", "progressive.jpg", "3 Picture file unreadable", "JPEG"},
        {"PNG cut short", "cut.png", "3 Picture file unreadable", "PNG"},
        {"not a picture", "text.bmp", "3 Picture file unreadable", "BMP"},
        {"picture name too short", "a.j", "1 Picture name too short", nullptr},
    };
}

// A layout as a user made it over a picture of 1200 x 800 pixels (18000 x
// 12000 twips): elements across the whole picture, beyond the 800 x 533
// pixels of a panel without one, one of them hidden, one off a whole pixel.
QStringList wide_layout(const char* picture)
{
    return {"[GLOBAL]",
            "",
            "[panel0]",
            "picture=" + QLatin1String(picture),
            "",
            "# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible",
            "Label_pompa1=300;450;900;240;&h0;&hFFFFFF;0;0;1",
            "",
            "# x;y;w;h;forecolor;backcolor;apparence;allignement;visible",
            "STAT_Pompa1=15000;1500;1100;285;&h80000008;&h80000005;1;2;1",
            "Temp_Fumi=6000;9000;1200;300;&h80000008;&h80000005;1;2;1",
            "TIntern=1001;7507;1100;285;&h80000008;&h80000005;1;2;1",
            "",
            "Label_user5=16500;11250;1500;240;&h0;&hFFFFFF;0;0;0",
            "",
            "TEXT_user3=4500;3000;1050;285;&h0;&hFFFFFF;1;0;1",
            "",
            ""};
}

// An element line of a layout text: its key, element and the place and size it gives.
struct FileElement {
    QString key;
    QString element;
    int index;
    QList<double> place; // left, top, width, height in twips
    bool visible;
};

std::vector<FileElement> file_elements(const QStringList& lines)
{
    std::vector<FileElement> out;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.startsWith("picture="))
            continue;
        const QString key = line.left(eq);
        const QStringList f = line.mid(eq + 1).split(';');
        FileElement e{key, "USR_" + key, 0, {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()},
                      f[8] == "1"};
        for (const char* user : {"Label_user", "TEXT_user"})
            if (key.startsWith(QLatin1String(user))) {
                e.element = QLatin1String(user);
                e.index = key.mid(e.element.size()).toInt();
            }
        out.push_back(e);
    }
    return out;
}

// How each element of the layout text stands apart from its line, one line
// each: its own place and size (twips), and where it stands on screen,
// inside the panel.
QStringList misplaced(const Boiler& b, const QStringList& lines)
{
    QStringList faults;
    const QWidget* panel = b.control(QStringLiteral("Schema_caldaia_std"));
    for (const FileElement& e : file_elements(lines)) {
        const QWidget* w = b.control(e.element, e.index);
        const ElementProps p = element_props(w);
        const QList<double> now{p.left, p.top, p.width, p.height};
        // On screen: 15 twips to a pixel, a place off a whole pixel within one.
        const QList<int> px{w->x(), w->y(), w->width(), w->height()};
        bool on_screen = true;
        for (qsizetype i = 0; i < 4; ++i)
            on_screen = on_screen && std::abs(px[i] - e.place[i] / 15) < 1;
        if (now != e.place || !on_screen)
            faults << QStringLiteral("%1 at %2;%3;%4;%5 twips, %6,%7 %8x%9 px")
                          .arg(e.key)
                          .arg(p.left)
                          .arg(p.top)
                          .arg(p.width)
                          .arg(p.height)
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height());
        if (w->isHidden() == e.visible)
            faults << e.key + (e.visible ? " hidden" : " shown");
        if (!QRect(QPoint(0, 0), panel->size()).contains(w->geometry()))
            faults << QStringLiteral("%1 beyond the %2x%3 px panel").arg(e.key).arg(panel->width()).arg(panel->height());
    }
    return faults;
}

// A picture that cannot be shown (removed from the folder, cut short on its
// way, not a picture at all) leaves the panel without it; the elements stand
// where the layout file places them all the same, also beyond the panel's
// cleared size, which grows to hold them, and the box says what became of
// the picture. Nothing is written until the user edits: F10 and every path
// by which the layout leaves the screen leave the file byte for byte. With
// the picture back, the layout stands as before.
TEST_F(LayoutFile, PictureThatCannotBeShownLeavesTheElementsWhereTheFileSays)
{
    const std::vector<UnshownPicture> cases = write_unshown_pictures();
    enum class Off { F10, ProgramEnd, WindowClose, LinkDrop, F10ThenProgramEnd };
    const std::pair<const char*, Off> paths[] = {{"F10", Off::F10},
                                                 {"program end", Off::ProgramEnd},
                                                 {"window closed", Off::WindowClose},
                                                 {"link drop", Off::LinkDrop},
                                                 {"F9, F10, program end", Off::F10ThenProgramEnd}};
    for (const UnshownPicture& c : cases) {
        const QStringList lines = wide_layout(c.picture);
        const QByteArray original = bytes_of(lines);
        for (const auto& [path_name, off] : paths) {
            SCOPED_TRACE(std::string(c.name) + ", " + path_name);
            notes.messages.clear();
            write_file(own_file(), original);
            open_linked();
            EXPECT_EQ(misplaced(*w, lines), QStringList{});
            EXPECT_GE(panel()->width(), 800);
            EXPECT_GE(panel()->height(), 533);
            EXPECT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
            const QString m = notes.messages.value(0);
            EXPECT_TRUE(m.startsWith("load_Schema_caldaia_std() ERROR:" + QLatin1String(c.said))) << m.toStdString();
            EXPECT_TRUE(m.contains(QLatin1String(c.picture))) << m.toStdString();
            EXPECT_TRUE(m.contains("the elements stand where the layout file places them")) << m.toStdString();
            EXPECT_TRUE(log_texts().contains(m));
            switch (off) {
            case Off::F10: ::key(panel(), Qt::Key_F10); break;
            case Off::ProgramEnd: w->unload_by_program(true); break;
            case Off::WindowClose: w->close(); break;
            case Off::LinkDrop: drop_link(); break;
            case Off::F10ThenProgramEnd:
                ::key(panel(), Qt::Key_F9);
                EXPECT_EQ(misplaced(*w, lines).filter("beyond"), QStringList{}) << "in the edit mode";
                ::key(panel(), Qt::Key_F10);
                w->unload_by_program(true);
                break;
            }
            EXPECT_EQ(read_bytes(own_file()), original);
            EXPECT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
            w.reset();
        }
        if (!c.format)
            continue;
        // The picture is back: the layout as before, nothing to tell, nothing written.
        SCOPED_TRACE(std::string(c.name) + ", the picture back");
        notes.messages.clear();
        QFile::remove(schematic_path() + c.picture);
        write_picture(QLatin1String(c.picture), 1200, 800, c.format);
        write_file(own_file(), original);
        open_linked();
        EXPECT_EQ(panel()->size(), QSize(1200, 800));
        EXPECT_EQ(misplaced(*w, lines), QStringList{});
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        ::key(panel(), Qt::Key_F10);
        w->unload_by_program(true);
        EXPECT_EQ(read_bytes(own_file()), original);
        w.reset();
        QFile::remove(schematic_path() + c.picture);
        write_unshown_pictures();
    }
}

// Without its picture, one element dragged beyond the cleared size and
// applied is the one line F10 writes, at the place it was dropped; the
// program's end after it writes nothing more.
TEST_F(LayoutFile, ElementDraggedWithoutThePictureIsWrittenAlone)
{
    for (const UnshownPicture& c : write_unshown_pictures()) {
        SCOPED_TRACE(c.name);
        const QStringList lines = wide_layout(c.picture);
        write_file(own_file(), bytes_of(lines));
        open_linked();
        ::key(panel(), Qt::Key_F9);
        drag(el("USR_Temp_Fumi"), 300, 100); // from 400,600 px to 700,700 px
        apply();
        ::key(panel(), Qt::Key_F10);
        QStringList expected = lines;
        expected.replaceInStrings(QRegularExpression("^Temp_Fumi=6000;9000;"), "Temp_Fumi=10500;10500;");
        const QByteArray saved = read_bytes(own_file());
        EXPECT_EQ(QString::fromLatin1(saved), QString::fromLatin1(bytes_of(expected)));
        w->unload_by_program(true);
        EXPECT_EQ(read_bytes(own_file()), saved);
        w.reset();
    }
}

// The controller's own file with its picture on show, in the forms a hand
// or another tool may leave: F10 with no edit and the program's end leave
// it byte for byte, and a drag applied changes only the place in that
// element's line.
TEST_F(LayoutFile, OwnFileWithItsPictureIsWrittenOnlyWhereTheUserEdited)
{
    write_picture("big.bmp", 1200, 800);
    const struct {
        const char* name;
        const char* fumi; // Temp_Fumi's line as the file has it, at 1500;2250
        const char* moved; // the line after a drag of 30, 20 pixels
    } cases[] = {
        {"as written", "Temp_Fumi=1500;2250;1200;300;&h80000008;&h80000005;1;2;1",
         "Temp_Fumi=1950;2550;1200;300;&h80000008;&h80000005;1;2;1"},
        {"colours in upper case", "Temp_Fumi=1500;2250;1200;300;&H80000008;&H80000005;1;2;1",
         "Temp_Fumi=1950;2550;1200;300;&H80000008;&H80000005;1;2;1"},
        {"a decimal colour and a tenth field", "Temp_Fumi=1500;2250;1200;300;0;16777215;1;2;1;note",
         "Temp_Fumi=1950;2550;1200;300;0;16777215;1;2;1;note"},
        {"blanks around the equals sign", "Temp_Fumi = 1500;2250;1200;300;&h0;&hFFFFFF;1;2;1",
         "Temp_Fumi=1950;2550;1200;300;&h0;&hFFFFFF;1;2;1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines{"[GLOBAL]", "", "[panel0]", "picture=big.bmp", "",
                                "Label_pompa1=300;450;900;240;&H0;&HFFFFFF;0;0;1", QLatin1String(c.fumi),
                                "TEXT_user3=4500;3000;1050;285;0;16777215;1;0;1", ""};
        const QByteArray original = bytes_of(lines);
        write_file(own_file(), original);
        open_linked();
        ASSERT_EQ(panel()->size(), QSize(1200, 800));
        EXPECT_EQ(el("USR_Temp_Fumi")->pos(), QPoint(100, 150));
        ::key(panel(), Qt::Key_F10);
        EXPECT_EQ(read_bytes(own_file()), original) << "F10 with no edit";
        w->unload_by_program(true);
        EXPECT_EQ(read_bytes(own_file()), original) << "the program's end";
        w.reset();
        open_linked();
        ::key(panel(), Qt::Key_F9);
        drag(el("USR_Temp_Fumi"), 30, 20);
        apply();
        ::key(panel(), Qt::Key_F10);
        QStringList expected = lines;
        expected.replace(expected.indexOf(QLatin1String(c.fumi)), QLatin1String(c.moved));
        EXPECT_EQ(QString::fromLatin1(read_bytes(own_file())), QString::fromLatin1(bytes_of(expected)));
        w->unload_by_program(true);
        EXPECT_EQ(QString::fromLatin1(read_bytes(own_file())), QString::fromLatin1(bytes_of(expected)));
        w.reset();
    }
}

// A file with its section twice (pasted from another file, edited by hand
// in an editor that ends lines with a CR alone, a double quote left open):
// the load, the save and the messages all take the first one, the lines of
// the second stay as they are, and no picture line is written over.
TEST_F(LayoutFile, SectionNamedTwiceIsReadFromTheFirstAndKeepsItsPicture)
{
    write_picture("big.bmp", 1200, 800);
    write_picture("other.bmp", 900, 600);
    const QByteArray second = "\r\n[panel0]\r\npicture=other.bmp\r\n"
                              "Temp_Fumi=600;900;1200;300;&h0;&hFFFFFF;1;2;1\r\n"
                              "TIntern=300;300;1100;285;&h0;&hFFFFFF;1;2;1\r\n\r\n";
    const struct {
        const char* name;
        QByteArray first;
        const char* picture; // what the first section names
    } cases[] = {
        {"lines of the first ended by a CR alone",
         "[panel0]\rpicture=big.bmp\rTemp_Fumi=1500;2250;1200;300;&h0;&hFFFFFF;1;2;1\r"
         "TIntern=3000;1500;1100;285;&h0;&hFFFFFF;1;2;1\r\n",
         "big.bmp"},
        {"the first without a picture, its lines ended by a CR alone",
         "[panel0]\rpicture=\rTemp_Fumi=1500;2250;1200;300;&h0;&hFFFFFF;1;2;1\r"
         "TIntern=3000;1500;1100;285;&h0;&hFFFFFF;1;2;1\r\n",
         ""},
        {"a double quote left open in the first",
         "[panel0]\r\n\"picture=big.bmp\r\nTemp_Fumi=1500;2250;1200;300;&h0;&hFFFFFF;1;2;1\r\n"
         "TIntern=3000;1500;1100;285;&h0;&hFFFFFF;1;2;1\r\n",
         "big.bmp"},
        {"both sections with CR LF",
         "[panel0]\r\npicture=big.bmp\r\nTemp_Fumi=1500;2250;1200;300;&h0;&hFFFFFF;1;2;1\r\n"
         "TIntern=3000;1500;1100;285;&h0;&hFFFFFF;1;2;1\r\n",
         "big.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notes.messages.clear();
        const QByteArray original = "[GLOBAL]\r\n\r\n" + c.first + second;
        write_file(own_file(), original);
        open_linked();
        EXPECT_EQ(w->panel_picture(0), QLatin1String(c.picture));
        const ElementProps fumi = element_props(el("USR_Temp_Fumi"));
        EXPECT_EQ(QPointF(fumi.left, fumi.top), QPointF(1500, 2250));
        EXPECT_EQ(element_props(el("USR_TIntern")).left, 3000);
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        ::key(panel(), Qt::Key_F10);
        EXPECT_EQ(read_bytes(own_file()), original) << "F10 with no edit";
        ::key(panel(), Qt::Key_F9);
        drag(el("USR_Temp_Fumi"), 30, 20);
        apply();
        ::key(panel(), Qt::Key_F10);
        QByteArray expected = original;
        expected.replace("Temp_Fumi=1500;2250;", "Temp_Fumi=1950;2550;");
        EXPECT_EQ(read_bytes(own_file()), expected);
        w->unload_by_program(true);
        EXPECT_EQ(read_bytes(own_file()), expected);
        w.reset();
    }
}

TEST_F(LayoutFile, FaultyElementEndsTheLoadAndKeepsWhatWasApplied)
{
    write_picture("a.bmp", 200, 100);
    struct Case {
        const char* name;
        const char* value;
    };
    for (const Case c : {Case{"twelve fields", "1;2;3;4;0;0;0;0;1;a;b;c"}, Case{"width", "1;2;wide;4;0;0;0;0;1"},
                         Case{"colour", "1;2;3;4;blue;0;0;0;1"}, Case{"negative width", "1;2;-3;4;0;0;0;0;1"},
                         Case{"back style 5", "1;2;3;4;0;0;5;0;1"}}) {
        notes.messages.clear();
        write_lines(generic_file(), {"[panel0]", "picture=a.bmp", "Label_pompa1=10;20;900;240;&h0;&hFFFFFF;0;0;1",
                                     "Label_pompa2=" + QLatin1String(c.value),
                                     "Label_pompa3=30;40;900;240;&h0;&hFFFFFF;0;0;1"});
        open_linked();
        ASSERT_EQ(notes.messages.size(), 1) << c.name;
        EXPECT_TRUE(notes.messages[0].startsWith("load_Schema_caldaia_std() ERROR:4 Label_pompa2=")) << c.name;
        EXPECT_FALSE(el("USR_Label_pompa1")->property("Tag").toString().isEmpty()) << c.name;
        EXPECT_TRUE(el("USR_Label_pompa2")->property("Tag").toString().isEmpty()) << c.name;
        EXPECT_TRUE(el("USR_Label_pompa3")->property("Tag").toString().isEmpty()) << c.name;
        w.reset();
    }
}

TEST_F(LayoutFile, IdNotFoundNamesTheFilesOfUnknownCodes)
{
    Boiler& b = open();
    connect_tcp(0, 0);
    scheda_connessa.serial = "MLM3";
    b.Timer_boiler_Timer();
    EXPECT_TRUE(log_texts().contains("ERROR (IMPORT_language_file): Unable to open " + schematic_path() +
                                     "ID_NOT_FOUND_ID_NOT_FOUND_MLM3.cfg"));
    EXPECT_TRUE(log_texts().contains("ERROR (IMPORT_language_file): Unable to open " + schematic_path() +
                                     "ID_NOT_FOUND_ID_NOT_FOUND.cfg"));
    // The save names the file from the identity captured at the load.
    scheda_connessa = {};
    drop_link();
    EXPECT_TRUE(QFile::exists(schematic_path() + "ID_NOT_FOUND_ID_NOT_FOUND_MLM3.cfg"));
}

// A save whose write fails half-way (the process may not write more than
// 2 KiB into a file, as on a full disk) leaves the old file whole and no
// stray file behind, and tells the user which file and why, in a box and in
// the log; so does a folder that is gone.
TEST_F(LayoutFile, SaveThatFailsKeepsTheOldFileAndSaysWhy)
{
    write_picture("a.bmp", 40, 30);
    const QByteArray original = bytes_of(full_layout("a.bmp"));
    ASSERT_GT(original.size(), 3000);
    const QString full_disk = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString no_folder = QString::fromLocal8Bit(std::strerror(ENOENT));
    for (const bool by_f10 : {true, false}) {
        SCOPED_TRACE(by_f10 ? "F10" : "link drop");
        write_file(own_file(), original);
        open_linked();
        if (!by_f10)
            apply_a_move(); // the link drop saves what was applied
        notes.messages.clear();
        const int log_before = static_cast<int>(log_texts().size());
        {
            FileSizeCap cap(2048);
            ASSERT_TRUE(cap.ok());
            if (by_f10)
                key(panel(), Qt::Key_F10);
            else
                drop_link();
        }
        EXPECT_EQ(read_bytes(own_file()), original);
        EXPECT_EQ(layout_files(), QStringList{QFileInfo(own_file()).fileName()});
        ASSERT_EQ(notes.messages.size(), 1);
        const QString& box = notes.messages[0];
        EXPECT_TRUE(box.startsWith("save_Schema_caldaia_std() ERROR:")) << box.toStdString();
        EXPECT_TRUE(box.contains(own_file())) << box.toStdString();
        EXPECT_TRUE(box.contains(full_disk)) << box.toStdString();
        EXPECT_TRUE(log_texts().mid(log_before).contains(box));
        w.reset();
    }
    open_linked();
    apply_a_move();
    notes.messages.clear();
    const int log_before = static_cast<int>(log_texts().size());
    QDir(schematic_path()).removeRecursively();
    drop_link();
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].contains(own_file())) << notes.messages[0].toStdString();
    EXPECT_TRUE(notes.messages[0].contains(no_folder)) << notes.messages[0].toStdString();
    EXPECT_EQ(log_texts().mid(log_before).filter("save_Schema_caldaia_std() ERROR:"), notes.messages);
}

// A save that was killed left its temporary file beside the layout file; the
// next save into that folder removes it, and any other file's left there.
TEST_F(LayoutFile, LeftoverOfAKilledSaveGoesAtTheNextSave)
{
    const QString name = QFileInfo(own_file()).fileName();
    const QString leftover = schematic_path() + "." + name + ".part-Zq81Lk";
    const QString other = schematic_path() + ".Other_file.cfg.part-Zq81Lk";
    write_file(own_file(), bytes_of(full_layout(QString())));
    write_file(leftover, "[GLOBAL]\r\n\r\n[panel0]\r\npict");
    write_file(other, "[GLOBAL]\r\n");
    open_linked();
    key(panel(), Qt::Key_F10);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_FALSE(QFile::exists(other)) << "another file's leftover goes too";
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
}

// The link drops while the load's error box is open. Whether the window's
// tick runs while the box is open or after it is closed, no file is written
// under the cleared identity and the controller's own file stays as it was.
TEST_F(LayoutFile, LinkDropWhileTheErrorBoxIsOpen)
{
    class DroppingNotifier final : public Notifier {
    public:
        void message(const QString& text, const QString&) override
        {
            messages << text;
            on_message();
        }
        bool ask_yes_no(const QString&, const QString&) override { return false; }
        std::function<void()> on_message;
        QStringList messages;
    };
    write_picture("a.bmp", 300, 240);
    QStringList lines = full_layout("a.bmp");
    lines.replaceInStrings(QRegularExpression("^Temp_Fumi=.*"), "Temp_Fumi=1590;2430;12x5;285;&h0;&hFFFFFF;1;2;1");
    const QByteArray original = bytes_of(lines);
    for (const bool tick_while_open : {true, false}) {
        SCOPED_TRACE(tick_while_open ? "tick while the box is open" : "tick after the box is closed");
        write_file(own_file(), original);
        DroppingNotifier box;
        box.on_message = [this, tick_while_open] {
            // What the closing of the link does to the shared state.
            connesso_TCP = false;
            scheda_connessa.tipo_scheda = 0;
            scheda_connessa.costruttore = 0;
            scheda_connessa.modello = 0;
            scheda_connessa.serial = "***NONE***";
            if (tick_while_open)
                w->Timer_boiler_Timer();
        };
        set_notifier(&box);
        open_linked();
        w->Timer_boiler_Timer();
        w->Timer_boiler_Timer();
        set_notifier(&notes);
        EXPECT_EQ(box.messages.size(), 1);
        EXPECT_EQ(layout_files(), QStringList{QFileInfo(own_file()).fileName()});
        EXPECT_EQ(read_bytes(own_file()), original);
        EXPECT_TRUE(w->findChild<QGroupBox*>("Frame_main")->isHidden());
        w.reset();
        for (const QString& stray : QDir(schematic_path()).entryList({"ID_NOT_FOUND*"}, QDir::Files))
            QFile::remove(schematic_path() + stray);
    }
}

// The lines an edit writes back into a file that was not loaded whole: the
// line the field reader takes is replaced, every other byte stays.
TEST(LayoutMerge, ReplacesOrAddsOnlyTheGivenKeys)
{
    const std::vector<LayoutLine> fumi{{"Temp_Fumi", "1;2;3;4;&h0;&h0;1;2;1"}};
    const struct {
        const char* what;
        QByteArray file;
        std::vector<LayoutLine> lines;
        QByteArray expected;
    } cases[] = {
        {"line replaced, CR LF kept", "[GLOBAL]\r\n\r\n[panel0]\r\npicture=\r\nTemp_Fumi=9;9;x\r\nTExter=5\r\n\r\n",
         fumi, "[GLOBAL]\r\n\r\n[panel0]\r\npicture=\r\nTemp_Fumi=1;2;3;4;&h0;&h0;1;2;1\r\nTExter=5\r\n\r\n"},
        {"names in other case, first line of the key",
         "[PANEL0]\r\nTEMP_FUMI = old\r\ntemp_fumi=second\r\n", fumi,
         "[PANEL0]\r\nTemp_Fumi=1;2;3;4;&h0;&h0;1;2;1\r\ntemp_fumi=second\r\n"},
        {"only the first section of the name", "[panel0]\r\nA=1\r\n[panel1]\r\nTemp_Fumi=7\r\n", fumi,
         "[panel0]\r\nA=1\r\nTemp_Fumi=1;2;3;4;&h0;&h0;1;2;1\r\n[panel1]\r\nTemp_Fumi=7\r\n"},
        {"key added after the section's last line", "[panel0]\r\nA=1\r\n\r\n\r\n[x]\r\n", fumi,
         "[panel0]\r\nA=1\r\nTemp_Fumi=1;2;3;4;&h0;&h0;1;2;1\r\n\r\n\r\n[x]\r\n"},
        {"section added at the end", "[GLOBAL]\r\n", {{"picture", "a.bmp"}}, "[GLOBAL]\r\n[panel0]\r\npicture=a.bmp\r\n"},
        {"last line without its end", "[panel0]\r\nA=1", {{"picture", "a.bmp"}},
         "[panel0]\r\nA=1\r\npicture=a.bmp\r\n"},
        {"LF line ends", "[panel0]\nA=1\n", {{"A", "2"}, {"B", "3"}}, "[panel0]\nA=2\nB=3\n"},
        {"lines ended by a CR alone, the first of two sections", "[panel0]\rA=1\r[panel0]\r\nA=2\r\n",
         {{"A", "3"}, {"B", "4"}}, "[panel0]\rA=3\rB=4\r[panel0]\r\nA=2\r\n"},
        {"a value the file holds keeps its line", "[panel0]\r\n a = 1 \r\n", {{"A", "1"}},
         "[panel0]\r\n a = 1 \r\n"},
        {"ANSI bytes beside the line kept", "[panel0]\r\n# \x81\xE8\r\npicture=x\r\n", {{"picture", "Caldaia \u00E8.bmp"}},
         "[panel0]\r\n# \x81\xE8\r\npicture=Caldaia \xE8.bmp\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merge_layout_lines(c.file, "panel0", c.lines), c.expected) << c.what;

    const auto utf16 = [](const QString& text) {
        QByteArray out("\xFF\xFE", 2);
        out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return out;
    };
    EXPECT_EQ(merge_layout_lines(utf16(QStringLiteral("[panel0]\r\npicture=\u0421\r\nTemp_Fumi=9\r\n")), "panel0", fumi),
              utf16(QStringLiteral("[panel0]\r\npicture=\u0421\r\nTemp_Fumi=1;2;3;4;&h0;&h0;1;2;1\r\n")));
}

TEST_F(LayoutFile, ExportOfAShownElementWithVisibleZero)
{
    Boiler& b = open();
    QWidget* label = el("USR_Label_pompa1");
    label->show();
    EXPECT_TRUE(b.get_export_prop(label, 0).endsWith(";0"));
    EXPECT_TRUE(b.get_export_prop(label, -1).endsWith(";1"));
    EXPECT_EQ(b.get_export_prop(el("Frame_IO"), -1), "Type Object not found");
    EXPECT_FALSE(b.scan_property(el("Frame_IO"), "1;2;3;4;0;0;0;0;1"));
}

} // namespace
