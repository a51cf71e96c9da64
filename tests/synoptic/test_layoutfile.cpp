// The layout file of the boiler window: which file the load reads, what it
// applies, its error path, and the file the save writes.

#include "layoutfixture.h"

#include "core/textfile.h"
#include "tests/support/filesizecap.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>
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

// A picture that cannot be shown (removed from the folder, cut short on its
// way, not a picture at all) leaves the panel without it; the elements stand
// where the layout file places them all the same, and the box says what
// became of the picture.
TEST_F(LayoutFile, PictureThatCannotBeShownLeavesTheElementsWhereTheFileSays)
{
    // A photo-like picture, so that its JPEG is long enough to be cut in its
    // scan; the cut file still decodes, grey from the cut down.
    QImage photo(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x * 13 + y * 29) % 256));
    ASSERT_TRUE(photo.save(schematic_path() + "whole.jpg", "JPEG"));
    QByteArray jpeg = read_bytes(schematic_path() + "whole.jpg");
    write_file(schematic_path() + "cut.jpg", jpeg.left(jpeg.size() * 6 / 10));
    ASSERT_FALSE(QImage(schematic_path() + "cut.jpg").isNull()) << "a cut JPEG decodes, grey below the cut";
    write_file(schematic_path() + "text.bmp", "this is no picture\r\n");
    struct Case {
        const char* name;
        const char* picture;
        const char* said;
    };
    const Case cases[] = {
        {"picture removed", "removed.bmp", "2 Picture file not found"},
        {"JPEG cut short", "cut.jpg", "3 Picture file unreadable"},
        {"not a picture", "text.bmp", "3 Picture file unreadable"},
        {"picture name too short", "a.j", "1 Picture name too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.messages.clear();
        // The places as a user wrote them, in twips: 15 to a pixel.
        write_lines(own_file(), {"[panel0]", "picture=" + QLatin1String(c.picture), "",
                                 "Label_pompa1=300;450;900;240;&h0;&hFFFFFF;0;0;1",
                                 "Temp_Fumi=1500;2250;1200;300;&h80000008;&h80000005;1;2;1",
                                 "TEXT_user3=4500;3000;1050;285;&h0;&hFFFFFF;1;0;1",
                                 "Label_user5=6000;600;1500;240;&h0;&hFFFFFF;0;0;0"});
        open_linked();
        EXPECT_EQ(el("USR_Label_pompa1")->geometry(), QRect(20, 30, 60, 16));
        EXPECT_EQ(el("USR_Temp_Fumi")->geometry(), QRect(100, 150, 80, 20));
        EXPECT_EQ(el("TEXT_user", 3)->geometry(), QRect(300, 200, 70, 19));
        EXPECT_EQ(el("Label_user", 5)->pos(), QPoint(400, 40));
        EXPECT_TRUE(el("Label_user", 5)->isHidden());
        EXPECT_FALSE(el("USR_Temp_Fumi")->isHidden());
        ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
        const QString& m = notes.messages[0];
        EXPECT_TRUE(m.startsWith("load_Schema_caldaia_std() ERROR:" + QLatin1String(c.said))) << m.toStdString();
        EXPECT_TRUE(m.contains(QLatin1String(c.picture))) << m.toStdString();
        EXPECT_TRUE(m.contains("the elements stand where the layout file places them")) << m.toStdString();
        EXPECT_TRUE(log_texts().contains(m));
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
