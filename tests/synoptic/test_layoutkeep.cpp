// No edit, entry or picture loses an element, and no layout file is lost: a
// file the window cannot read is kept, one it reads is written back in its own
// form with the lines it does not own where they stood, a typed place or size
// that would hide an element is refused, and a smaller picture brings every
// element inside it.

#include "layoutfixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>

namespace {

// The controller's own layout as a user keeps it: a comment before the panel,
// an unknown key and an unknown section.
QStringList own_lines()
{
    return {"; boiler room 2, set up by the installer",
            "[GLOBAL]",
            "",
            "[panel0]",
            "picture=a.bmp",
            "Colour_scheme=night",
            "",
            "# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible",
            "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1",
            "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1",
            "; the room temperature box",
            "TIntern=1995;1200;1100;285;&h80000008;&h80000005;1;2;1",
            "",
            "[notes]",
            "serviced=2024-11-02",
            ""};
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, const QByteArray& mark)
{
    QStringEncoder encoder(encoding);
    return mark + QByteArray(encoder(text));
}

QString crlf(const QStringList& lines, const QString& eol = QStringLiteral("\r\n"))
{
    return lines.join(eol) + eol;
}

// The files of the schematic folder by name.
QMap<QString, QByteArray> folder_files()
{
    QMap<QString, QByteArray> out;
    const QDir d(schematic_path());
    for (const QString& n : d.entryList(QDir::Files)) {
        QFile f(d.filePath(n));
        if (f.open(QIODevice::ReadOnly))
            out.insert(n, f.readAll());
    }
    return out;
}

class LayoutKeep : public LayoutWindow {
protected:
    QLineEdit* edit(const char* name) const { return qobject_cast<QLineEdit*>(el(name)); }
    // The user selects the field's text and types over it (an empty text
    // deletes it).
    void type_into(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(e, &all);
        if (text.isEmpty())
            ::key(e, Qt::Key_Backspace);
        for (const QChar c : text)
            ::key(e, c.isDigit() ? Qt::Key_0 + c.digitValue() : c == '-' ? Qt::Key_Minus : Qt::Key_X, QString(c));
        ASSERT_EQ(e->text(), text);
    }
};

// Property entries that are no number (judged whole: anything after the
// number makes it none), a size no one could press, or a place or size beyond
// the picture: the element keeps its value, the editor says why, and the
// saved line is the file's line. Colours that are no number are refused alike.
TEST_F(LayoutKeep, EntriesThatWouldLoseAnElementAreRefused)
{
    write_picture("a.bmp", 400, 300); // 6000 x 4500 twips
    const QString tintern = "TIntern=1995;1200;1100;285;&h80000008;&h80000005;1;2;1";
    struct Case {
        const char* field;
        const char* entry;
        const char* saved; // the line after Apply and F10, nullptr when refused
        const char* word = nullptr; // what the editor must say, where it matters
    };
    const Case cases[] = {
        {"PR_left", "", nullptr},      {"PR_left", "x", nullptr},      {"PR_left", "99999999", nullptr},
        {"PR_left", "-5", nullptr},    {"PR_left", "5000", nullptr},   // 5000 + 1100 > 6000
        {"PR_left", "0", "TIntern=0;1200;1100;285;&h80000008;&h80000005;1;2;1"},
        {"PR_left", "1", "TIntern=1;1200;1100;285;&h80000008;&h80000005;1;2;1"},
        {"PR_top", "", nullptr},       {"PR_top", "x", nullptr},       {"PR_top", "99999999", nullptr},
        {"PR_top", "-5", nullptr},     {"PR_top", "4300", nullptr},    // 4300 + 285 > 4500
        {"PR_top", "0", "TIntern=1995;0;1100;285;&h80000008;&h80000005;1;2;1"},
        {"PR_width", "", nullptr},     {"PR_width", "x", nullptr},     {"PR_width", "0", nullptr},
        {"PR_width", "1", nullptr},    {"PR_width", "99999999", nullptr}, {"PR_width", "-5", nullptr},
        {"PR_width", "5000", nullptr}, // 1995 + 5000 > 6000
        {"PR_width", "2000", "TIntern=1995;1200;2000;285;&h80000008;&h80000005;1;2;1"},
        {"PR_height", "", nullptr},    {"PR_height", "x", nullptr},    {"PR_height", "0", nullptr},
        {"PR_height", "1", nullptr},   {"PR_height", "99999999", nullptr}, {"PR_height", "-5", nullptr},
        {"PR_height", "400", "TIntern=1995;1200;1100;400;&h80000008;&h80000005;1;2;1"},
        {"PR_top", "12abc", nullptr, "Top \"12abc\" not a number"},
        {"PR_top", "1e4", nullptr, "Top \"1e4\" not a number"},
        {"PR_left", "0x10", nullptr, "Left \"0x10\" not a number"},
        {"PR_left", "12 abc", nullptr, "Left \"12 abc\" not a number"},
        {"PR_width", "2000px", nullptr, "Width \"2000px\" not a number"},
        {"PR_height", "4e2", nullptr, "Height \"4e2\" not a number"},
        {"PR_forecolor", "255abc", nullptr, "Forecolor \"255abc\" not a number"},
        {"PR_backcolor", "&HFFzz", nullptr, "Backcolor \"&HFFzz\" not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.entry + "\"");
        write_lines(own_file(), own_lines());
        open_linked();
        notes.messages.clear();
        ::key(panel(), Qt::Key_F9);
        QWidget* e = el("USR_TIntern");
        click_element(e);
        type_into(c.field, QLatin1String(c.entry));
        apply();
        auto* word = qobject_cast<QLabel*>(el("PR_refused"));
        EXPECT_NE(word, nullptr) << "the editor has no place for its word";
        if (word && c.saved) {
            EXPECT_TRUE(word->text().isEmpty()) << word->text().toStdString();
        } else if (word) {
            EXPECT_FALSE(word->text().isEmpty());
            EXPECT_FALSE(word->isHidden());
            if (c.word) {
                EXPECT_TRUE(word->text().contains(QLatin1String(c.word))) << word->text().toStdString();
            }
        }
        EXPECT_TRUE(panel()->rect().contains(e->geometry()));
        ::key(panel(), Qt::Key_F10);
        EXPECT_EQ(line_of(read_bytes(own_file()), "TIntern"), c.saved ? QString::fromLatin1(c.saved) : tintern);
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        w.reset();
    }
}

// A picture whose name holds a comma, chosen in the editor or written in the
// file by hand, is the picture of every later connection.
TEST_F(LayoutKeep, PictureNameWithACommaComesBack)
{
    const QString name = QStringLiteral("Caldaia, vista 2.bmp");
    write_picture(name, 500, 350);
    write_picture("a.bmp", 400, 300);
    struct Case {
        const char* what;
        bool chosen; // in the editor, else in the file
    };
    for (const Case& c : {Case{"chosen in the editor", true}, Case{"written by hand", false}}) {
        SCOPED_TRACE(c.what);
        QStringList lines = own_lines();
        if (!c.chosen)
            lines[4] = QStringLiteral("picture=") + name;
        write_lines(own_file(), lines);
        open_linked();
        if (c.chosen) {
            ::key(panel(), Qt::Key_F9);
            dialog.answer = schematic_path() + name;
            double_click(panel());
            ::key(panel(), Qt::Key_F10);
            w.reset();
            notes.messages.clear();
            open_linked();
        }
        EXPECT_EQ(w->panel_picture(0), name);
        EXPECT_EQ(panel()->size(), QSize(500, 350));
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        drop_link();
        w.reset();
        open_linked();
        EXPECT_EQ(w->panel_picture(0), name) << read_bytes(own_file()).toStdString();
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        w.reset();
        notes.messages.clear();
    }
}

// A smaller picture chosen in the edit mode: every element beyond it is
// brought inside, the user is told how many, and after F10 the file holds
// them there; a drag afterwards cannot take one out again.
TEST_F(LayoutKeep, SmallerPictureBringsEveryElementInside)
{
    write_picture("a.bmp", 800, 600);
    write_picture("small.bmp", 300, 200); // 4500 x 3000 twips
    // Every element near the top left corner, three beyond 300 x 200.
    QStringList lines{"[panel0]", "picture=a.bmp"};
    QStringList keys;
    for (const LayoutKey& k : layout_label_keys())
        keys << QLatin1String(k.key);
    for (const LayoutKey& k : layout_box_keys())
        keys << QLatin1String(k.key);
    for (int j = 0; j < kLayoutUserElements; ++j)
        keys << QStringLiteral("Label_user%1").arg(j) << QStringLiteral("TEXT_user%1").arg(j);
    const QMap<QString, QString> far{{"STAT_Pompa1", "5910;5565;300;285"},
                                     {"Temp_Fumi", "6090;1680;1100;285"},
                                     {"TEXT_user0", "90;3720;1100;285"}};
    for (const QString& k : keys)
        lines << k + "=" + far.value(k, "90;90;600;240") + ";&h0;&hFFFFFF;0;0;1";
    write_lines(own_file(), lines);
    Boiler& b = open_linked();
    ASSERT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
    ::key(panel(), Qt::Key_F9);
    dialog.answer = schematic_path() + "small.bmp";
    double_click(panel());
    ASSERT_EQ(panel()->size(), QSize(300, 200));
    EXPECT_EQ(notes.messages.filter("3 elements").size(), 1) << notes.messages.join('\n').toStdString();
    drag(el("USR_Temp_Fumi"), 5000, 5000);
    apply();
    ::key(panel(), Qt::Key_F10);
    const QRect area(0, 0, 4500, 3000);
    const QByteArray file = read_bytes(own_file());
    for (const QString& k : keys) {
        const QStringList f = line_of(file, k).section('=', 1).split(';');
        ASSERT_GE(f.size(), 4) << k.toStdString();
        EXPECT_TRUE(area.contains(QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt())))
            << line_of(file, k).toStdString();
    }
    for (QWidget* e : b.layout_elements()) {
        EXPECT_TRUE(panel()->rect().contains(e->geometry())) << e->objectName().toStdString();
        click_element(e);
        EXPECT_EQ(b.elemento_sel(), e);
    }
}

