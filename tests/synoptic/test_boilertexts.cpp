// The boiler window's texts over language and user label files in a
// temporary language folder, and the display-only boxes.

#include "boilerfixture.h"

#include "core/makers.h"
#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "synoptic/drawings.h"
#include "synoptic/boilertexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Runs the boiler window over language files that each test writes for itself. The maker and model
// tables are globals, so they are saved before loading and put back afterwards; other tests then
// see them unchanged. Files and connection identity normally have to be in place before open(),
// which is when the texts are read.
class BoilerTexts : public BoilerWindow {
protected:
    void SetUp() override
    {
        BoilerWindow::SetUp();
        // Saved before carica_tabelle_costruttori() replaces the contents, or TearDown would put
        // back the loaded tables instead of the earlier ones.
        saved_makers_ = costruttori_caldaia;
        saved_models_ = modelli_caldaia;
        carica_tabelle_costruttori();
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        BoilerWindow::TearDown();
        costruttori_caldaia = saved_makers_;
        modelli_caldaia = saved_models_;
    }
    // Plain concatenation: language_path has to end with a separator, and the name is not
    // normalised.
    QString path(const QString& name) const { return program_settings.language_path + name; }
    void write_language(const QString& name, const QByteArray& bytes) const { write_file(path(name), bytes); }
    // Maker 8 ("Kelvaro"), model 1 ("Pelto 15-35") on TCP.
    void connect_kelvaro()
    {
        connect_tcp(8, 1);
        // Set after connect_tcp(), so this serial stands whatever the connection step stored. It
        // forms the last part of the user label file name.
        scheda_connessa.serial = QStringLiteral("#0011223344AA");
    }
    // Has to agree with the maker, model and serial set by connect_kelvaro(), joined by
    // underscores.
    QString user_file() const { return QStringLiteral("caldaia_Kelvaro_Pelto 15-35_#0011223344AA.ITA"); }
    // Finds a control by object name and reads its text in the way its type offers. A missing
    // control, or one of another type, gives a marker with the name in it, so a failed comparison
    // says which control was meant instead of crashing.
    QString caption(const QString& name) const
    {
        const QObject* c = w->findChild<QObject*>(name);
        if (const auto* g = qobject_cast<const QGroupBox*>(c))
            return g->title();
        if (const auto* b = qobject_cast<const QPushButton*>(c))
            return b->text();
        if (const auto* l = qobject_cast<const QLabel*>(c))
            return l->text();
        return QStringLiteral("<none: %1>").arg(name);
    }
    QString user_label(int i) const { return caption(QStringLiteral("Label_user_%1").arg(i)); }
    bool logged_unable(const QString& name) const
    {
        // The logged text holds the folder as well as the name, hence path() here too.
        return log_texts().contains(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + path(name));
    }

private:
    TextTable saved_makers_;
    QList<TextTable> saved_models_;
};

// Without a file the built captions stay, but the user labels name their
// values instead of showing the designer's "Label user".
TEST_F(BoilerTexts, NoFileKeepsTheBuiltCaptionsAndNamesTheUserLabels)
{
    open();
    EXPECT_TRUE(logged_unable(QStringLiteral("caldaia.ITA")));
    EXPECT_EQ(w->windowTitle(), "Caldaia");
    EXPECT_EQ(caption("Frame_emergenze"), "Emergenze");
    EXPECT_EQ(caption("RESTART_EMERGENZE"), "Restart Emergency");
    EXPECT_EQ(caption("Label_cronotermo_0"), "Cronotermo");
    EXPECT_EQ(user_label(0), "Temp Mandata 1");
    EXPECT_EQ(user_label(5), "Pressione idraulica");
    EXPECT_EQ(caption("Wait_msg_0"), "Wait...");
    // Each list must keep its entries in this order with the first one selected, even though no
    // file supplied any text.
    const std::pair<const char*, QStringList> lists[] = {
        {"PR_apparence", {"0 - Flat", "1 - 3D"}},
        {"PR_backstyle", {"0 - Transparent", "1 - Opaque"}},
        {"PR_visible", {"False", "True"}},
    };
    for (const auto& [name, entries] : lists) {
        auto* list = w->findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(list, nullptr) << name;
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, entries) << name;
        EXPECT_EQ(list->currentIndex(), 0) << name;
    }
}

