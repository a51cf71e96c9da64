// The Italian language files the program ships, one per window: with them in
// the language folder every window, the main window's menus and the e-mail
// report find each text they read, and no window keeps a design caption.

#include "core/wait.h"
#include "notices/emailreport.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include "core/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

class ShippedLanguageFiles : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        const QString folder = data_path("prog/language");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QFileInfo& f : QDir(QStringLiteral(QUARVEL_LANGUAGE_DIR)).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.filePath(), folder + "/" + f.fileName()));
    }

    // Every caption a window holds, hidden ones too: titles, frames, labels,
    // buttons, tabs and menu entries.
    static QStringList shown_texts(const QWidget* w)
    {
        QStringList texts{w->windowTitle()};
        for (const auto* box : w->findChildren<QGroupBox*>())
            texts.append(box->title());
        for (const auto* label : w->findChildren<QLabel*>())
            texts.append(label->text());
        for (const auto* button : w->findChildren<QAbstractButton*>())
            texts.append(button->text());
        for (const auto* tabs : w->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i)
                texts.append(tabs->tabText(i));
        for (const auto* action : w->findChildren<QAction*>())
            texts.append(action->text());
        for (const auto* frame : w->findChildren<QWidget*>())
            if (frame->isWindow())
                texts.append(frame->windowTitle());
        return texts;
    }

    // The texts a window shows that are names its designer gave ("Form1",
    // "Frame3", "Label user").
    static QStringList design_captions(const QString& name, const QWidget* w)
    {
        static const QRegularExpression design(
            QStringLiteral("^(Form|Frame|Command|Label|Check|Option|Text|Combo|List|Picture)( ?\\d+| user)?$"));
        QStringList found;
        for (const QString& t : shown_texts(w))
            if (design.match(t).hasMatch())
                found.append(name + ": " + t);
        return found;
    }

    // Log lines of texts not found: a window's file in the language folder
    // that did not load, a section or a key that is missing. A file named
    // after the connected controller's maker and model is tried before the
    // general one and may be absent; the vocabulary tables ("ext_...") are
    // no window's texts and have built-in rows.
    QStringList misses() const
    {
        const QString language_folder = data_path("prog/language/");
        QStringList out;
        for (const QString& line : log_texts()) {
            static const QString unable = QStringLiteral("ERROR (IMPORT_language_file): Unable to open ");
            const QString file = line.startsWith(unable) ? line.mid(unable.size()) : QString();
            const bool window_file = file.startsWith(language_folder) &&
                                     !file.mid(language_folder.size()).startsWith("ext_") &&
                                     !file.contains("ID_NOT_FOUND");
            if (window_file || line.startsWith("ERROR (get_field)"))
                out.append(line);
        }
        return out;
    }
};

TEST_F(ShippedLanguageFiles, EveryWindowFindsEveryTextItReads)
{
    start();
    QStringList captions = design_captions("Quarvel_mdi", window.get());
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        captions += design_captions(name, w);
        registry.unload(name);
        process_pending_events();
    }
    const ReportLabels labels = carica_etichette_report();
    EXPECT_EQ(labels.Stato, "Stato caldaia:") << "the e-mail report's labels";

    EXPECT_EQ(misses(), QStringList{}) << misses().join('\n').toStdString();
    EXPECT_EQ(captions, QStringList{}) << captions.join('\n').toStdString();
}

// Each file is Windows-1252 text with CR LF line ends, named by the window's
// prefix and the Italian language code.
TEST_F(ShippedLanguageFiles, FilesAreAnsiTextWithCrLf)
{
    const QFileInfoList files = QDir(QStringLiteral(QUARVEL_LANGUAGE_DIR)).entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& f : files) {
        EXPECT_EQ(f.suffix(), "ITA") << f.fileName().toStdString();
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << f.fileName().toStdString();
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << f.fileName().toStdString();
    }
}

// A language chosen in the options that has no files of its own (only the
// Italian ones ship): every window shows its built-in texts, never a name its
// designer gave a control, and no editable box shows a text-table placeholder.
// Every text is read from the widgets, hidden ones too: a frame that shows
// only with a link shows these texts then.
class LanguageWithoutFiles : public ShippedLanguageFiles {
protected:
    static QStringList placeholders(const QString& name, const QWidget* w)
    {
        QStringList texts;
        for (const auto* box : w->findChildren<QLineEdit*>())
            if (!box->isReadOnly())
                texts.append(box->text());
        for (const auto* box : w->findChildren<QComboBox*>())
            if (box->isEditable())
                texts.append(box->currentText());
        for (const auto* box : w->findChildren<QTextEdit*>())
            if (!box->isReadOnly())
                texts.append(box->toPlainText());
        for (const auto* box : w->findChildren<QPlainTextEdit*>())
            if (!box->isReadOnly())
                texts.append(box->toPlainText());
        QStringList found;
        for (const QString& t : texts)
            if (t.contains(QLatin1String("NOT_FOUND")))
                found.append(name + ": " + t);
        return found;
    }
};

TEST_F(LanguageWithoutFiles, EveryWindowShowsBuiltInTextsAndNoPlaceholder)
{
    // No driver in the settings either: the options window's driver box is
    // one of the editable boxes checked.
    write_ini("[GLOBAL]\r\nMDI_MODE=0\r\nUnicode_Language=ENG English_US CHSET=0 LCID=1033\r\n");
    start();
    ASSERT_EQ(language_state.language_code, "ENG");
    QStringList found = design_captions("Quarvel_mdi", window.get()) + placeholders("Quarvel_mdi", window.get());
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        found += design_captions(name, w) + placeholders(name, w);
        registry.unload(name);
        process_pending_events();
    }
    EXPECT_EQ(found, QStringList{}) << found.join('\n').toStdString();
}

} // namespace