// The comment lines, the unknown key and the unknown section of the user's
// file stay where they stand; only the edited element's line changes.
TEST_F(LayoutKeep, LinesTheWindowDoesNotOwnStayWhereTheyStand)
{
    write_picture("a.bmp", 400, 300);
    write_lines(own_file(), own_lines());
    open_linked();
    const QPoint placed = move_and_apply("USR_TIntern", 20, 30);
    ::key(panel(), Qt::Key_F10);
    QStringList expected = own_lines();
    expected[11] = QStringLiteral("TIntern=%1;%2;1100;285;&h80000008;&h80000005;1;2;1")
                       .arg(placed.x() * 15)
                       .arg(placed.y() * 15);
    EXPECT_EQ(QString::fromLatin1(read_bytes(own_file())), crlf(expected));
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
}

// UTF-16 in either order behind its mark and UTF-8 with or without its mark,
// with CR LF or LF line ends, are read as ANSI is, and written back in their
// own form.
TEST_F(LayoutKeep, ReadableFilesAreWrittenBackInTheirOwnForm)
{
    write_picture("a.bmp", 400, 300);
    QStringList lines = own_lines();
    lines[0] = QStringLiteral("; Kesselraum Süd, Übergabe 2024 — Ω");
    struct Case {
        const char* name;
        QStringConverter::Encoding encoding;
        QByteArray mark;
        QString eol;
    };
    const QString crlf_end = QStringLiteral("\r\n");
    const QString lf_end = QStringLiteral("\n");
    const Case cases[] = {
        {"UTF-16BE with its mark, CR LF", QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2), crlf_end},
        {"UTF-16LE with its mark, CR LF", QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2), crlf_end},
        {"UTF-16BE with its mark, LF", QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2), lf_end},
        {"UTF-16LE with its mark, LF", QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2), lf_end},
        {"UTF-8 with its mark", QStringConverter::Utf8, QByteArray("\xEF\xBB\xBF", 3), crlf_end},
        {"UTF-8 without a mark", QStringConverter::Utf8, QByteArray(), crlf_end},
        {"UTF-8 without a mark, LF", QStringConverter::Utf8, QByteArray(), lf_end}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.messages.clear();
        write_file(own_file(), encoded(crlf(lines, c.eol), c.encoding, c.mark));
        open_linked();
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        EXPECT_EQ(el("USR_TIntern")->pos(), QPoint(133, 80)); // 1995, 1200 twips
        EXPECT_EQ(w->panel_picture(0), "a.bmp");
        const QPoint placed = move_and_apply("USR_TIntern", 20, 30);
        drop_link();
        QStringList expected = lines;
        expected[11] = QStringLiteral("TIntern=%1;%2;1100;285;&h80000008;&h80000005;1;2;1")
                       .arg(placed.x() * 15)
                       .arg(placed.y() * 15);
        EXPECT_EQ(read_bytes(own_file()), encoded(crlf(expected, c.eol), c.encoding, c.mark));
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        w.reset();
    }
}