TEST_F(BoilerTexts, FileWithOnlyFormGivesTheDefaults)
{
    // Once the file opens, a missing section no longer leaves the built caption: the default given
    // with the key is used. "Emergenze" thus becomes "Emergenze attive", where the test without a
    // file keeps "Emergenze". Each lookup that fails this way is logged.
    write_language(QStringLiteral("caldaia.ITA"), "[FORM]\r\nform_caption=Boiler\r\n");
    open();
    EXPECT_EQ(w->windowTitle(), "Boiler");
    EXPECT_EQ(caption("Frame_emergenze"), "Emergenze attive");
    EXPECT_EQ(caption("RESTART_EMERGENZE"), "Ripristino emergenza");
    EXPECT_EQ(caption("Label_cronotermo_0"), "Cronotermostato");
    EXPECT_EQ(caption("Label_ON_OFF_bio_2"), "On/Off Biomassa");
    EXPECT_EQ(caption("USR_Label_temp_fiamma_0"), "Temp. fiamma");
    EXPECT_EQ(user_label(0), "Temp Mandata 1");
    EXPECT_EQ(user_label(7), "Valvola misc.2");
    EXPECT_TRUE(log_texts().contains("ERROR (get_field): Section: [COMANDI] not found (varname=Frame_CMD)"));
    // Captions no key covers stay as built.
    EXPECT_EQ(caption("Wait_msg_1"), "Wait...");
    EXPECT_EQ(caption("Label3"), "Connection closed");
    EXPECT_EQ(caption("USR_Label_Tboiler_0"), "Set Temperatura caldaia");
}

TEST_F(BoilerTexts, KeysAndValues)
{
    // Section and key names match in any case, and blanks around the equals sign and at the end of
    // the value are dropped, so "frame_cmd = Commands " yields "Commands". One key can fill
    // several controls, as both Frame_comandi elements show.
    write_language(QStringLiteral("caldaia.ITA"), "[comandi]\r\n"
                                                  "frame_cmd = Commands \r\n"
                                                  "Stato=\r\n"
                                                  "Immagine=Picture:\r\n"
                                                  "Immagine=Second\r\n"
                                                  "[BOILERS]\r\n"
                                                  "LABEL_FUMI=Flue gas\r\n"
                                                  "Label_coclea2=Auger 2\r\n"
                                                  "Label_Temp_Mandata1=Flow 1\r\n");
    open();
    EXPECT_EQ(caption("Frame_comandi_0"), "Commands");
    EXPECT_EQ(caption("Frame_comandi_1"), "Commands");
    EXPECT_EQ(caption("Label_caldaia_0"), "") << "an empty value is a text, not the default";
    EXPECT_EQ(caption("Label_caldaia_1"), "");
    EXPECT_EQ(caption("Label_immagine_1"), "Picture:") << "the first of a repeated key counts";
    EXPECT_EQ(caption("USR_Label_fumi_0"), "Flue gas");
    // More than one element is required, otherwise the loop could not show that a single key
    // reaches the whole array.
    ASSERT_GT(w->controls("Label_fumi").size(), 1u);
    for (const QWidget* l : w->controls("Label_fumi"))
        EXPECT_EQ(qobject_cast<const QLabel*>(l)->text(), "Flue gas");
    // The file names only the second auger, so the first keeps its default: a key found in a
    // section does not affect its missing neighbours.
    EXPECT_EQ(caption("USR_Label_coclea2_0"), "Auger 2");
    EXPECT_EQ(caption("USR_Label_coclea1_0"), "Coclea 1");
    EXPECT_EQ(caption("Label_coclea1_0"), "Coclea 1");
    // With no user label file, the user label borrows the caption of the value it stands for, here
    // the one from the language file.
    EXPECT_EQ(user_label(0), "Flow 1");
}

TEST_F(BoilerTexts, Utf16File)
{
    // The Cyrillic text has to survive decoding, and the comma has to stay part of the value
    // rather than end it.
    write_language(QStringLiteral("caldaia.ITA"),
                   utf16le_with_bom(QStringLiteral("[EMERG]\r\nFrame_emergenze=Аварии, активные\r\n")));
    open();
    EXPECT_EQ(caption("Frame_emergenze"), QStringLiteral("Аварии, активные"));
}

TEST_F(BoilerTexts, UserLabelFile)
{
    // The identity has to be known before open(), because the name of the user label file is built
    // from it.
    connect_kelvaro();
    write_language(QStringLiteral("caldaia.ITA"), "[BOILERS]\r\nLabel_Temp_Mandata1=Flow 1\r\n");
    QByteArray labels = "[User_label]\r\n";
    // Only labels 0 to 5 get an entry. They win over the language file, so label 0 reads "Mine 0"
    // and not "Flow 1". The others show their own key name, since a user label file that opens
    // replaces the captions of the values altogether.
    for (int i = 0; i <= 5; ++i)
        labels += "Label_user" + QByteArray::number(i) + "=Mine " + QByteArray::number(i) + "\r\n";
    write_language(user_file(), labels);
    open();
    for (int i = 0; i < kUserLabels; ++i)
        EXPECT_EQ(user_label(i), i <= 5 ? QStringLiteral("Mine %1").arg(i) : user_label_key(i)) << i;
}