// Files the window cannot read whole: after an edit, F10 or the link drop
// (every other way off screen is driven against the controller simulator),
// the original bytes are still in the folder, in place or kept aside under a
// name that says so, and the user was told once, by the file's name.
TEST_F(LayoutKeep, UnreadableFilesAreNeverWrittenOver)
{
    write_picture("a.bmp", 400, 300);
    const QString text = crlf(own_lines());
    QByteArray nul = encode_ansi(text);
    nul.insert(nul.indexOf("TIntern"), QByteArray("\0\0", 2));
    QByteArray damaged = encode_ansi(text);
    damaged.replace("[panel0]", "[panel0");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case files[] = {{"UTF-16LE without a mark", encoded(text, QStringConverter::Utf16LE, {})},
                          {"UTF-16BE without a mark", encoded(text, QStringConverter::Utf16BE, {})},
                          {"UTF-16BE mark over UTF-16LE text", encoded(text, QStringConverter::Utf16LE, "\xFE\xFF")},
                          {"NUL bytes in ANSI text", nul},
                          {"a damaged [panel0]", damaged}};
    enum class Off { LinkDrop, F10 };
    const std::pair<const char*, Off> paths[] = {{"link drop", Off::LinkDrop}, {"F10", Off::F10}};
    for (const Case& f : files) {
        for (const auto& [path_name, off] : paths) {
            SCOPED_TRACE(std::string(f.name) + ", " + path_name);
            QDir(schematic_path()).removeRecursively();
            QDir().mkpath(schematic_path());
            write_picture("a.bmp", 400, 300);
            write_file(own_file(), f.bytes);
            notes.messages.clear();
            open_linked();
            move_and_apply("USR_TIntern", 20, 30);
            switch (off) {
            case Off::LinkDrop:
                drop_link();
                break;
            case Off::F10:
                ::key(panel(), Qt::Key_F10);
                break;
            }
            const QMap<QString, QByteArray> after = folder_files();
            QStringList holding;
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() == f.bytes)
                    holding << it.key();
            ASSERT_EQ(holding.size(), 1) << QStringList(after.keys()).join(", ").toStdString();
            if (holding[0] != QFileInfo(own_file()).fileName()) {
                EXPECT_TRUE(holding[0].startsWith(QFileInfo(own_file()).fileName() + ".unreadable-"))
                    << holding[0].toStdString();
            }
            ASSERT_EQ(notes.messages.filter(QFileInfo(own_file()).fileName()).size(), 1)
                << notes.messages.join('\n').toStdString();
            w.reset();
        }
    }
}

} // namespace