TEST_F(BoilerTexts, UserLabelFileWithoutItsSection)
{
    connect_kelvaro();
    // The file opens but its only entry is under another section, so it must not be picked up.
    // Each label falls back to its key name, unlike the case of a missing file, where the captions
    // of the values are used.
    write_language(user_file(), "[Other]\r\nLabel_user0=Not this\r\n");
    open();
    int not_found = 0;
    for (int i = 0; i < kUserLabels; ++i) {
        EXPECT_EQ(user_label(i), QStringLiteral("Label_user%1").arg(i));
        // The lookup is logged for each label separately, with the section name in capitals. The
        // closing bracket in the text keeps label 1 apart from a label 10.
        not_found += log_texts().count(
            QStringLiteral("ERROR (get_field): Section: [USER_LABEL] not found (varname=Label_user%1)").arg(i));
    }
    EXPECT_EQ(not_found, kUserLabels);
}

TEST_F(BoilerTexts, UserLabelFileName)
{
    // Each case sets an identity and names the file that must be opened for it. Maker and model
    // fall back to ID_NOT_FOUND one by one, while the serial is used as it is; with an empty
    // serial the name ends in an underscore before the extension.
    struct Case {
        const char* what;
        std::function<void(BoilerTexts&)> identity;
        QString file;
    };
    const Case cases[] = {
        {"no controller", [](BoilerTexts&) {}, QStringLiteral("caldaia_ID_NOT_FOUND_ID_NOT_FOUND_.ITA")},
        {"a link closed", [](BoilerTexts&) { scheda_connessa.serial = QStringLiteral("***NONE***"); },
         QStringLiteral("caldaia_ID_NOT_FOUND_ID_NOT_FOUND_***NONE***.ITA")},
        {"compact controller",
         [](BoilerTexts&) {
             // Fields are set directly, without a connection, as only the identity matters for the
             // name. Maker and model names come from the tables loaded in SetUp.
             scheda_connessa.costruttore = 8;
             scheda_connessa.modello = 2;
             scheda_connessa.serial = QStringLiteral("MLM3");
         },
         QStringLiteral("caldaia_Kelvaro_") + nome_modello(8, 2) + QStringLiteral("_MLM3.ITA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so an identity that sets only the serial really has
        // no maker or model.
        scheda_connessa = {};
        c.identity(*this);
        write_language(c.file, "[User_label]\r\nLabel_user3=Found\r\n");
        open();
        // "Found" is written to this one file only, so it can appear only if the window built
        // exactly this name.
        EXPECT_EQ(user_label(3), "Found");
        // Removed so that a later case cannot succeed with the file of an earlier one.
        QFile::remove(path(c.file));
    }
}

TEST_F(BoilerTexts, NameLeavingTheFolderCountsAsMissing)
{
    // The serial becomes part of a file name, so a separator in it could point to another folder.
    // The backslash is refused as well, although only some platforms treat it as a separator.
    for (const char* serial : {"../x", "a/b", "a\\b"}) {
        SCOPED_TRACE(serial);
        connect_kelvaro();
        scheda_connessa.serial = QLatin1String(serial);
        const QString name = QStringLiteral("caldaia_Kelvaro_Pelto 15-35_") + QLatin1String(serial) + ".ITA";
        // With this folder "../x" would reach x.ITA of the language folder.
        QDir().mkpath(path(QStringLiteral("caldaia_Kelvaro_Pelto 15-35_")));
        // The file really exists and could be reached: "caldaia_Kelvaro_Pelto 15-35_/../x.ITA"
        // resolves to it. Its label must still not show.
        write_language(QStringLiteral("x.ITA"), "[User_label]\r\nLabel_user0=Outside\r\n");
        open();
        EXPECT_EQ(user_label(0), "Temp Mandata 1") << "the window's own text, not the outside file's";
        // The name is logged as built, with the separators left in.
        EXPECT_TRUE(logged_unable(name));
    }
}

TEST_F(BoilerTexts, DisplayBoxesDropTyping)
{
    Boiler& b = open();
    // Asserted before element 8, the last of nine, is used below.
    ASSERT_EQ(b.controls("Temp_Fumi").size(), 9u);
    auto* box = qobject_cast<QLineEdit*>(b.control("Temp_Fumi", 8));
    ASSERT_NE(box, nullptr);
    box->setReadOnly(false); // the key handler alone keeps the text
    box->setText(QStringLiteral("140 °C"));
    // At the start a typed character would land in front of the text and Delete would take the
    // "1". It also gives the End key below a distance to move.
    box->setCursorPosition(0);
    key(box, Qt::Key_X, QStringLiteral("x"));
    key(box, Qt::Key_9, QStringLiteral("9"));
    key(box, Qt::Key_Backspace, QStringLiteral("\b"));
    key(box, Qt::Key_Delete, QStringLiteral("\x7f"));
    key(box, Qt::Key_Return, QStringLiteral("\r"));
    key(box, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(box->text(), "140 °C");
    key(box, Qt::Key_End);
    EXPECT_EQ(box->cursorPosition(), box->text().size()) << "navigation keys act";
    // Each listed name must belong to at least one control, so a misspelt or outdated entry in the
    // list fails here.
    for (const char* name : read_only_boxes())
        EXPECT_FALSE(b.controls(QLatin1String(name)).empty()) << name;
}

// The captions of the probes (the value boxes) on every boiler picture and on
// the layout picture, at the designed size in the shipped fonts: each whole
// inside its box, none covered by another control or run into the caption
// beside it. With the shipped Italian file and with a language without files.
TEST_F(BoilerTexts, ProbeCaptionsFitAtTheDesignedSize)
{
    // use_window_fonts() changes the font of the whole application, so the former one is kept and
    // set again at the end. The test stops if the face is missing, because text widths measured in
    // another font would say nothing about the design.
    const QFont before = QApplication::font();
    ASSERT_TRUE(use_window_fonts()) << "the designed face is missing: install fonts-wine (scripts/deps.sh)";
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "shipped Italian file" : "no language file");
        // QFile::copy() does not overwrite, so the target has to be gone first. For the second
        // pass the removal alone gives the state without a file.
        QFile::remove(path("caldaia.ITA"));
        if (shipped) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUARVEL_LANGUAGE_DIR "/caldaia.ITA"), path("caldaia.ITA")));
        }
        Boiler& b = open();
        connect_kelvaro();
        b.Timer_boiler_Timer();
        // Problems are collected over all pictures and compared once, so a single run lists every
        // caption that needs attention.
        QStringList cuts;
        std::vector<Drawing> pictures = boiler_drawings();
        pictures.push_back(layout_drawing());
        for (const Drawing& d : pictures) {
            QWidget* picture = b.control(d.array, d.index);
            ASSERT_NE(picture, nullptr) << d.array.toStdString();
            // A picture of each for a person to look at, only where asked.
            if (const QString folder = qEnvironmentVariable("QUARVEL_SCREENSHOTS"); !folder.isEmpty() && shipped) {
                const QString file = QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(d.array).arg(d.index));
                EXPECT_TRUE(picture->grab().save(file));
            }
            // The words drawn on the picture ("Silo") lie clear of its controls.
            for (const Shape& shape : d.shapes) {
                if (shape.kind != ShapeKind::Text)
                    continue;
                const QFontMetrics fm(picture->font());
                // Shape measures are divided by 15 to get pixels, and the text is centred in the
                // height of its shape: a height of 300 gives 20 pixels, and a 16 pixel font then
                // starts 2 pixels down. The width is that of the words, not of the shape.
                const QRect drawn(shape.x / 15, shape.y / 15 + (shape.h / 15 - fm.height()) / 2,
                                  fm.horizontalAdvance(shape.text), fm.height());
                // Direct children only, because their positions are relative to the picture, like
                // those of the drawn text.
                for (const QWidget* control : picture->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const auto* label = qobject_cast<const QLabel*>(control);
                    // A label counts only as far as its text needs, up to its own width: one 200
                    // pixels wide whose text needs 60 takes 60. Empty label space may therefore
                    // overlap a drawn word, while other controls count with their whole area.
                    const QRect taken = label ? QRect(label->pos(), QSize(std::min(label->sizeHint().width(), label->width()),
                                                                          label->height()))
                                              : control->geometry();
                    if (!control->isHidden() && drawn.intersects(taken))
                        cuts.append(QStringLiteral("%1(%2): drawn \"%3\" under %4")
                                        .arg(d.array)
                                        .arg(d.index)
                                        .arg(shape.text, control->objectName()));
                }
            }
            for (const TestoTagliato& cut : testi_tagliati(picture))
                cuts.append(QStringLiteral("%1(%2): %3 \"%4\" needs %5 px, has %6")
                                .arg(d.array)
                                .arg(d.index)
                                .arg(cut.control, cut.text)
                                .arg(cut.needed)
                                .arg(cut.available));
        }
        EXPECT_EQ(cuts, QStringList{}) << cuts.join(QLatin1Char('\n')).toStdString();
        // Destroys this window before the next pass changes the language file, so that pass
        // measures a newly built one.
        w.reset();
    }
    QApplication::setFont(before);
}

} // namespace
